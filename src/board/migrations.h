// The schema's numbered steps, one list per engine (their words for a
// growing key and a byte string differ). A step once released is never
// changed: a new one is added after it.
#pragma once

#include <span>
#include <string>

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
    // One play, one entry: the play's hash, unique (NULL, and so apart, for
    // the entries stored before, until they are played again). And a rank
    // read from counts, not by counting the day: the day's entries at each
    // score, each 1,024 scores and each 1,048,576 kept by triggers, so that
    // the entries above a score are the sum of at most about 3,000 counts
    // however full the day; an entry's place among its ties (ties go to the
    // earlier entry) is kept with it.
    {4, "ALTER TABLE entries ADD COLUMN play_hash TEXT;"
        "CREATE UNIQUE INDEX entries_play ON entries (play_hash);"
        "ALTER TABLE entries ADD COLUMN ties_before INTEGER NOT NULL DEFAULT 0;"
        "UPDATE entries SET ties_before = t.n FROM (SELECT id, ROW_NUMBER()"
        " OVER (PARTITION BY day, score ORDER BY id) - 1 AS n FROM entries"
        " WHERE removed = 0) AS t WHERE entries.id = t.id;"
        "CREATE TABLE score_counts (day TEXT NOT NULL, level INTEGER NOT NULL,"
        " bucket INTEGER NOT NULL, entries INTEGER NOT NULL,"
        " PRIMARY KEY (day, level, bucket)) WITHOUT ROWID;"
        "INSERT INTO score_counts SELECT day, 0, score, COUNT(*) FROM entries"
        " WHERE removed = 0 GROUP BY day, score;"
        "INSERT INTO score_counts SELECT day, 1, score >> 10, COUNT(*)"
        " FROM entries WHERE removed = 0 GROUP BY day, score >> 10;"
        "INSERT INTO score_counts SELECT day, 2, score >> 20, COUNT(*)"
        " FROM entries WHERE removed = 0 GROUP BY day, score >> 20;"
        "CREATE TRIGGER entries_ranked AFTER INSERT ON entries"
        " WHEN NEW.removed = 0 BEGIN"
        " UPDATE entries SET ties_before = COALESCE((SELECT entries FROM"
        " score_counts WHERE day = NEW.day AND level = 0 AND"
        " bucket = NEW.score), 0) WHERE id = NEW.id;"
        " INSERT INTO score_counts VALUES (NEW.day, 0, NEW.score, 1),"
        " (NEW.day, 1, NEW.score >> 10, 1), (NEW.day, 2, NEW.score >> 20, 1)"
        " ON CONFLICT (day, level, bucket) DO UPDATE SET entries = entries + 1;"
        " END;"
        "CREATE TRIGGER entries_reranked AFTER UPDATE OF removed ON entries"
        " WHEN OLD.removed <> NEW.removed BEGIN"
        " UPDATE entries SET ties_before = ties_before +"
        " CASE WHEN NEW.removed = 0 THEN 1 ELSE -1 END"
        " WHERE day = NEW.day AND removed = 0 AND score = NEW.score"
        " AND id > NEW.id;"
        " UPDATE entries SET ties_before = (SELECT COUNT(*) FROM entries e"
        " WHERE e.day = NEW.day AND e.removed = 0 AND e.score = NEW.score"
        " AND e.id < NEW.id) WHERE id = NEW.id AND NEW.removed = 0;"
        " INSERT INTO score_counts VALUES (NEW.day, 0, NEW.score, 0),"
        " (NEW.day, 1, NEW.score >> 10, 0), (NEW.day, 2, NEW.score >> 20, 0)"
        " ON CONFLICT (day, level, bucket) DO NOTHING;"
        " UPDATE score_counts SET entries = entries +"
        " CASE WHEN NEW.removed = 0 THEN 1 ELSE -1 END WHERE day = NEW.day AND"
        " ((level = 0 AND bucket = NEW.score) OR"
        " (level = 1 AND bucket = NEW.score >> 10) OR"
        " (level = 2 AND bucket = NEW.score >> 20));"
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
    // As SQLite's step 4. Entries of one day and score are stored one at a
    // time (the store takes an advisory lock on the pair), so that their
    // places among their ties follow their ids.
    {4, "ALTER TABLE entries ADD COLUMN play_hash TEXT;"
        "CREATE UNIQUE INDEX entries_play ON entries (play_hash);"
        "ALTER TABLE entries ADD COLUMN ties_before BIGINT NOT NULL DEFAULT 0;"
        "UPDATE entries SET ties_before = t.n FROM (SELECT id, ROW_NUMBER()"
        " OVER (PARTITION BY day, score ORDER BY id) - 1 AS n FROM entries"
        " WHERE NOT removed) AS t WHERE entries.id = t.id;"
        "CREATE TABLE score_counts (day TEXT NOT NULL, level INTEGER NOT NULL,"
        " bucket INTEGER NOT NULL, entries BIGINT NOT NULL,"
        " PRIMARY KEY (day, level, bucket));"
        "INSERT INTO score_counts SELECT day, 0, score, COUNT(*) FROM entries"
        " WHERE NOT removed GROUP BY day, score;"
        "INSERT INTO score_counts SELECT day, 1, score >> 10, COUNT(*)"
        " FROM entries WHERE NOT removed GROUP BY day, score >> 10;"
        "INSERT INTO score_counts SELECT day, 2, score >> 20, COUNT(*)"
        " FROM entries WHERE NOT removed GROUP BY day, score >> 20;"
        "CREATE FUNCTION rank_entries() RETURNS trigger LANGUAGE plpgsql AS $$"
        " DECLARE step INTEGER;"
        " BEGIN"
        " IF TG_OP = 'INSERT' THEN"
        "  IF NEW.removed THEN RETURN NULL; END IF;"
        "  UPDATE entries SET ties_before = COALESCE((SELECT c.entries FROM"
        "  score_counts c WHERE c.day = NEW.day AND c.level = 0 AND"
        "  c.bucket = NEW.score), 0) WHERE id = NEW.id;"
        "  step := 1;"
        " ELSIF OLD.removed = NEW.removed THEN"
        "  RETURN NULL;"
        " ELSE"
        "  step := CASE WHEN NEW.removed THEN -1 ELSE 1 END;"
        "  UPDATE entries SET ties_before = ties_before + step"
        "  WHERE day = NEW.day AND NOT removed AND score = NEW.score"
        "  AND id > NEW.id;"
        "  IF NOT NEW.removed THEN"
        "   UPDATE entries SET ties_before = (SELECT COUNT(*) FROM entries e"
        "   WHERE e.day = NEW.day AND NOT e.removed AND e.score = NEW.score"
        "   AND e.id < NEW.id) WHERE id = NEW.id;"
        "  END IF;"
        " END IF;"
        " INSERT INTO score_counts VALUES (NEW.day, 0, NEW.score, step),"
        " (NEW.day, 1, NEW.score >> 10, step),"
        " (NEW.day, 2, NEW.score >> 20, step)"
        " ON CONFLICT (day, level, bucket)"
        " DO UPDATE SET entries = score_counts.entries + EXCLUDED.entries;"
        " RETURN NULL;"
        " END $$;"
        "CREATE TRIGGER entries_ranked AFTER INSERT OR UPDATE OF removed"
        " ON entries FOR EACH ROW EXECUTE FUNCTION rank_entries()"},
};

// An entry's rank less one: its place among its ties and the counts of the
// scores above its own, each sum a range of score_counts' key. The engines
// name the day, the score and the id their own ways ("?1", "$1", ...).
inline std::string rankQuery(const std::string &day, const std::string &score,
                             const std::string &id) {
  return "SELECT (SELECT ties_before FROM entries WHERE id = " + id +
         ") + COALESCE((SELECT SUM(entries) FROM score_counts WHERE day = " +
         day + " AND level = 2 AND bucket > (" + score +
         " >> 20)), 0) + COALESCE((SELECT SUM(entries) FROM score_counts"
         " WHERE day = " +
         day + " AND level = 1 AND bucket > (" + score +
         " >> 10) AND bucket < (((" + score +
         " >> 20) + 1) << 10)), 0) + COALESCE((SELECT SUM(entries) FROM"
         " score_counts WHERE day = " +
         day + " AND level = 0 AND bucket > " + score + " AND bucket < (((" +
         score + " >> 10) + 1) << 10)), 0)";
}

} // namespace board
