// The board in PostgreSQL: any number of stateless servers share it. Each
// server keeps a few connections. Every call has a time limit (a server that
// stops answering costs a request 1.5 s and a 503, not its thread); a kept
// connection that turns out stale (the server restarted since) is dropped
// with the rest and the call tried once on a new one; one that breaks
// otherwise is dropped, the request gets 503, and the next connects afresh,
// so the board comes back by itself when the database does.
#include "board/deadlines.h"
#include "board/migrations.h"
#include "board/store.h"

#include <pqxx/pqxx>

#include <mutex>

namespace board {

namespace {

using namespace std::chrono_literals;

// How long one call may take, connecting included: under the 2 s a page or
// a balancer waits for /health.
constexpr auto kAnswerWithin = 1500ms;
// The server's own limit on a statement, a little shorter, so that a slow
// statement on a live server is cancelled there and its connection kept.
constexpr const char *kStatementTimeout = "SET statement_timeout = 1200";
// Connecting at start: migrations may then take as long as they take on a
// large board, but a server that does not answer at all fails the start.
constexpr auto kStartWithin = 10s;

constexpr const char *kColumns =
    "id, day, name, score, biggest_haul, recording, recording_hash, "
    "received_ms, removed, play_hash";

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
  e.playHash = row[9].is_null() ? std::string() : row[9].as<std::string>();
  return e;
}

std::string select(const char *where) {
  return std::string("SELECT ") + kColumns + " FROM entries " + where;
}

// SQL states: a server going down or gone ("terminating connection", "the
// database system is shutting down": class 57P, and class 08); one that
// cannot write (class 53, insufficient resources such as a full disk, and
// a read-only transaction).
bool stateSaysGone(const std::string &state) {
  return state.rfind("57P", 0) == 0 || state.rfind("08", 0) == 0;
}
bool stateSaysCannotWrite(const std::string &state) {
  return state.rfind("53", 0) == 0 || state == "25006";
}

using Connection = pqxx::connection_base;
// What the pool holds: the connection's own type, since pqxx's base has no
// virtual destructor. Connecting completes at the first use, within the
// time limit, so the connecting is timed too.
using PooledConnection = pqxx::asyncconnection;

// The time limits cut the socket libpq connects on; where it goes on to
// another address of the host, libpq's own limit on connecting (2 s, its
// least) still holds.
std::string withConnectTimeout(const std::string &url) {
  if (url.find("connect_timeout") != std::string::npos)
    return url;
  return url + (url.find('?') == std::string::npos ? "?" : "&") +
         "connect_timeout=2";
}

class PostgresStore final : public Store {
  // (defined first: the members below deduce their results from it)
  // Runs `work` on a connection of the pool (a new one when none is idle),
  // within kAnswerWithin. A kept connection that fails as a stale one does
  // is dropped with every idle one, and the work tried once more on a new
  // connection; any other failure to reach the server is StoreUnavailable.
  template <typename Work> auto withConnection(Work &&work) {
    for (int attempt = 0;; ++attempt) {
      std::unique_ptr<PooledConnection> connection;
      if (attempt == 0) {
        connection = takeIdle();
        // A server that restarted has closed its end: that is seen without
        // a round trip, before a statement fails on it.
        if (connection && !stillOpen(*connection)) {
          connection.reset();
          dropIdle();
        }
      }
      const bool kept = connection != nullptr;
      std::unique_ptr<Deadlines::Watch> watch;
      try {
        if (!connection)
          connection = std::make_unique<PooledConnection>(url_);
        watch = std::make_unique<Deadlines::Watch>(
            deadlines_, connection->sock(), kAnswerWithin);
        if (!kept) {
          // Its first use completes the connecting, within the time limit.
          pqxx::nontransaction w(*connection);
          w.exec(kStatementTimeout);
        }
        auto result = work(*connection);
        if (watch->expired())
          throw pqxx::broken_connection("cut at the time limit");
        watch.reset();
        const std::lock_guard<std::mutex> hold(lock_);
        idle_.push_back(std::move(connection));
        return result;
      } catch (const pqxx::broken_connection &e) {
        if (watch && watch->expired())
          throw StoreUnavailable("PostgreSQL did not answer within 1.5 s");
        if (kept && attempt == 0) {
          dropIdle();
          continue;
        }
        throw StoreUnavailable(std::string("PostgreSQL: ") + e.what());
      } catch (const pqxx::in_doubt_error &e) {
        throw StoreUnavailable(std::string("PostgreSQL: ") + e.what());
      } catch (const pqxx::sql_error &e) {
        const std::string state = e.sqlstate();
        if (watch && watch->expired())
          throw StoreUnavailable("PostgreSQL did not answer within 1.5 s");
        if (state == "57014")
          throw StoreUnavailable("PostgreSQL: a statement took too long");
        if (stateSaysGone(state) && kept && attempt == 0) {
          dropIdle();
          continue;
        }
        if (stateSaysGone(state))
          throw StoreUnavailable(std::string("PostgreSQL: ") + e.what());
        if (stateSaysCannotWrite(state))
          throw StoreCannotWrite(std::string("PostgreSQL: ") + e.what());
        throw;
      }
    }
  }

  // A write, and what it says of the database.
  template <typename Work> auto writing(Work &&work) {
    return writeFailures_.noting(
        [&] { return withConnection(std::forward<Work>(work)); });
  }

public:
  PostgresStore(const std::string &url, Opening opening)
      : url_(withConnectTimeout(url)) {
    pqxx::asyncconnection connection(url_);
    try {
      const Deadlines::Watch watch(deadlines_, connection.sock(), kStartWithin);
      // Its first use completes the connecting.
      pqxx::nontransaction w(connection);
      w.exec("SELECT 1");
    } catch (const pqxx::broken_connection &e) {
      const std::string why = e.what();
      if (opening == Opening::Existing &&
          why.find("does not exist") != std::string::npos)
        throw NoSuchBoard("there is no board at " + url + ": " + why);
      throw;
    }
    pqxx::work w(connection);
    if (opening == Opening::Existing &&
        w.exec("SELECT to_regclass('entries') IS NULL")[0][0].as<bool>())
      throw NoSuchBoard(url + " holds no board");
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
  }

  Entry add(const Entry &entry, bool &stored) override {
    return writing([&](Connection &c) {
      pqxx::work w(c);
      // Entries of one day and score one at a time, so that their places
      // among their ties follow their ids (migration 4).
      w.exec_params("SELECT pg_advisory_xact_lock(hashtext($1), $2)", entry.day,
                    entry.score);
      const pqxx::result added = w.exec_params(
          "INSERT INTO entries (day, name, score, biggest_haul, recording, "
          "recording_hash, received_ms, play_hash) VALUES ($1, $2, $3, $4, "
          "$5, $6, $7, NULLIF($8, '')) ON CONFLICT DO NOTHING RETURNING id",
          entry.day, entry.name, entry.score, entry.biggestHaul,
          pqxx::binarystring(entry.recording), entry.recordingHash,
          entry.receivedMs, entry.playHash);
      Entry result = entry;
      stored = !added.empty();
      if (stored) {
        result.id = added[0][0].as<std::int64_t>();
      } else {
        // The same recording first, else the same play.
        const pqxx::result earlier = w.exec_params(
            select("WHERE recording_hash = $1 OR play_hash = NULLIF($2, '') "
                   "ORDER BY recording_hash = $1 DESC LIMIT 1"),
            entry.recordingHash, entry.playHash);
        if (earlier.empty())
          throw std::runtime_error("a stored recording went missing");
        result = entryOf(earlier[0]);
      }
      w.commit();
      return result;
    });
  }

  std::vector<Entry> top(const std::string &day, int limit) override {
    return withConnection([&](Connection &c) {
      // One statement sees one snapshot: no transaction around it, which
      // would cost two more round trips.
      pqxx::nontransaction w(c);
      std::vector<Entry> entries;
      for (const pqxx::row &row : w.exec_params(
               select("WHERE day = $1 AND NOT removed ORDER BY score DESC, "
                      "id LIMIT $2"),
               day, limit))
        entries.push_back(entryOf(row));
      return entries;
    });
  }

  std::optional<Entry> find(std::int64_t id) override {
    return findWhere("WHERE id = $1", id);
  }

  std::optional<Entry> findRecording(const std::string &hash) override {
    return findWhere("WHERE recording_hash = $1", hash);
  }

  std::optional<Entry> findPlay(const std::string &hash) override {
    return findWhere("WHERE play_hash = $1", hash);
  }

  bool notePlay(std::int64_t id, const std::string &hash) override {
    return writing([&](Connection &c) {
      pqxx::work w(c);
      const pqxx::result r = w.exec_params(
          "UPDATE entries SET play_hash = $1 WHERE id = $2 AND play_hash IS "
          "NULL AND NOT EXISTS (SELECT 1 FROM entries WHERE play_hash = $1)",
          hash, id);
      w.commit();
      return r.affected_rows() > 0;
    });
  }

  std::vector<Entry> entriesWithoutPlay(const std::string &day,
                                        std::int64_t after, int most) override {
    return withConnection([&](Connection &c) {
      pqxx::nontransaction w(c);
      std::vector<Entry> page;
      for (const pqxx::row &row :
           w.exec_params(select("WHERE day = $1 AND id > $2 AND play_hash IS "
                                "NULL ORDER BY id LIMIT $3"),
                         day, after, most))
        page.push_back(entryOf(row));
      return page;
    });
  }

  void rankOf(const Entry &entry, std::int64_t &rank,
              std::int64_t &of) override {
    withConnection([&](Connection &c) {
      pqxx::read_transaction w(c);
      const pqxx::result r = w.exec_params(rankQuery("$1", "$2::integer", "$3"),
                                           entry.day, entry.score, entry.id);
      rank = r[0][0].as<std::int64_t>() + 1;
      of = w.exec_params("SELECT COALESCE((SELECT entries FROM day_counts "
                         "WHERE day = $1), 0)",
                         entry.day)[0][0]
               .as<std::int64_t>();
      return 0;
    });
  }

  std::int64_t countOn(const std::string &day) override {
    return withConnection([&](Connection &c) {
      pqxx::nontransaction w(c);
      return w
          .exec_params("SELECT COALESCE((SELECT entries FROM day_counts "
                       "WHERE day = $1), 0)",
                       day)[0][0]
          .as<std::int64_t>();
    });
  }

  Removal remove(std::int64_t id) override {
    return writing([&](Connection &c) {
      pqxx::work w(c);
      const pqxx::result entry = w.exec_params(
          "SELECT day, score, removed FROM entries WHERE id = $1", id);
      if (entry.empty())
        return Removal::NoSuchEntry;
      w.exec_params("SELECT pg_advisory_xact_lock(hashtext($1), $2)",
                    entry[0][0].as<std::string>(),
                    entry[0][1].as<std::int32_t>());
      const pqxx::result r = w.exec_params(
          "UPDATE entries SET removed = TRUE WHERE id = $1 AND NOT removed",
          id);
      w.commit();
      return r.affected_rows() > 0 ? Removal::Removed : Removal::AlreadyOff;
    });
  }

  std::string cannotStore() override { return writeFailures_.lately(); }

  int schemaVersion() override {
    return withConnection([](Connection &c) {
      pqxx::nontransaction w(c);
      return w
          .exec("SELECT COALESCE(MAX(version), 0) FROM schema_migrations")[0][0]
          .as<int>();
    });
  }

protected:
  std::vector<Entry> entriesAfter(std::int64_t after, int most) override {
    return withConnection([&](Connection &c) {
      pqxx::nontransaction w(c);
      std::vector<Entry> page;
      for (const pqxx::row &row : w.exec_params(
               select("WHERE id > $1 ORDER BY id LIMIT $2"), after, most))
        page.push_back(entryOf(row));
      return page;
    });
  }

private:
  template <typename Value>
  std::optional<Entry> findWhere(const char *where, const Value &value) {
    return withConnection([&](Connection &c) -> std::optional<Entry> {
      pqxx::nontransaction w(c);
      const pqxx::result r = w.exec_params(select(where), value);
      if (r.empty())
        return std::nullopt;
      return entryOf(r[0]);
    });
  }

  std::unique_ptr<PooledConnection> takeIdle() {
    const std::lock_guard<std::mutex> hold(lock_);
    if (idle_.empty())
      return nullptr;
    std::unique_ptr<PooledConnection> connection = std::move(idle_.back());
    idle_.pop_back();
    return connection;
  }

  // Whether an idle connection's server is still at the other end, by what
  // has come in on it meanwhile (nothing, on a live one). A statement that
  // fails on a closed connection is also handled, but libpqxx 6 drops its
  // result then.
  static bool stillOpen(PooledConnection &connection) {
    try {
      connection.get_notifs();
    } catch (const pqxx::broken_connection &) {
      return false;
    }
    return connection.is_open();
  }

  // The server restarted since they were made: every idle connection is as
  // stale as the one that failed.
  void dropIdle() {
    std::vector<std::unique_ptr<PooledConnection>> stale;
    const std::lock_guard<std::mutex> hold(lock_);
    stale.swap(idle_);
  }

  std::string url_;
  std::mutex lock_;
  std::vector<std::unique_ptr<PooledConnection>> idle_;
  WriteFailures writeFailures_;
  Deadlines deadlines_;
};

} // namespace

std::unique_ptr<Store> openPostgresStore(const std::string &url,
                                         Opening opening) {
  return std::make_unique<PostgresStore>(url, opening);
}

std::unique_ptr<Store> openStore(const std::string &where, Opening opening) {
  if (where.rfind("postgresql://", 0) == 0 ||
      where.rfind("postgres://", 0) == 0)
    return openPostgresStore(where, opening);
  return openSqliteStore(where, opening);
}

} // namespace board
