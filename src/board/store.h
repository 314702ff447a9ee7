// Where the board keeps its entries: one small interface, two engines
// (SQLite in one file, PostgreSQL for several servers). Both apply the same
// numbered migrations at start and run only parameterised statements.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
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
  std::string recording;     // packed (share_link.h), not deflated
  std::string recordingHash; // SHA-256 of `recording`, hex
  // The play's (round_check.h, playHash), unique; empty for an entry stored
  // before the board told plays apart, until it is played again.
  std::string playHash;
  std::int64_t receivedMs = 0; // Unix time in milliseconds
  bool removed = false;
};

struct Ranked {
  Entry entry;
  std::int64_t rank = 0; // 1 for the best; ties go to the earlier entry
  std::int64_t of = 0;   // entries on that day's board
};

// The database cannot be reached just now (down, restarting, not
// answering): the request gets 503 and may come again.
class StoreUnavailable : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// The database answers but cannot write (a full disk, a read-only file):
// also 503, and /health says so until a write goes through again.
class StoreCannotWrite : public StoreUnavailable {
public:
  using StoreUnavailable::StoreUnavailable;
};

// reverify and remove were pointed at something that holds no board.
class NoSuchBoard : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

enum class Removal { Removed, AlreadyOff, NoSuchEntry };

enum class Opening {
  MakeIfMissing, // serve: a new board starts empty
  Existing,      // reverify, remove: a path that holds no board is an error
};

class Store {
public:
  virtual ~Store() = default;

  // Stores the entry, or finds the one with the same recording or the same
  // play: `stored` is false then, and the answer is the earlier entry.
  virtual Entry add(const Entry &entry, bool &stored) = 0;
  // The day's board from the best down, removed entries left out.
  virtual std::vector<Entry> top(const std::string &day, int limit) = 0;
  virtual std::optional<Entry> find(std::int64_t id) = 0;
  // The entry of this recording (removed or not), if it was stored.
  virtual std::optional<Entry> findRecording(const std::string &hash) = 0;
  // The entry of this play (removed or not), if it was stored.
  virtual std::optional<Entry> findPlay(const std::string &hash) = 0;
  // Notes the play of an entry stored before plays were told apart; false
  // when another entry holds that play already (both stay as they were).
  virtual bool notePlay(std::int64_t id, const std::string &hash) = 0;
  // Up to `most` entries of `day` after the entry `after` whose play is not
  // noted yet, in the order stored.
  virtual std::vector<Entry>
  entriesWithoutPlay(const std::string &day, std::int64_t after, int most) = 0;
  // The entry's rank on its day's board and how many are on it: read from
  // the counts kept as entries come and go, never by counting the day.
  virtual void rankOf(const Entry &entry, std::int64_t &rank,
                      std::int64_t &of) = 0;
  virtual std::int64_t countOn(const std::string &day) = 0;
  virtual Removal remove(std::int64_t id) = 0;
  // Empty while the board can store entries; else why not: a read-only
  // board, or a write that failed, until one goes through again or for
  // WriteFailures::kSaidFor after it.
  virtual std::string cannotStore() = 0;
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

// What the last writes said of the store, for /health. A full disk is
// known only by a write that fails: a failure is said for a while, after
// which the next write tries again, so a board whose disk was freed comes
// back by itself.
class WriteFailures {
public:
  static constexpr std::chrono::seconds kSaidFor{30};

  // Runs the write: a StoreCannotWrite it throws is noted (and thrown on),
  // a write that goes through clears what was noted.
  template <typename Write> auto noting(Write &&write) {
    try {
      auto result = write();
      const std::lock_guard<std::mutex> hold(lock_);
      why_.clear();
      return result;
    } catch (const StoreCannotWrite &e) {
      const std::lock_guard<std::mutex> hold(lock_);
      why_ = std::string("the board cannot store entries: ") + e.what();
      at_ = std::chrono::steady_clock::now();
      throw;
    }
  }

  // Why the store cannot write, if a write failed lately.
  std::string lately() const {
    const std::lock_guard<std::mutex> hold(lock_);
    if (why_.empty() || std::chrono::steady_clock::now() - at_ > kSaidFor)
      return {};
    return why_;
  }

private:
  mutable std::mutex lock_;
  std::string why_;
  std::chrono::steady_clock::time_point at_;
};

// "postgresql://..." or "postgres://..." opens PostgreSQL; anything else is
// a SQLite file. Applies the migrations. Throws on failure: NoSuchBoard for
// Opening::Existing and a place that holds no board.
std::unique_ptr<Store> openStore(const std::string &where,
                                 Opening opening = Opening::MakeIfMissing);

std::unique_ptr<Store> openSqliteStore(const std::string &path,
                                       Opening opening);
std::unique_ptr<Store> openPostgresStore(const std::string &url,
                                         Opening opening);

} // namespace board
