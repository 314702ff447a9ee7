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
};

} // namespace board
