// The board in one SQLite file, in WAL mode: readers never wait for the
// writer, and a commit is in the log before the answer goes out, so a
// server killed at any moment loses no entry it acknowledged.
#include "board/migrations.h"
#include "board/store.h"

#include <sqlite3.h>

#include <mutex>

namespace board {

namespace {

// A failed step or statement as the server's answer: busy is 503 and may
// come again; a disk that is full, a file that cannot be written and an
// input or output error are 503 too, and make the board say it cannot store.
[[noreturn]] void failed(sqlite3 *db, int rc) {
  const std::string why = std::string("SQLite: ") + sqlite3_errmsg(db);
  switch (rc & 0xff) {
  case SQLITE_BUSY:
  case SQLITE_LOCKED:
    throw StoreUnavailable(why);
  case SQLITE_FULL:
  case SQLITE_IOERR:
  case SQLITE_READONLY:
  case SQLITE_CANTOPEN:
    throw StoreCannotWrite(why);
  default:
    throw std::runtime_error(why);
  }
}

class Statement {
public:
  Statement(sqlite3 *db, const char *sql) : db_(db) {
    if (sqlite3_prepare_v2(db, sql, -1, &statement_, nullptr) != SQLITE_OK)
      throw std::runtime_error(std::string("SQLite: ") + sqlite3_errmsg(db));
  }
  ~Statement() { sqlite3_finalize(statement_); }
  Statement(const Statement &) = delete;
  Statement &operator=(const Statement &) = delete;

  Statement &bind(int at, std::int64_t value) {
    check(sqlite3_bind_int64(statement_, at, value));
    return *this;
  }
  Statement &bind(int at, const std::string &text) {
    check(sqlite3_bind_text(statement_, at, text.data(),
                            static_cast<int>(text.size()), SQLITE_TRANSIENT));
    return *this;
  }
  // NULL for the empty text.
  Statement &bindOrNull(int at, const std::string &text) {
    if (text.empty()) {
      check(sqlite3_bind_null(statement_, at));
      return *this;
    }
    return bind(at, text);
  }
  Statement &bindBlob(int at, const std::string &bytes) {
    check(sqlite3_bind_blob(statement_, at, bytes.data(),
                            static_cast<int>(bytes.size()), SQLITE_TRANSIENT));
    return *this;
  }
  // True while there is a row.
  bool step() {
    const int rc = sqlite3_step(statement_);
    if (rc == SQLITE_ROW)
      return true;
    if (rc == SQLITE_DONE)
      return false;
    failed(db_, rc);
  }
  std::int64_t integer(int column) {
    return sqlite3_column_int64(statement_, column);
  }
  std::string text(int column) {
    const auto *bytes = sqlite3_column_blob(statement_, column);
    const int size = sqlite3_column_bytes(statement_, column);
    return bytes ? std::string(static_cast<const char *>(bytes),
                               static_cast<std::size_t>(size))
                 : std::string();
  }

private:
  void check(int rc) {
    if (rc != SQLITE_OK)
      throw std::runtime_error(std::string("SQLite: ") + sqlite3_errmsg(db_));
  }
  sqlite3 *db_;
  sqlite3_stmt *statement_ = nullptr;
};

constexpr const char *kColumns =
    "id, day, name, score, biggest_haul, recording, recording_hash, "
    "received_ms, removed, play_hash";

Entry entryOf(Statement &s) {
  Entry e;
  e.id = s.integer(0);
  e.day = s.text(1);
  e.name = s.text(2);
  e.score = static_cast<std::int32_t>(s.integer(3));
  e.biggestHaul = static_cast<std::int32_t>(s.integer(4));
  e.recording = s.text(5);
  e.recordingHash = s.text(6);
  e.receivedMs = s.integer(7);
  e.removed = s.integer(8) != 0;
  e.playHash = s.text(9);
  return e;
}

std::string select(const char *where) {
  return std::string("SELECT ") + kColumns + " FROM entries " + where;
}

class SqliteStore final : public Store {
  // (defined first: the members below deduce their results from them)
  // A write, and what it says of the disk.
  template <typename Write> auto writing(Write &&write) {
    return writeFailures_.noting(std::forward<Write>(write));
  }

  template <typename Bind>
  std::optional<Entry> findWhere(const char *where, Bind &&bind) {
    const std::lock_guard<std::mutex> hold(lock_);
    Statement s(db_, select(where).c_str());
    bind(s);
    if (!s.step())
      return std::nullopt;
    return entryOf(s);
  }

public:
  SqliteStore(const std::string &path, Opening opening) {
    const int flags =
        SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX |
        (opening == Opening::MakeIfMissing ? SQLITE_OPEN_CREATE : 0);
    if (sqlite3_open_v2(path.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
      const std::string why = db_ ? sqlite3_errmsg(db_) : "out of memory";
      sqlite3_close(db_);
      db_ = nullptr;
      if (opening == Opening::Existing)
        throw NoSuchBoard("there is no board at " + path + " (" + why + ")");
      throw std::runtime_error("cannot open the board " + path + ": " + why);
    }
    // Another process (reverify, remove) may hold the file a moment.
    sqlite3_busy_timeout(db_, 5000);
    // Looked at before anything is written: a file of something else is
    // left as it was.
    if (opening == Opening::Existing) {
      std::string why;
      if (!holdsBoard(why)) {
        sqlite3_close(db_);
        db_ = nullptr;
        throw NoSuchBoard(path + " holds no board" + why);
      }
    }
    run("PRAGMA journal_mode=WAL");
    // In WAL mode a commit is in the log file when the call returns: it
    // survives the process being killed; only a power cut may lose the
    // last commits, which FULL would keep at an fsync each.
    run("PRAGMA synchronous=NORMAL");
    run("PRAGMA foreign_keys=ON");
    migrate();
  }
  ~SqliteStore() override { sqlite3_close(db_); }

  Entry add(const Entry &entry, bool &stored) override {
    const std::lock_guard<std::mutex> hold(lock_);
    return writing([&] {
      // A second recording of a stored play, or the same recording, is
      // stored no more.
      Statement insert(db_, "INSERT INTO entries (day, name, score, "
                            "biggest_haul, recording, recording_hash, "
                            "received_ms, play_hash) VALUES (?, ?, ?, ?, ?, "
                            "?, ?, ?) ON CONFLICT DO NOTHING RETURNING id");
      insert.bind(1, entry.day)
          .bind(2, entry.name)
          .bind(3, entry.score)
          .bind(4, entry.biggestHaul)
          .bindBlob(5, entry.recording)
          .bind(6, entry.recordingHash)
          .bind(7, entry.receivedMs)
          .bindOrNull(8, entry.playHash);
      stored = insert.step();
      if (stored) {
        Entry added = entry;
        added.id = insert.integer(0);
        while (insert.step()) {
        }
        return added;
      }
      Statement earlier(
          db_, select("WHERE recording_hash = ?1 OR play_hash = ?2 ORDER BY "
                      "recording_hash = ?1 DESC LIMIT 1")
                   .c_str());
      earlier.bind(1, entry.recordingHash).bindOrNull(2, entry.playHash);
      if (!earlier.step())
        throw std::runtime_error("SQLite: a stored recording went missing");
      return entryOf(earlier);
    });
  }

  std::vector<Entry> top(const std::string &day, int limit) override {
    const std::lock_guard<std::mutex> hold(lock_);
    Statement s(db_, select("WHERE day = ? AND removed = 0 ORDER BY score "
                            "DESC, id LIMIT ?")
                         .c_str());
    s.bind(1, day).bind(2, limit);
    std::vector<Entry> entries;
    while (s.step())
      entries.push_back(entryOf(s));
    return entries;
  }

  std::optional<Entry> find(std::int64_t id) override {
    return findWhere("WHERE id = ?", [id](Statement &s) { s.bind(1, id); });
  }

  std::optional<Entry> findRecording(const std::string &hash) override {
    return findWhere("WHERE recording_hash = ?",
                     [&hash](Statement &s) { s.bind(1, hash); });
  }

  std::optional<Entry> findPlay(const std::string &hash) override {
    return findWhere("WHERE play_hash = ?",
                     [&hash](Statement &s) { s.bind(1, hash); });
  }

  bool notePlay(std::int64_t id, const std::string &hash) override {
    const std::lock_guard<std::mutex> hold(lock_);
    return writing([&] {
      Statement s(db_, "UPDATE OR IGNORE entries SET play_hash = ? WHERE id "
                       "= ? AND play_hash IS NULL");
      s.bind(1, hash).bind(2, id);
      s.step();
      return sqlite3_changes(db_) > 0;
    });
  }

  std::vector<Entry> entriesWithoutPlay(const std::string &day,
                                        std::int64_t after, int most) override {
    const std::lock_guard<std::mutex> hold(lock_);
    Statement s(db_, select("WHERE day = ? AND id > ? AND play_hash IS NULL "
                            "ORDER BY id LIMIT ?")
                         .c_str());
    s.bind(1, day).bind(2, after).bind(3, static_cast<std::int64_t>(most));
    std::vector<Entry> page;
    while (s.step())
      page.push_back(entryOf(s));
    return page;
  }

  void rankOf(const Entry &entry, std::int64_t &rank,
              std::int64_t &of) override {
    const std::lock_guard<std::mutex> hold(lock_);
    Statement s(db_, rankQuery("?1", "?2", "?3").c_str());
    s.bind(1, entry.day).bind(2, entry.score).bind(3, entry.id);
    s.step();
    rank = s.integer(0) + 1;
    Statement count(db_, "SELECT COALESCE((SELECT entries FROM day_counts "
                         "WHERE day = ?), 0)");
    count.bind(1, entry.day);
    count.step();
    of = count.integer(0);
  }

  std::int64_t countOn(const std::string &day) override {
    const std::lock_guard<std::mutex> hold(lock_);
    Statement s(db_, "SELECT COALESCE((SELECT entries FROM day_counts WHERE "
                     "day = ?), 0)");
    s.bind(1, day);
    s.step();
    return s.integer(0);
  }

  Removal remove(std::int64_t id) override {
    const std::lock_guard<std::mutex> hold(lock_);
    return writing([&] {
      Statement s(db_, "UPDATE entries SET removed = 1 WHERE id = ? AND "
                       "removed = 0");
      s.bind(1, id);
      s.step();
      if (sqlite3_changes(db_) > 0)
        return Removal::Removed;
      Statement there(db_, "SELECT 1 FROM entries WHERE id = ?");
      there.bind(1, id);
      return there.step() ? Removal::AlreadyOff : Removal::NoSuchEntry;
    });
  }

  std::string cannotStore() override {
    {
      const std::lock_guard<std::mutex> hold(lock_);
      if (sqlite3_db_readonly(db_, "main") == 1)
        return "the board's file is read-only";
    }
    return writeFailures_.lately();
  }

  int schemaVersion() override {
    const std::lock_guard<std::mutex> hold(lock_);
    Statement s(db_, "SELECT COALESCE(MAX(version), 0) FROM schema_migrations");
    s.step();
    return static_cast<int>(s.integer(0));
  }

protected:
  std::vector<Entry> entriesAfter(std::int64_t after, int most) override {
    const std::lock_guard<std::mutex> hold(lock_);
    Statement s(db_, select("WHERE id > ? ORDER BY id LIMIT ?").c_str());
    s.bind(1, after);
    s.bind(2, static_cast<std::int64_t>(most));
    std::vector<Entry> page;
    while (s.step())
      page.push_back(entryOf(s));
    return page;
  }

private:
  void run(const char *sql) {
    char *message = nullptr;
    const int rc = sqlite3_exec(db_, sql, nullptr, nullptr, &message);
    sqlite3_free(message);
    if (rc != SQLITE_OK)
      failed(db_, rc);
  }

  // Whether the file holds a board's entries; a file that is no database
  // holds none either (`why` then says what SQLite found).
  bool holdsBoard(std::string &why) {
    try {
      Statement s(db_, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND "
                       "name = 'entries'");
      return s.step();
    } catch (const std::exception &e) {
      why = std::string(" (") + e.what() + ")";
      return false;
    }
  }

  // Each step and its row in schema_migrations in one transaction; the
  // write lock taken first, so two servers starting at once apply it once.
  void migrate() {
    run("CREATE TABLE IF NOT EXISTS schema_migrations (version INTEGER "
        "PRIMARY KEY, applied_ms INTEGER NOT NULL)");
    for (const Migration &m : kSqliteMigrations) {
      run("BEGIN IMMEDIATE");
      try {
        Statement done(db_,
                       "SELECT 1 FROM schema_migrations WHERE version = ?");
        done.bind(1, m.version);
        if (!done.step()) {
          run(m.sql);
          Statement note(db_, "INSERT INTO schema_migrations (version, "
                              "applied_ms) VALUES (?, CAST((julianday('now') "
                              "- 2440587.5) * 86400000 AS INTEGER))");
          note.bind(1, m.version);
          note.step();
        }
        run("COMMIT");
      } catch (...) {
        run("ROLLBACK");
        throw;
      }
    }
  }

  sqlite3 *db_ = nullptr;
  std::mutex lock_;
  WriteFailures writeFailures_;
};

} // namespace

std::unique_ptr<Store> openSqliteStore(const std::string &path,
                                       Opening opening) {
  return std::make_unique<SqliteStore>(path, opening);
}

} // namespace board
