#include "board/store.h"

namespace board {

namespace {

// Entries read at a time: few enough that a page is small in memory, many
// enough that a large board is read in few queries.
constexpr int kPageOfEntries = 500;

} // namespace

void Store::forEach(const std::function<void(const Entry &)> &visit) {
  std::int64_t after = 0;
  for (;;) {
    const std::vector<Entry> page = entriesAfter(after, kPageOfEntries);
    if (page.empty())
      return;
    for (const Entry &e : page)
      visit(e);
    after = page.back().id;
  }
}

} // namespace board
