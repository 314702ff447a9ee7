// Where the board keeps its entries: one small interface, two engines
// (SQLite in one file, PostgreSQL for several servers). Both apply the same
// numbered migrations at start and run only parameterised statements.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace board {

struct Entry {
  std::int64_t id = 0;
  std::string day; // YYYY-MM-DD, the sea's
  std::string name;
  std::int32_t score = 0;
  std::int32_t biggestHaul = 0;
  std::string recording;       // packed (share_link.h), not deflated
  std::string recordingHash;   // SHA-256 of `recording`, hex
  std::int64_t receivedMs = 0; // Unix time in milliseconds
  bool removed = false;
};

struct Ranked {
  Entry entry;
  std::int64_t rank = 0; // 1 for the best; ties go to the earlier entry
  std::int64_t of = 0;   // entries on that day's board
};

// The database cannot be reached just now (down, restarting): the request
// gets 503 and may come again.
class StoreUnavailable : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

class Store {
public:
  virtual ~Store() = default;

  // Stores the entry, or finds the one with the same recording: `stored` is
  // false then, and the answer is the earlier entry.
  virtual Entry add(const Entry &entry, bool &stored) = 0;
  // The day's board from the best down, removed entries left out.
  virtual std::vector<Entry> top(const std::string &day, int limit) = 0;
  virtual std::optional<Entry> find(std::int64_t id) = 0;
  // The entry of this recording (removed or not), if it was stored.
  virtual std::optional<Entry> findRecording(const std::string &hash) = 0;
  // The entry's rank on its day's board and how many are on it.
  virtual void rankOf(const Entry &entry, std::int64_t &rank,
                      std::int64_t &of) = 0;
  virtual std::int64_t countOn(const std::string &day) = 0;
  // False when there is no such entry.
  virtual bool remove(std::int64_t id) = 0;
  // Every entry in the order stored, removed ones too, a page at a time:
  // no page is held open while `visit` runs.
  void forEach(const std::function<void(const Entry &)> &visit);
  // The schema's version after the migrations.
  virtual int schemaVersion() = 0;

protected:
  // Up to `most` entries stored after the entry `after` (0 for the first),
  // in the order stored, removed ones too.
  virtual std::vector<Entry> entriesAfter(std::int64_t after, int most) = 0;
};

// "postgresql://..." or "postgres://..." opens PostgreSQL; anything else is
// a SQLite file. Applies the migrations. Throws on failure.
std::unique_ptr<Store> openStore(const std::string &where);

std::unique_ptr<Store> openSqliteStore(const std::string &path);
std::unique_ptr<Store> openPostgresStore(const std::string &url);

} // namespace board
