// The board in PostgreSQL: any number of stateless servers share it. Each
// server keeps a few connections; one that breaks is dropped, the request
// gets 503, and the next request connects afresh, so the board comes back
// by itself when the database does.
#include "board/migrations.h"
#include "board/store.h"

#include <pqxx/pqxx>

#include <mutex>

namespace board {

namespace {

constexpr const char *kColumns =
    "id, day, name, score, biggest_haul, recording, recording_hash, "
    "received_ms, removed";

Entry entryOf(const pqxx::row &row) {
  Entry e;
  e.id = row[0].as<std::int64_t>();
  e.day = row[1].as<std::string>();
  e.name = row[2].as<std::string>();
  e.score = row[3].as<std::int32_t>();
  e.biggestHaul = row[4].as<std::int32_t>();
  e.recording = pqxx::binarystring(row[5]).str();
  e.recordingHash = row[6].as<std::string>();
  e.receivedMs = row[7].as<std::int64_t>();
  e.removed = row[8].as<bool>();
  return e;
}

class PostgresStore final : public Store {
  // (defined first: the members below deduce their results from it)
  // Runs `work` on a connection of the pool (a new one when none is idle).
  // A connection that breaks is dropped and the caller hears
  // StoreUnavailable.
  template <typename Work> auto withConnection(Work &&work) {
    std::unique_ptr<pqxx::connection> connection;
    {
      const std::lock_guard<std::mutex> hold(lock_);
      if (!idle_.empty()) {
        connection = std::move(idle_.back());
        idle_.pop_back();
      }
    }
    try {
      if (!connection || !connection->is_open())
        connection = std::make_unique<pqxx::connection>(url_);
      auto result = work(*connection);
      const std::lock_guard<std::mutex> hold(lock_);
      idle_.push_back(std::move(connection));
      return result;
    } catch (const pqxx::broken_connection &e) {
      throw StoreUnavailable(std::string("PostgreSQL: ") + e.what());
    } catch (const pqxx::in_doubt_error &e) {
      throw StoreUnavailable(std::string("PostgreSQL: ") + e.what());
    } catch (const pqxx::sql_error &e) {
      // The server going down mid-statement ("terminating connection",
      // "the database system is shutting down") comes as an SQL error with
      // a class 57 or 08 state.
      const std::string state = e.sqlstate();
      if (state.rfind("57", 0) == 0 || state.rfind("08", 0) == 0)
        throw StoreUnavailable(std::string("PostgreSQL: ") + e.what());
      throw;
    }
  }

public:
  explicit PostgresStore(std::string url) : url_(std::move(url)) {
    withConnection([](pqxx::connection &c) {
      pqxx::work w(c);
      // Servers starting together take turns here.
      w.exec("SELECT pg_advisory_xact_lock(5730732)");
      w.exec("CREATE TABLE IF NOT EXISTS schema_migrations (version INTEGER "
             "PRIMARY KEY, applied_ms BIGINT NOT NULL)");
      for (const Migration &m : kPostgresMigrations) {
        if (!w.exec_params("SELECT 1 FROM schema_migrations WHERE version = $1",
                           m.version)
                 .empty())
          continue;
        w.exec(m.sql);
        w.exec_params("INSERT INTO schema_migrations (version, applied_ms) "
                      "VALUES ($1, (extract(epoch FROM now()) * 1000)::bigint)",
                      m.version);
      }
      w.commit();
      return 0;
    });
  }

  Entry add(const Entry &entry, bool &stored) override {
    return withConnection([&](pqxx::connection &c) {
      pqxx::work w(c);
      const pqxx::result added = w.exec_params(
          "INSERT INTO entries (day, name, score, biggest_haul, recording, "
          "recording_hash, received_ms) VALUES ($1, $2, $3, $4, $5, $6, $7) "
          "ON CONFLICT (recording_hash) DO NOTHING RETURNING id",
          entry.day, entry.name, entry.score, entry.biggestHaul,
          pqxx::binarystring(entry.recording), entry.recordingHash,
          entry.receivedMs);
      Entry result = entry;
      stored = !added.empty();
      if (stored) {
        result.id = added[0][0].as<std::int64_t>();
      } else {
        const pqxx::result earlier =
            w.exec_params(std::string("SELECT ") + kColumns +
                              " FROM entries WHERE recording_hash = $1",
                          entry.recordingHash);
        if (earlier.empty())
          throw std::runtime_error("a stored recording went missing");
        result = entryOf(earlier[0]);
      }
      w.commit();
      return result;
    });
  }

  std::vector<Entry> top(const std::string &day, int limit) override {
    return withConnection([&](pqxx::connection &c) {
      // One statement sees one snapshot: no transaction around it, which
      // would cost two more round trips.
      pqxx::nontransaction w(c);
      std::vector<Entry> entries;
      for (const pqxx::row &row :
           w.exec_params(std::string("SELECT ") + kColumns +
                             " FROM entries WHERE day = $1 AND NOT removed "
                             "ORDER BY score DESC, id LIMIT $2",
                         day, limit))
        entries.push_back(entryOf(row));
      return entries;
    });
  }

  std::optional<Entry> find(std::int64_t id) override {
    return withConnection([&](pqxx::connection &c) -> std::optional<Entry> {
      pqxx::read_transaction w(c);
      const pqxx::result r = w.exec_params(std::string("SELECT ") + kColumns +
                                               " FROM entries WHERE id = $1",
                                           id);
      if (r.empty())
        return std::nullopt;
      return entryOf(r[0]);
    });
  }

  std::optional<Entry> findRecording(const std::string &hash) override {
    return withConnection([&](pqxx::connection &c) -> std::optional<Entry> {
      pqxx::read_transaction w(c);
      const pqxx::result r =
          w.exec_params(std::string("SELECT ") + kColumns +
                            " FROM entries WHERE recording_hash = $1",
                        hash);
      if (r.empty())
        return std::nullopt;
      return entryOf(r[0]);
    });
  }

  void rankOf(const Entry &entry, std::int64_t &rank,
              std::int64_t &of) override {
    withConnection([&](pqxx::connection &c) {
      pqxx::read_transaction w(c);
      const pqxx::result r = w.exec_params(
          "SELECT COUNT(*) FILTER (WHERE score > $2 OR (score = $2 AND id < "
          "$3)), COUNT(*) FROM entries WHERE day = $1 AND NOT removed",
          entry.day, entry.score, entry.id);
      rank = r[0][0].as<std::int64_t>() + 1;
      of = r[0][1].as<std::int64_t>();
      return 0;
    });
  }

  std::int64_t countOn(const std::string &day) override {
    return withConnection([&](pqxx::connection &c) {
      pqxx::nontransaction w(c);
      return w
          .exec_params("SELECT COALESCE((SELECT entries FROM day_counts "
                       "WHERE day = $1), 0)",
                       day)[0][0]
          .as<std::int64_t>();
    });
  }

  bool remove(std::int64_t id) override {
    return withConnection([&](pqxx::connection &c) {
      pqxx::work w(c);
      const pqxx::result r =
          w.exec_params("UPDATE entries SET removed = TRUE WHERE id = $1", id);
      w.commit();
      return r.affected_rows() > 0;
    });
  }

  int schemaVersion() override {
    return withConnection([](pqxx::connection &c) {
      pqxx::read_transaction w(c);
      return w
          .exec("SELECT COALESCE(MAX(version), 0) FROM schema_migrations")[0][0]
          .as<int>();
    });
  }

protected:
  std::vector<Entry> entriesAfter(std::int64_t after, int most) override {
    return withConnection([&](pqxx::connection &c) {
      pqxx::read_transaction w(c);
      std::vector<Entry> page;
      for (const pqxx::row &row :
           w.exec_params(std::string("SELECT ") + kColumns +
                             " FROM entries WHERE id > $1 ORDER BY id "
                             "LIMIT $2",
                         after, most))
        page.push_back(entryOf(row));
      return page;
    });
  }

private:
  std::string url_;
  std::mutex lock_;
  std::vector<std::unique_ptr<pqxx::connection>> idle_;
};

} // namespace

std::unique_ptr<Store> openPostgresStore(const std::string &url) {
  return std::make_unique<PostgresStore>(url);
}

std::unique_ptr<Store> openStore(const std::string &where) {
  if (where.rfind("postgresql://", 0) == 0 ||
      where.rfind("postgres://", 0) == 0)
    return openPostgresStore(where);
  return openSqliteStore(where);
}

} // namespace board
