// The schema's numbered steps, one list per engine (their words for a
// growing key and a byte string differ). A step once released is never
// changed: a new one is added after it.
#pragma once

#include <span>

namespace board {

struct Migration {
  int version;
  const char *sql;
};

inline constexpr Migration kSqliteMigrations[] = {
    {1, "CREATE TABLE entries ("
        " id INTEGER PRIMARY KEY AUTOINCREMENT,"
        " day TEXT NOT NULL,"
        " name TEXT NOT NULL,"
        " score INTEGER NOT NULL,"
        " biggest_haul INTEGER NOT NULL,"
        " recording BLOB NOT NULL,"
        " recording_hash TEXT NOT NULL UNIQUE,"
        " received_ms INTEGER NOT NULL,"
        " removed INTEGER NOT NULL DEFAULT 0)"},
    {2, "CREATE INDEX entries_board ON entries (day, removed, score DESC, id)"},
    // Every read of a board says how many are on it: counted as entries
    // come and go, not over the day's entries each time.
    {3,
     "CREATE TABLE day_counts (day TEXT PRIMARY KEY,"
     " entries INTEGER NOT NULL);"
     "INSERT INTO day_counts SELECT day, COUNT(*) FROM entries"
     " WHERE removed = 0 GROUP BY day;"
     "CREATE TRIGGER entries_counted AFTER INSERT ON entries"
     " WHEN NEW.removed = 0 BEGIN"
     " INSERT INTO day_counts VALUES (NEW.day, 1)"
     " ON CONFLICT (day) DO UPDATE SET entries = entries + 1; END;"
     "CREATE TRIGGER entries_recounted AFTER UPDATE OF removed ON entries"
     " WHEN OLD.removed <> NEW.removed BEGIN"
     " INSERT INTO day_counts VALUES (NEW.day, 0) ON CONFLICT (day) DO NOTHING;"
     " UPDATE day_counts SET entries = entries +"
     " CASE WHEN NEW.removed = 0 THEN 1 ELSE -1 END WHERE day = NEW.day;"
     " END"},
};

inline constexpr Migration kPostgresMigrations[] = {
    {1, "CREATE TABLE entries ("
        " id BIGINT GENERATED ALWAYS AS IDENTITY PRIMARY KEY,"
        " day TEXT NOT NULL,"
        " name TEXT NOT NULL,"
        " score INTEGER NOT NULL,"
        " biggest_haul INTEGER NOT NULL,"
        " recording BYTEA NOT NULL,"
        " recording_hash TEXT NOT NULL UNIQUE,"
        " received_ms BIGINT NOT NULL,"
        " removed BOOLEAN NOT NULL DEFAULT FALSE)"},
    {2, "CREATE INDEX entries_board ON entries (day, removed, score DESC, id)"},
    {3, "CREATE TABLE day_counts (day TEXT PRIMARY KEY,"
        " entries BIGINT NOT NULL);"
        "INSERT INTO day_counts SELECT day, COUNT(*) FROM entries"
        " WHERE NOT removed GROUP BY day;"
        "CREATE FUNCTION count_entries() RETURNS trigger LANGUAGE plpgsql AS $$"
        " BEGIN"
        " IF TG_OP = 'INSERT' THEN"
        "  IF NOT NEW.removed THEN"
        "   INSERT INTO day_counts VALUES (NEW.day, 1) ON CONFLICT (day)"
        "   DO UPDATE SET entries = day_counts.entries + 1;"
        "  END IF;"
        " ELSIF OLD.removed <> NEW.removed THEN"
        "  INSERT INTO day_counts VALUES (NEW.day, 0) ON CONFLICT (day) DO "
        "NOTHING;"
        "  UPDATE day_counts SET entries = entries +"
        "  CASE WHEN NEW.removed THEN -1 ELSE 1 END WHERE day = NEW.day;"
        " END IF;"
        " RETURN NULL;"
        " END $$;"
        "CREATE TRIGGER entries_counted AFTER INSERT OR UPDATE OF removed"
        " ON entries FOR EACH ROW EXECUTE FUNCTION count_entries()"},
};

} // namespace board
