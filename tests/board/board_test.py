#!/usr/bin/env python3
"""seahaul-board against a real process on 127.0.0.1, with SQLite and with a
PostgreSQL the test starts itself (initdb and pg_ctl in a temporary folder,
as an unprivileged user when run as root, on a free port; stopped whatever
happens). The rounds are real: key scripts played through seahaul-sim on
the day's sea (board_rounds.py).

Usage: board_test.py --repo DIR --build DIR [GROUP...]
  groups: Sqlite Postgres Operating Hostile
"""

import argparse
import base64
import concurrent.futures
import gzip
import hashlib
import http.client
import json
import os
import pathlib
import random
import shutil
import signal
import socket
import sqlite3
import subprocess
import sys
import tempfile
import threading
import time
import unittest
import urllib.parse
import zlib

sys.path.insert(0, str(pathlib.Path(__file__).parent))
import board_rounds  # noqa: E402

REPO = BUILD = None
DAY = "2026-12-17"  # today, for every server of these tests
ROUNDS = None  # board_rounds.Rounds
BASE = {}  # name -> (lines, result tick, score, biggest haul)


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Board:
    """A seahaul-board serve process; stopped by the test that made it."""

    def __init__(self, db, extra=(), env=None, preexec=None):
        self.port = free_port()
        self.db = db
        self.log = tempfile.NamedTemporaryFile(prefix="board-", suffix=".log",
                                               delete=False)
        environment = dict(os.environ, SEAHAUL_DATE=DAY)
        environment.pop("SEAHAUL_NOW", None)
        environment.update(env or {})
        # Leaks of the libraries', not the board's (the sanitizer build).
        supp = pathlib.Path(__file__).parent / "lsan_suppressions.txt"
        environment["LSAN_OPTIONS"] = ":".join(filter(None, [
            environment.get("LSAN_OPTIONS"), f"suppressions={supp}"]))
        self.process = subprocess.Popen(
            [str(BUILD / "seahaul-board"), "serve", "--db", db, "--port",
             str(self.port), "--data", str(ROUNDS.work),
             "--submits-per-minute", "100000", "--reads-per-minute", "100000",
             *extra],
            stdout=self.log, stderr=self.log, env=environment, preexec_fn=preexec)
        # Up once it says so: the line comes after it listens.
        while True:
            text = pathlib.Path(self.log.name).read_text(errors="replace")
            if "serving on" in text:
                break
            if self.process.poll() is not None:
                self.forget_log()
                raise AssertionError("seahaul-board did not start:\n" + text)
            time.sleep(0.02)

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            self.process.wait(timeout=30)
        # The sanitizer build reports a leak or a fault as the server ends
        # (read once: a test may stop its board before tearDown does).
        log = pathlib.Path(self.log.name)
        text = log.read_text(errors="replace") if log.exists() else ""
        self.forget_log()
        for report in ("ERROR: LeakSanitizer", "ERROR: AddressSanitizer",
                       "runtime error:"):
            if report in text:
                raise AssertionError("seahaul-board " + report + ":\n" +
                                     text[text.index(report):][:6000])

    def kill(self):
        self.process.send_signal(signal.SIGKILL)
        self.process.wait(timeout=30)
        self.forget_log()

    def forget_log(self):
        self.log.close()
        pathlib.Path(self.log.name).unlink(missing_ok=True)

    def request(self, method, path, body=None, headers=None, timeout=900):
        """(status, headers, decoded JSON or raw bytes)."""
        # Checks take turns in the server: with 20 clients on a busy machine
        # (or under the sanitizers) the last in line waits for the 19 before.
        connection = http.client.HTTPConnection("127.0.0.1", self.port,
                                                timeout=timeout)
        try:
            connection.request(method, path, body=body, headers=headers or {})
            response = connection.getresponse()
            data = response.read()
            kind = response.getheader("Content-Type", "")
            if kind.startswith("application/json") and data:
                data = json.loads(data)
            return response.status, response, data
        finally:
            connection.close()

    def submit(self, link, name="うみ", score=None, raw=None, timeout=900):
        body = raw if raw is not None else json.dumps(
            {"link": link, "name": name, "score": score})
        return self.request("POST", "/api/rounds", body,
                            {"Content-Type": "application/json"}, timeout)

    def log_text(self):
        return pathlib.Path(self.log.name).read_text(errors="replace")


def base_round(name):
    return BASE[name]


def make_rounds(work, play=True):
    """Plays the base rounds once per run of the tests (the hostile requests
    need none)."""
    global ROUNDS
    ROUNDS = board_rounds.Rounds(REPO, BUILD, work)
    if not play:
        return
    sources = {
        "whistle": board_rounds.key_lines(REPO / "tests/replays/round_to_whistle.replay"),
        "walk": board_rounds.key_lines(REPO / "tests/release/walk_feed_throw.replay"),
        "farm": board_rounds.key_lines(REPO / "tests/replays/farm_and_haul.replay"),
    }
    for i in range(3):
        sources[f"play{i}"] = board_rounds.random_play(random.Random(i))
    for name, lines in sources.items():
        played = ROUNDS.play(lines, DAY)
        assert played, name
        # A round's recording ends on its result screen: what a script
        # does after it (the menus of walk_feed_throw) is no part of it.
        lines = [line for line in lines if int(line.split()[0]) <= played[0]]
        BASE[name] = (lines, *played)


def link_of(name, extra_ticks=5, best=0, day=DAY, lines=None):
    base_lines, result, _, _ = base_round(name)
    return ROUNDS.link(ROUNDS.recording(lines or base_lines, day,
                                        result + extra_ticks, best))


def play_variant(name, k):
    """The base round `name` with taps the score cannot feel, one set for
    each k (0 to 16,383): Left and Right taps 21 to 3 ticks before the
    whistle move the fisher after its last net, Q and W taps on the last
    tick of play throw a net and drop a pellet, all too late to score. Each
    k is a play of its own to the board, with the base's score."""
    lines, result, _, _ = base_round(name)
    taps = []
    for bit, (key, before) in enumerate([("Left", 9), ("Right", 9), ("Left", 7),
                                         ("Right", 5), ("Left", 5), ("Right", 3),
                                         ("Q", 1), ("W", 1), ("Left", 21),
                                         ("Right", 19), ("Left", 17), ("Right", 15),
                                         ("Left", 13), ("Right", 11)]):
        if k >> bit & 1:
            taps += [f"{result - before} down {key}", f"{result - before + 1} up {key}"]
    return sorted(lines + taps, key=lambda line: int(line.split()[0]))


def distinct_plays(count, extra_ticks=5):
    """`count` rounds that are each a play of their own: (base name, link)."""
    names = ["whistle", "play0", "play1", "play2"]
    assert count <= 16384 * len(names)
    return [(names[i % len(names)],
             link_of(names[i % len(names)], extra_ticks,
                     lines=play_variant(names[i % len(names)], i // len(names))))
            for i in range(count)]


def many_links(count):
    """`count` different recordings of real rounds: the same plays, each
    closed a different tick into its result screen (one entry each on the
    board: distinct_plays makes rounds that are not)."""
    names = ["walk", "play0", "play1", "play2"]
    out = []
    for i in range(count):
        name = names[i % len(names)]
        out.append((name, link_of(name, extra_ticks=2 + i // len(names))))
    return out


class BoardCalls:
    """The API's calls, for either engine: the subclass makes self.board."""

    def test_a_round_goes_on_the_board_once_and_can_be_watched(self):
        _, _, score, haul = base_round("walk")
        link = link_of("walk", extra_ticks=3)
        status, _, first = self.board.submit(link, "うみの子", score)
        self.assertEqual(status, 201, first)
        self.assertEqual((first["day"], first["score"], first["biggestHaul"],
                          first["name"], first["stored"]),
                         (DAY, score, haul, "うみの子", True))
        status, _, again = self.board.submit(link, "someone else", score)
        self.assertEqual(status, 200, again)
        self.assertEqual((again["id"], again["name"], again["stored"]),
                         (first["id"], "うみの子", False))
        self.assertIn("already", again["message"])
        status, _, board = self.board.request("GET", f"/api/board?day={DAY}&limit=100")
        self.assertEqual(status, 200)
        ids = [e["id"] for e in board["entries"]]
        self.assertEqual(ids.count(first["id"]), 1)
        status, _, entry = self.board.request("GET", f"/api/rounds/{first['id']}")
        self.assertEqual(status, 200)
        self.assertEqual(entry["rank"], ids.index(first["id"]) + 1)
        # The stored recording is the one sent, as the game reads links.
        shown = subprocess.run(
            [str(BUILD / "tests/replay/share-link"), "--read", entry["watch"]],
            capture_output=True, text=True, check=True).stdout
        sent = subprocess.run(
            [str(BUILD / "tests/replay/share-link"), "--read", "#watch=" + link],
            capture_output=True, text=True, check=True).stdout
        self.assertEqual(shown, sent)
        self.assertTrue(entry["watch"].startswith("/#watch="))

    def test_a_name_is_kept_as_given_and_sent_as_a_string(self):
        link = link_of("play0", extra_ticks=7)
        _, _, score, _ = base_round("play0")
        status, _, entry = self.board.submit(link, '  <b>"x"</b> ', score)
        self.assertEqual(status, 201, entry)
        self.assertEqual(entry["name"], '<b>"x"</b>')

    def test_bad_requests_are_refused_with_one_reason(self):
        walk_lines, walk_result, walk_score, _ = base_round("walk")
        # A changed key line: the first throw of the net a second later.
        changed = [line.replace("380 down Q", "410 down Q").replace(
            "381 up Q", "411 up Q") for line in walk_lines]
        self.assertNotEqual(changed, walk_lines)
        def deflated(data):
            packer = zlib.compressobj(9, zlib.DEFLATED, -15)
            return base64.urlsafe_b64encode(
                packer.compress(data) + packer.flush()).decode().rstrip("=")
        # A count of key changes no recording could hold, and 3 MiB of
        # nothing that inflates from a few kilobytes.
        huge = deflated(bytes([1, 0, 0xff, 0xff, 0xff, 0xff, 0x0f]))
        bomb = deflated(bytes(3 << 20))
        whistle = link_of("whistle", extra_ticks=9)
        cases = [
            # (what, body, content type, status, a word of the reason)
            ("bad JSON", "{", "application/json", 400, "not JSON"),
            ("no object", "[1]", "application/json", 400, "object"),
            ("wrong type", json.dumps({"link": whistle, "name": "a", "score": 0}),
             "text/plain", 415, "application/json"),
            ("no link", json.dumps({"name": "a", "score": 0}), None, 400, "link"),
            ("no score", json.dumps({"link": whistle, "name": "a"}), None, 400, "score"),
            ("score not whole", json.dumps({"link": whistle, "name": "a", "score": 1.5}),
             None, 400, "whole number"),
            ("body too big", json.dumps({"link": "A" * 70000, "name": "a", "score": 0}),
             None, 413, "64 KiB"),
            ("bad base64", json.dumps({"link": "abc*def", "name": "a", "score": 0}),
             None, 422, "base64url"),
            ("deflate bomb", json.dumps({"link": bomb, "name": "a", "score": 0}),
             None, 422, "refused"),
            ("huge count", json.dumps({"link": huge, "name": "a", "score": 0}),
             None, 422, "refused"),
            ("empty name", json.dumps({"link": whistle, "name": "   ", "score": 0}),
             None, 422, "empty"),
            ("17 characters", json.dumps({"link": whistle, "name": "あ" * 17, "score": 0}),
             None, 422, "16"),
            ("control character", json.dumps({"link": whistle, "name": "a\u0007b", "score": 0}),
             None, 422, "control"),
            ("bidi override", json.dumps({"link": whistle, "name": "a\u202eb", "score": 0}),
             None, 422, "direction"),
            ("unpaired surrogate", '{"link": "%s", "name": "a\\ud800", "score": 0}' % whistle,
             None, 400, "surrogate"),
            ("another day's seed", json.dumps({"link": link_of("whistle", day="2026-12-10"),
                                               "name": "a", "score": 0}),
             None, 422, "closed"),
            ("tomorrow", json.dumps({"link": link_of("whistle", day="2026-12-18"),
                                     "name": "a", "score": 0}),
             None, 422, "not begun"),
            ("no seed at all", json.dumps({"link": ROUNDS.link(
                "1 down Z\n2 up Z\n2710 close\n"), "name": "a", "score": 0}),
             None, 422, "seed"),
            ("uses O and P", json.dumps({"link": link_of("farm"), "name": "a", "score": 0}),
             None, 422, "debug key"),
            ("uses G", json.dumps({"link": ROUNDS.link(ROUNDS.recording(
                ["1 down G", "2 up G"], DAY, 3000)), "name": "a", "score": 0}),
             None, 422, "debug key G"),
            ("never ends", json.dumps({"link": ROUNDS.link(
                f"seed {board_rounds.seed_of(DAY)}\nbest 0\n1 down Z\n2 up Z\n"),
                "name": "a", "score": 0}), None, 422, "no close"),
            ("longer than a round", json.dumps({"link": ROUNDS.link(ROUNDS.recording(
                ["1 down Z", "2 up Z"], DAY, 9000)), "name": "a", "score": 0}),
             None, 422, "longer than one round"),
            ("stops before the result", json.dumps({"link": ROUNDS.link(ROUNDS.recording(
                ["1 down Z", "2 up Z"], DAY, 1500)), "name": "a", "score": 0}),
             None, 422, "before the round's result"),
            ("keys after the result", json.dumps({"link": ROUNDS.link(ROUNDS.recording(
                ["1 down Z", "2 up Z", f"{walk_result + 3} down Z",
                 f"{walk_result + 4} up Z"], DAY, walk_result + 20)),
                "name": "a", "score": 0}), None, 422, "past the round's result"),
            ("two rounds", json.dumps({"link": ROUNDS.link(ROUNDS.recording(
                ["1 down Z", "2 up Z", "200 down Escape", "201 up Escape",
                 "205 down Z", "206 up Z"], DAY, 2950)), "name": "a", "score": 0}),
             None, 422, "more than one round"),
            ("claim too high", json.dumps({"link": whistle, "name": "a", "score": 999999}),
             None, 422, "scores 0, not 999,999"),
            ("changed key line", json.dumps({"link": ROUNDS.link(ROUNDS.recording(
                changed, DAY, walk_result + 5)), "name": "a", "score": walk_score}),
             None, 422, "not %s" % f"{walk_score:,}"),
        ]
        # What costs the checker and is no round: Exit on the title (which
        # once made the next check start the game again), a key the game
        # does not have, keys padding the link past what a round needs.
        padded = play_variant("play2", 0) + [
            f"{t} {'down' if t % 2 == 0 else 'up'} Z" for t in range(200, 2300)]
        padded.sort(key=lambda line: int(line.split()[0]))
        cases += [
            ("Exit on the title", json.dumps({"link": ROUNDS.link(ROUNDS.recording(
                ["1 down Down", "2 up Down", "3 down Down", "4 up Down", "5 down Z",
                 "6 up Z"], DAY, 12)), "name": "a", "score": 0}),
             None, 422, "Exit on the title"),
            ("a key the game does not have", json.dumps({"link": ROUNDS.link(
                ROUNDS.recording(play_variant("play2", 0) + ["2600 down 30"], DAY,
                                 base_round("play2")[1] + 5)), "name": "a", "score": 0}),
             None, 422, "a key the game does not have (scan code 30)"),
            ("2,100 changes besides the round's", json.dumps({"link": link_of(
                "play2", lines=padded), "name": "a", "score": base_round("play2")[2]}),
             None, 422, "key changes besides its round's (at most 1000)"),
        ]
        # Claims no round can score, refused before the link is read (past
        # 63 bits once killed the board).
        cases += [(f"score {score}", '{"link": "%s", "name": "a", "score": %s}' % (
            whistle, score), None, 422, "no round scores")
            for score in ("9223372036854775808", "-9223372036854775808",
                          "18446744073709551615", "-1", "2147483648")]
        # Names that show nothing are as empty as no name.
        cases += [(f"name {name!r}", json.dumps({"link": whistle, "name": name, "score": 0}),
                   None, 422, "empty")
                  for name in ("\u200b", "\u3164", "\u2800", "\U000e0041\U000e0042",
                               "\ufeff", "\u0301\u0302\u0303", "\u200b\u2028",
                               "\u2028\u200d")]
        for what, body, kind, status, reason in cases:
            with self.subTest(what):
                got, response, data = self.board.request(
                    "POST", "/api/rounds", body,
                    {"Content-Type": kind or "application/json"})
                self.assertEqual(got, status, data)
                self.assertIsInstance(data, dict, data)
                self.assertEqual(list(data), ["error"])
                self.assertIn(reason, data["error"])
        # None of them reached the board.
        _, _, board = self.board.request("GET", f"/api/board?day={DAY}&limit=100")
        self.assertNotIn("a", [e["name"] for e in board["entries"]])

    def test_200_submissions_from_20_clients(self):
        links = distinct_plays(180)
        # 180 recordings, 20 of them sent twice: each is acknowledged once
        # and found again once.
        work = [(i, name, link) for i, (name, link) in enumerate(links)]
        work += work[::9]
        self.assertEqual(len(work), 200)
        random.Random(7).shuffle(work)
        answers = {}
        lock = threading.Lock()

        def send(item):
            i, name, link = item
            status, _, data = self.board.submit(link, f"c{i % 20}", base_round(name)[2])
            with lock:
                answers.setdefault(i, []).append((status, data))

        with concurrent.futures.ThreadPoolExecutor(20) as pool:
            list(pool.map(send, work))
        ids = set()
        for i, pair in answers.items():
            statuses = sorted(status for status, _ in pair)
            self.assertEqual(statuses, [200, 201] if i % 9 == 0 else [201], pair)
            self.assertEqual(len({data["id"] for _, data in pair}), 1, pair)
            ids.add(pair[0][1]["id"])
        self.assertEqual(len(ids), 180)
        # The board holds each once, ranked by score, then the earlier entry.
        seen = []
        for entry_id in ids:
            status, _, entry = self.board.request("GET", f"/api/rounds/{entry_id}")
            self.assertEqual(status, 200)
            seen.append(entry)
        _, _, board = self.board.request("GET", f"/api/board?day={DAY}&limit=100")
        everyone = board["of"]
        ranks = sorted(e["rank"] for e in seen)
        self.assertEqual(len(set(ranks)), 180)
        self.assertLessEqual(max(ranks), everyone)
        order = sorted(seen, key=lambda e: (-e["score"], e["id"]))
        self.assertEqual([e["rank"] for e in order], ranks)
        listed = [e["id"] for e in board["entries"]]
        self.assertEqual(len(listed), len(set(listed)))
        self.assertEqual([e["rank"] for e in board["entries"]],
                         list(range(1, len(listed) + 1)))

    def remove(self, entry_id):
        return subprocess.run([str(BUILD / "seahaul-board"), "remove", str(entry_id),
                               "--db", self.where], capture_output=True, text=True)

    def test_one_play_is_one_entry(self):
        lines, result, score, _ = base_round("play1")
        status, _, first = self.board.submit(link_of("play1", extra_ticks=3), "first", score)
        self.assertEqual(status, 201, first)
        later = [f"{int(line.split()[0]) + 30} {line.split(None, 1)[1]}" for line in lines]
        unread = sorted(lines + ["600 down Z", "601 up Z", "900 down Up", "901 up Up",
                                 "1500 down Down", "1502 up Down"],
                        key=lambda line: int(line.split()[0]))
        # The same play however else the recording differs: one entry, the
        # first's, under its name.
        same_play = [
            ("another best", link_of("play1", extra_ticks=3, best=4000)),
            ("another close", link_of("play1", extra_ticks=40)),
            ("keys the round does not read", link_of("play1", extra_ticks=3, lines=unread)),
            ("longer on the title first", link_of("play1", extra_ticks=33,
                                                  lines=["3 down Up", "4 up Up"] + later)),
        ]
        for what, link in same_play:
            with self.subTest(what):
                status, _, data = self.board.submit(link, "second", score)
                self.assertEqual(status, 200, data)
                self.assertEqual((data["id"], data["name"], data["stored"]),
                                 (first["id"], "first", False))
        status, _, data = self.board.submit(same_play[0][1], "second", score + 100)
        self.assertEqual(status, 422, data)
        self.assertIn(f"scores {score:,}, not", data["error"])
        _, _, board = self.board.request("GET", f"/api/board?day={DAY}")
        self.assertEqual(board["of"], 1)
        # Taken off, the play stays off, however it is sent again; taking
        # it off again says it was.
        done = self.remove(first["id"])
        self.assertEqual(done.returncode, 0, done.stderr)
        for link in [link_of("play1", extra_ticks=3), same_play[0][1], same_play[2][1]]:
            status, _, data = self.board.submit(link, "third", score)
            self.assertEqual(status, 422, data)
            self.assertIn("taken off the board", data["error"])
        again = self.remove(first["id"])
        self.assertEqual((again.returncode, again.stdout.strip()),
                         (0, f"entry {first['id']} was already off the board"))
        self.assertEqual(self.remove(999999).returncode, 1)

    # A board as schema 3 left it (the released steps 1 to 3 of each engine),
    # for the step that came after to be applied to.
    SCHEMA_3 = {"sqlite": """
        CREATE TABLE schema_migrations (version INTEGER PRIMARY KEY,
                                        applied_ms INTEGER NOT NULL);
        CREATE TABLE entries (id INTEGER PRIMARY KEY AUTOINCREMENT,
          day TEXT NOT NULL, name TEXT NOT NULL, score INTEGER NOT NULL,
          biggest_haul INTEGER NOT NULL, recording BLOB NOT NULL,
          recording_hash TEXT NOT NULL UNIQUE, received_ms INTEGER NOT NULL,
          removed INTEGER NOT NULL DEFAULT 0);
        CREATE INDEX entries_board ON entries (day, removed, score DESC, id);
        CREATE TABLE day_counts (day TEXT PRIMARY KEY, entries INTEGER NOT NULL);
        CREATE TRIGGER entries_counted AFTER INSERT ON entries WHEN NEW.removed = 0
          BEGIN INSERT INTO day_counts VALUES (NEW.day, 1)
          ON CONFLICT (day) DO UPDATE SET entries = entries + 1; END;
        CREATE TRIGGER entries_recounted AFTER UPDATE OF removed ON entries
          WHEN OLD.removed <> NEW.removed BEGIN
          INSERT INTO day_counts VALUES (NEW.day, 0) ON CONFLICT (day) DO NOTHING;
          UPDATE day_counts SET entries = entries +
          CASE WHEN NEW.removed = 0 THEN 1 ELSE -1 END WHERE day = NEW.day; END;
        INSERT INTO schema_migrations VALUES (1, 0), (2, 0), (3, 0);
        """, "postgres": """
        CREATE TABLE schema_migrations (version INTEGER PRIMARY KEY,
                                        applied_ms BIGINT NOT NULL);
        CREATE TABLE entries (id BIGINT GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
          day TEXT NOT NULL, name TEXT NOT NULL, score INTEGER NOT NULL,
          biggest_haul INTEGER NOT NULL, recording BYTEA NOT NULL,
          recording_hash TEXT NOT NULL UNIQUE, received_ms BIGINT NOT NULL,
          removed BOOLEAN NOT NULL DEFAULT FALSE);
        CREATE INDEX entries_board ON entries (day, removed, score DESC, id);
        CREATE TABLE day_counts (day TEXT PRIMARY KEY, entries BIGINT NOT NULL);
        CREATE FUNCTION count_entries() RETURNS trigger LANGUAGE plpgsql AS $$
        BEGIN
        IF TG_OP = 'INSERT' THEN
          IF NOT NEW.removed THEN
            INSERT INTO day_counts VALUES (NEW.day, 1) ON CONFLICT (day)
            DO UPDATE SET entries = day_counts.entries + 1;
          END IF;
        ELSIF OLD.removed <> NEW.removed THEN
          INSERT INTO day_counts VALUES (NEW.day, 0) ON CONFLICT (day) DO NOTHING;
          UPDATE day_counts SET entries = entries +
          CASE WHEN NEW.removed THEN -1 ELSE 1 END WHERE day = NEW.day;
        END IF;
        RETURN NULL;
        END $$;
        CREATE TRIGGER entries_counted AFTER INSERT OR UPDATE OF removed
          ON entries FOR EACH ROW EXECUTE FUNCTION count_entries();
        INSERT INTO schema_migrations VALUES (1, 0), (2, 0), (3, 0);
        """}

    def test_a_board_of_the_last_schema_gets_ranks_from_counts_and_plays(self):
        # Scores on both sides of each count's edges (1,024 and 1,048,576
        # scores wide), ties, removed entries, another day; and rounds with
        # real recordings, two of them one play.
        rng = random.Random(3)
        edges = [0, 0, 0, 100, 100, 1023, 1024, 1025, 2047, 2048, (1 << 20) - 1,
                 1 << 20, (1 << 20) + 1, (3 << 20) + 7, (1 << 31) - 1, (1 << 31) - 1]
        scores = edges + [rng.randrange(1 << 31) for _ in range(30)] + \
            [rng.choice(edges) for _ in range(20)]
        rows = []
        for i, score in enumerate(scores):
            blob = rng.randbytes(40)
            rows.append((DAY if i % 7 else "2026-12-16", f"old{i}", score, 1, blob,
                         hashlib.sha256(blob).hexdigest(), i, i % 9 == 4))
        plays = distinct_plays(3)
        for i, (name, link) in enumerate(plays + [("whistle", link_of("whistle", 20))]):
            raw, packed = board_rounds.packed_of(link)
            rows.append((DAY, f"real{i}", base_round(name)[2], base_round(name)[3], raw,
                         hashlib.sha256(packed).hexdigest(), 1000 + i, False))
        self.board.stop()
        self.where = self.old_board(rows)
        self.board = Board(self.where)

        def check_ranks(why):
            listed = {}
            for entry_id, day, score, removed in self.sql(
                    "SELECT id, day, score, removed FROM entries"):
                if not removed and day == DAY:
                    listed[entry_id] = score
            for entry_id, score in listed.items():
                rank = 1 + sum(1 for i, s in listed.items()
                               if s > score or (s == score and i < entry_id))
                status, _, entry = self.board.request("GET", f"/api/rounds/{entry_id}")
                self.assertEqual((status, entry["rank"], entry["of"]),
                                 (200, rank, len(listed)), f"{why}: entry {entry_id}")

        check_ranks("migrated")
        for entry_id in (3, 13, 45):
            self.assertEqual(self.remove(entry_id).returncode, 0)
        for name, link in distinct_plays(12)[8:]:
            self.assertEqual(self.board.submit(link, "new", base_round(name)[2])[0], 201)
        check_ranks("after removals and new entries")
        # The rank is read from the counts: counted from the day's entries,
        # a wrong count would not show.
        lowest = min((e for e in self.sql("SELECT id, score FROM entries WHERE "
                                          f"day = '{DAY}' AND id > 60")),
                     key=lambda e: e[1])
        before = self.board.request("GET", f"/api/rounds/{lowest[0]}")[2]["rank"]
        self.sql(f"UPDATE score_counts SET entries = entries + 1000 WHERE day = '{DAY}' "
                 "AND level = 2 AND bucket = 2047")
        self.assertEqual(self.board.request("GET", f"/api/rounds/{lowest[0]}")[2]["rank"],
                         before + 1000)
        # The plays of the entries stored before are noted in the background:
        # another recording of one of them is that entry.
        deadline = time.monotonic() + 120
        while "noted the plays of 3 earlier entries" not in self.board.log_text():
            self.assertLess(time.monotonic(), deadline, self.board.log_text())
            time.sleep(0.05)
        real0 = [r[0] for r in self.sql(f"SELECT id FROM entries WHERE name = 'real0'")][0]
        status, _, data = self.board.submit(link_of(plays[0][0], 60, lines=play_variant(
            plays[0][0], 0)), "again", base_round(plays[0][0])[2])
        self.assertEqual((status, data["id"]), (200, real0), data)

    def test_reads_and_health(self):
        status, response, data = self.board.request("GET", "/health")
        self.assertEqual((status, data["ok"]), (200, True))
        self.assertEqual(response.getheader("X-Content-Type-Options"), "nosniff")
        for path, status in [("/api/board?day=2026-13-01", 400),
                             ("/api/board?limit=0", 400),
                             ("/api/board?limit=1000", 400),
                             ("/api/rounds/999999", 404),
                             ("/api/nothing", 404)]:
            with self.subTest(path):
                got, _, data = self.board.request("GET", path)
                self.assertEqual(got, status, data)
                self.assertIn("error", data)
        status, _, data = self.board.request("GET", "/api/board")
        self.assertEqual((status, data["day"], data["yesterday"]),
                         (200, DAY, "2026-12-16"))


class Sqlite(BoardCalls, unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="board-sqlite-")
        self.db = self.where = os.path.join(self.folder, "board.sqlite")
        self.board = Board(self.db)

    def tearDown(self):
        self.board.stop()
        shutil.rmtree(self.folder)

    def sql(self, statement):
        with sqlite3.connect(self.where) as db:
            return db.execute(statement).fetchall()

    def old_board(self, rows):
        path = os.path.join(self.folder, "old.sqlite")
        with sqlite3.connect(path) as db:
            db.executescript(self.SCHEMA_3["sqlite"])
            db.executemany("INSERT INTO entries (day, name, score, biggest_haul, "
                           "recording, recording_hash, received_ms, removed) VALUES "
                           "(?, ?, ?, ?, ?, ?, ?, ?)", rows)
        return path

    def test_a_board_that_cannot_write_says_so(self):
        # A disk that fills: the server may not write a file past a size its
        # board reaches after a few entries (as root, no file is read-only).
        self.board.stop()
        most = max(os.path.getsize(self.db), 32768) + 8192

        def small_disk():
            import resource
            signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
            resource.setrlimit(resource.RLIMIT_FSIZE, (most, most))

        self.board = Board(self.db, preexec=small_disk)
        statuses = []
        for name, link in distinct_plays(12):
            status, response, data = self.board.submit(link, "f", base_round(name)[2])
            statuses.append(status)
            if status != 201:
                break
        self.assertEqual(statuses[-1], 503, (statuses, data))
        self.assertIn("cannot store", data["error"])
        self.assertIsNotNone(response.getheader("Retry-After"))
        status, _, health = self.board.request("GET", "/health")
        self.assertEqual((status, health["ok"]), (503, False), health)
        self.assertIn("cannot store", health["error"])
        # Reads still answer.
        self.assertEqual(self.board.request("GET", "/api/board")[0], 200)

    def test_killed_while_20_clients_submit(self):
        links = distinct_plays(120)
        acknowledged = []
        lock = threading.Lock()
        enough = threading.Event()

        def send(item):
            name, link = item
            try:
                status, _, data = self.board.submit(link, "k", base_round(name)[2])
            except OSError:
                return
            if status == 201:
                with lock:
                    acknowledged.append(data["id"])
                    if len(acknowledged) >= 40:
                        enough.set()

        with concurrent.futures.ThreadPoolExecutor(20) as pool:
            futures = [pool.submit(send, item) for item in links]
            enough.wait(timeout=600)
            self.board.kill()
            for f in futures:
                f.result()
        self.assertGreaterEqual(len(acknowledged), 40)
        with sqlite3.connect(self.db) as db:
            self.assertEqual(db.execute("PRAGMA integrity_check").fetchone()[0], "ok")
            rows = db.execute("SELECT id, name, score, length(recording), "
                              "recording_hash FROM entries").fetchall()
        self.assertTrue(all(r[1] == "k" and r[3] > 0 and len(r[4]) == 64 for r in rows))
        self.board = Board(self.db)
        for entry_id in acknowledged:
            status, _, entry = self.board.request("GET", f"/api/rounds/{entry_id}")
            self.assertEqual(status, 200, entry_id)

    def test_remove_takes_an_entry_off(self):
        _, _, score, _ = base_round("play1")
        status, _, entry = self.board.submit(link_of("play1", extra_ticks=11), "r", score)
        self.assertEqual(status, 201)
        on_board = entry["of"]
        done = subprocess.run([str(BUILD / "seahaul-board"), "remove", str(entry["id"]),
                               "--db", self.db], capture_output=True, text=True)
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(self.board.request("GET", f"/api/rounds/{entry['id']}")[0], 404)
        _, _, board = self.board.request("GET", f"/api/board?day={DAY}")
        self.assertNotIn(entry["id"], [e["id"] for e in board["entries"]])
        self.assertEqual(board["of"], on_board - 1)
        again = subprocess.run([str(BUILD / "seahaul-board"), "remove", "999999",
                                "--db", self.db], capture_output=True, text=True)
        self.assertEqual(again.returncode, 1)


class Operating(unittest.TestCase):
    """What running a board takes: limits, origins, the page, the day's
    edges, reverify and submit."""

    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="board-op-")
        self.db = os.path.join(self.folder, "board.sqlite")
        self.boards = []

    def tearDown(self):
        for board in self.boards:
            board.stop()
        shutil.rmtree(self.folder)

    def start(self, extra=(), env=None):
        board = Board(self.db, extra, env)
        self.boards.append(board)
        return board

    def test_rate_limits_answer_429_with_retry_after(self):
        board = self.start(["--submits-per-minute", "2", "--reads-per-minute", "3"])
        statuses = [board.submit("x", "a", 0)[0] for _ in range(3)]
        self.assertEqual(statuses, [422, 422, 429])
        reads = [board.request("GET", "/api/board") for _ in range(4)]
        self.assertEqual([r[0] for r in reads], [200, 200, 200, 429])
        self.assertGreaterEqual(int(reads[3][1].getheader("Retry-After")), 1)
        # Behind a proxy, the address it adds is the client.
        proxied = self.start(["--proxy", "127.0.0.1", "--reads-per-minute", "1"])
        for address, status in [("10.0.0.1", 200), ("10.0.0.1", 429), ("10.0.0.2", 200)]:
            with self.subTest(address):
                got = proxied.request("GET", "/api/board", headers={
                    "X-Forwarded-For": f"1.2.3.4, {address}"})[0]
                self.assertEqual(got, status)

    def test_only_configured_origins_may_call_the_api(self):
        board = self.start(["--origin", "https://sea.example"])
        for origin, allowed in [("https://sea.example", True),
                                ("https://other.example", False)]:
            with self.subTest(origin):
                _, response, _ = board.request("GET", "/api/board",
                                               headers={"Origin": origin})
                self.assertEqual(response.getheader("Access-Control-Allow-Origin"),
                                 origin if allowed else None)
                status, response, _ = board.request(
                    "OPTIONS", "/api/rounds",
                    headers={"Origin": origin, "Access-Control-Request-Method": "POST"})
                self.assertEqual(status, 204 if allowed else 403)

    def test_the_page_is_served_compressed_under_its_policy(self):
        site = pathlib.Path(self.folder) / "site"
        site.mkdir()
        page = b"<!doctype html><title>seahaul</title>" + b"<p>sea</p>" * 500
        (site / "index.html").write_bytes(page)
        (site / "seahaul.wasm").write_bytes(b"\0asm" + bytes(1000))
        subprocess.run([str(REPO / "scripts/compress-site.sh"), str(site)], check=True)
        board = self.start(["--site", str(site)])
        for accept, encoding in [("gzip, deflate, br", "br"), ("gzip", "gzip"),
                                 ("br;q=0, gzip", "gzip"), ("", None)]:
            with self.subTest(accept=accept):
                status, response, body = board.request(
                    "GET", "/", headers={"Accept-Encoding": accept})
                self.assertEqual(status, 200)
                self.assertEqual(response.getheader("Content-Encoding"), encoding)
                if encoding == "gzip":
                    body = gzip.decompress(body)
                elif encoding == "br":
                    body = subprocess.run(["brotli", "-d", "-c"], input=body,
                                          capture_output=True, check=True).stdout
                self.assertEqual(body, page)
                self.assertEqual(response.getheader("Content-Type"), "text/html; charset=utf-8")
                self.assertIn("script-src 'self'", response.getheader("Content-Security-Policy"))
                self.assertNotIn("unsafe-inline", response.getheader(
                    "Content-Security-Policy").split("script-src")[1].split(";")[0])
                self.assertEqual(response.getheader("X-Content-Type-Options"), "nosniff")
        status, response, _ = board.request("GET", "/seahaul.wasm")
        self.assertEqual(response.getheader("Content-Type"), "application/wasm")
        etag = response.getheader("ETag")
        self.assertEqual(board.request("GET", "/seahaul.wasm",
                                       headers={"If-None-Match": etag})[0], 304)
        self.assertEqual(board.request("GET", "/../board.sqlite")[0], 404)

    def test_no_board_and_no_clock_are_said_at_once(self):
        # reverify and remove make nothing where there is no board, and say
        # so with a status of their own (3): not "nothing would change" (0)
        # nor "a score would change" (1).
        missing = os.path.join(self.folder, "nothing", "board.sqlite")
        os.makedirs(os.path.dirname(missing))
        text = os.path.join(self.folder, "notes.txt")
        pathlib.Path(text).write_text("not a board\n" * 100)
        empty = os.path.join(self.folder, "empty.sqlite")
        sqlite3.connect(empty).close()
        for what, where in [("a missing file", missing), ("a text file", text),
                            ("a database of no board", empty)]:
            for command in (["reverify", "--data", str(ROUNDS.work)], ["remove", "1"]):
                with self.subTest(what, command=command[0]):
                    done = subprocess.run([str(BUILD / "seahaul-board"), *command,
                                           "--db", where], capture_output=True, text=True)
                    self.assertEqual(done.returncode, 3, done.stdout + done.stderr)
                    self.assertRegex(done.stderr, "no board")
        self.assertFalse(os.path.exists(missing))
        self.assertEqual(pathlib.Path(text).read_text(), "not a board\n" * 100)
        # A stand-in for now that is no time stops the server before it
        # serves, rather than refuse every round with a 500.
        for variable, value in [("SEAHAUL_NOW", "2026-12-17 10:00"),
                                ("SEAHAUL_NOW", "2026-12-17T25:00"),
                                ("SEAHAUL_DATE", "2026-02-30"), ("SEAHAUL_DATE", "today")]:
            with self.subTest(variable, value=value):
                environment = dict(os.environ, **{variable: value})
                if variable == "SEAHAUL_DATE":
                    environment.pop("SEAHAUL_NOW", None)
                done = subprocess.run([str(BUILD / "seahaul-board"), "serve", "--db",
                                       self.db, "--port", str(free_port()), "--data",
                                       str(ROUNDS.work)], env=environment,
                                      capture_output=True, text=True, timeout=60)
                self.assertEqual(done.returncode, 2, done.stderr)
                self.assertIn(variable, done.stderr)
                self.assertNotIn("serving on", done.stderr)

    def test_yesterday_counts_for_the_first_hour(self):
        _, _, score, _ = base_round("play2")
        link = link_of("play2", extra_ticks=13)
        for now, status in [("2026-12-18T00:59", 201), ("2026-12-18T01:00", 422)]:
            with self.subTest(now):
                board = self.start(env={"SEAHAUL_NOW": now})
                self.assertEqual(board.submit(link, "n", score)[0], status)
                board.stop()

    def test_reverify_over_1000_entries(self):
        # The board made by the server, then filled with stored real
        # recordings directly: reverify plays each of them anyway.
        self.start().stop()
        rows = []
        for i, (name, link) in enumerate(many_links(1000)):
            raw, packed = board_rounds.packed_of(link)
            _, _, score, haul = base_round(name)
            rows.append((DAY, f"r{i}", score, haul, raw,
                         hashlib.sha256(packed).hexdigest(), i))
        with sqlite3.connect(self.db) as db:
            db.executemany("INSERT INTO entries (day, name, score, biggest_haul, "
                           "recording, recording_hash, received_ms) VALUES "
                           "(?, ?, ?, ?, ?, ?, ?)", rows)
        command = [str(BUILD / "seahaul-board"), "reverify", "--db", self.db,
                   "--data", str(ROUNDS.work)]
        done = subprocess.run(command, capture_output=True, text=True)
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        self.assertIn("1000 entries played again, 0 would change", done.stdout)
        # A score the rules would no longer give is named (on a board cut to
        # 20 entries, to play fewer rounds again).
        with sqlite3.connect(self.db) as db:
            db.execute("DELETE FROM entries WHERE id > 20")
            db.execute("UPDATE entries SET score = score + 100 WHERE id = 17")
        done = subprocess.run(command, capture_output=True, text=True)
        self.assertEqual(done.returncode, 1)
        self.assertIn("entry 17 of 2026-12-17: scores", done.stdout)
        self.assertIn("1 would change", done.stdout)

    def test_submit_sends_a_recording_file(self):
        board = self.start()
        lines, result, score, _ = base_round("walk")
        path = pathlib.Path(self.folder) / "round.replay"
        path.write_text(ROUNDS.recording(lines, DAY, result + 40))
        done = subprocess.run([str(BUILD / "seahaul-board"), "submit", str(path),
                               "--to", f"http://127.0.0.1:{board.port}/",
                               "--name", "desk", "--data", str(ROUNDS.work)],
                              capture_output=True, text=True)
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        self.assertTrue(done.stdout.startswith("201 "), done.stdout)
        self.assertEqual(json.loads(done.stdout[4:])["score"], score)

    def test_a_retry_of_the_days_sea_replays_alone(self):
        # Two rounds in one game of the day's sea: the second, cut from the
        # title before it and played from a fresh start, scores as it did.
        lines, result, _, _ = base_round("play1")
        second_start = result + 10
        second = [f"{int(l.split()[0]) + second_start} {' '.join(l.split()[1:])}"
                  for l in board_rounds.random_play(random.Random(11))]
        both = ([l for l in lines if int(l.split()[0]) < result + 2] +
                [f"{result + 3} down Z", f"{result + 4} up Z"] + second)
        played = ROUNDS.play(both, DAY, most_ticks=2 * result + 40)
        self.assertIsNotNone(played)
        # The first result screen; the second comes later in the same game.
        script = (f"seed {board_rounds.seed_of(DAY)}\nbest 0\n" + "\n".join(both) + "\n")
        out = subprocess.run([str(BUILD / "seahaul-sim"), "--ticks",
                              str(second_start + result + 20), "-"], input=script,
                             capture_output=True, text=True, cwd=ROUNDS.work,
                             check=True).stdout
        results = []
        previous = None
        for line in out.splitlines():
            t = json.loads(line)
            if t["scene"] == 2 and previous == 4:
                results.append(t["score"])
            previous = t["scene"]
        self.assertEqual(len(results), 2)
        alone = board_rounds.random_play(random.Random(11))
        self.assertEqual(ROUNDS.play(alone, DAY)[1], results[1])


def exchange(port, raw, host="127.0.0.1", timeout=10):
    """Sends `raw` on one connection and reads every answer until the server
    closes (the last request asks it to): [(status, headers, body)]."""
    with socket.create_connection((host, port), timeout=timeout) as s:
        try:
            s.sendall(raw)
        except (BrokenPipeError, ConnectionResetError):
            pass  # refused before it was all sent: the answer says why
        data = b""
        try:
            while chunk := s.recv(65536):
                data += chunk
        except ConnectionResetError:
            pass
    answers = []
    while data:
        head, _, rest = data.partition(b"\r\n\r\n")
        lines = head.decode("latin-1").split("\r\n")
        headers = {}
        for line in lines[1:]:
            name, _, value = line.partition(":")
            headers.setdefault(name.strip().lower(), value.strip())
        length = int(headers.get("content-length", "0"))
        status = int(lines[0].split()[1])
        if status != 100:
            answers.append((status, headers, rest[:length]))
        data = rest[length:] if status != 100 else rest
    return answers


def request_bytes(method, path, headers=(), body=b"", close=True):
    head = f"{method} {path} HTTP/1.1\r\nHost: board\r\n"
    head += "".join(f"{name}: {value}\r\n" for name, value in headers)
    head += "Connection: close\r\n" if close else ""
    return head.encode() + b"\r\n" + body


def chunked(body, size):
    return b"".join(b"%x\r\n%s\r\n" % (len(body[i:i + size]), body[i:i + size])
                    for i in range(0, len(body), size)) + b"0\r\n\r\n"


class Hostile(unittest.TestCase):
    """What a hostile client sends, against one board with a page: each row
    a request the board once answered wrongly, or paid too much for."""

    @classmethod
    def setUpClass(cls):
        cls.folder = pathlib.Path(tempfile.mkdtemp(prefix="board-hostile-"))
        cls.addClassCleanup(shutil.rmtree, cls.folder)
        site = cls.folder / "site"
        site.mkdir()
        cls.page = b"<!doctype html><title>seahaul</title>" + b"<p>sea</p>" * 500
        (site / "index.html").write_bytes(cls.page)
        subprocess.run([str(REPO / "scripts/compress-site.sh"), str(site)], check=True)
        cls.gz = (site / "index.html.gz").read_bytes()
        cls.br = (site / "index.html.br").read_bytes()
        # A file beside the site, a link to it from inside (which the board
        # once served as /../secret.txt), and a link that stays inside.
        (cls.folder / "secret.txt").write_bytes(b"not for the page")
        (site / "leak.txt").symlink_to("../secret.txt")
        (site / "alias.html").symlink_to("index.html")
        # What a checkout or a careless unpacking leaves beside the pages.
        (site / ".env").write_bytes(b"PGPASSWORD=not for the page")
        (site / ".git").mkdir()
        (site / ".git" / "config").write_bytes(b"[remote]")
        cls.board = Board(str(cls.folder / "board.sqlite"), ["--site", str(site)])
        cls.addClassCleanup(cls.stop_board)

    @classmethod
    def stop_board(cls):
        # After all of it, a clean end: under the sanitizers a leak or a fault
        # found at exit would change the status.
        cls.board.process.terminate()
        status = cls.board.process.wait(timeout=60)
        log = cls.board.log_text()
        cls.board.forget_log()
        if status != 128 + signal.SIGTERM:
            raise AssertionError(f"the board ended with {status}:\n{log[-4000:]}")

    def get(self, path, *headers):
        return exchange(self.board.port, request_bytes("GET", path, headers))

    def test_hostile_requests_get_one_bounded_answer(self):
        page, gz, br, n = self.page, self.gz, self.br, len(self.page)
        etag = self.get("/")[0][1]["etag"]
        link = json.dumps({"link": "x", "name": "a", "score": 0}).encode()
        zeros = bytes(1 << 20)
        post = lambda headers, body: request_bytes(  # noqa: E731
            "POST", "/api/rounds", [("Content-Type", "application/json"), *headers], body)
        brotli = subprocess.run(["brotli", "-c"], input=zeros, capture_output=True,
                                check=True).stdout
        pad = [(f"X-Pad-{i}", "a" * 24) for i in range(2000)]

        def whole(encoding, body):
            return lambda a: (a[0][1].get("content-encoding"), a[0][2]) == (encoding, body)

        def part(body, content_range):
            return lambda a: (a[0][2], a[0][1]["content-range"]) == (body, content_range)

        def secretless(a):
            return b"not for the page" not in a[0][2]

        huge_number = b'{"link":"x","name":"a","score":1' + b"0" * 500 + b'}'
        cases = [
            # (what, request bytes, statuses in order, check of the answers)
            # Ranges: cut to the copy sent, or 416; If-Range of another tag.
            ("range past the end", request_bytes("GET", "/", [("Range", "bytes=0-4000000")]),
             [206], part(page, f"bytes 0-{n - 1}/{n}")),
            ("range from past the end", request_bytes("GET", "/", [("Range", "bytes=999999-")]),
             [416], lambda a: a[0][1]["content-range"] == f"bytes */{n}"),
            ("past the end of the gzip copy", request_bytes("GET", "/", [
                ("Accept-Encoding", "gzip"), ("Range", "bytes=10-4000000")]),
             [206], part(gz[10:], f"bytes 10-{len(gz) - 1}/{len(gz)}")),
            ("from the end of the brotli copy", request_bytes("GET", "/", [
                ("Accept-Encoding", "br"), ("Range", f"bytes={len(br)}-")]),
             [416], lambda a: a[0][1]["content-range"] == f"bytes */{len(br)}"),
            ("If-Range of another tag", request_bytes("GET", "/", [
                ("Range", "bytes=0-9"), ("If-Range", '"other"')]), [200], whole(None, page)),
            ("If-Range of its tag, past the end", request_bytes("GET", "/", [
                ("Range", "bytes=5-4000000"), ("If-Range", etag)]),
             [206], part(page[5:], f"bytes 5-{n - 1}/{n}")),
            ("two ranges", request_bytes("GET", "/", [("Range", "bytes=0-1,5-6")]),
             [200], whole(None, page)),
            # Bodies: never inflated, counted as they come; heads capped.
            ("brotli body", post([("Content-Encoding", "br"),
                                  ("Content-Length", len(brotli))], brotli), [415], None),
            ("gzip body", post([("Content-Encoding", "gzip"),
                                ("Content-Length", len(gzip.compress(zeros)))],
                               gzip.compress(zeros)), [415], None),
            ("256 KiB chunked", post([("Transfer-Encoding", "chunked")],
                                     chunked(b"A" * (256 << 10), 1024)), [413], None),
            ("a 5 KB trailer", post([("Transfer-Encoding", "chunked")],
                                    chunked(link, 7)[:-2] + b"X-Pad: " + b"a" * 5000 +
                                    b"\r\n\r\n"), [400], None),
            ("a chunk extension that is not NAME=VALUE", post(
                [("Transfer-Encoding", "chunked")],
                b"%x;a b\r\n%s\r\n0\r\n\r\n" % (len(link), link)), [400], None),
            ("a Content-Length listed twice", post(
                [("Content-Length", f"{len(link)}, {len(link)}")], link), [422], None),
            ("Connection that is not a list", request_bytes(
                "GET", "/health", [("Connection", "close now")]), [400], None),
            ("a header folded onto a second line", request_bytes("GET", "/", [
                ("Accept-Encoding", "br;q=0,\r\n gzip")]), [200], whole("gzip", gz)),
            ("2,000 header lines", request_bytes("GET", "/health", pad), [431], None),
            ("120 header lines", request_bytes("GET", "/health", pad[:120]), [431], None),
            ("a 9 KB header", request_bytes("GET", "/health", [("X-Pad", "a" * 9000)]),
             [431], None),
            # The page's files: nothing outside the site, however spelled.
            ("up from the root", request_bytes("GET", "/../secret.txt"), [404], secretless),
            ("up, escaped", request_bytes("GET", "/%2e%2e/secret.txt"), [404], secretless),
            ("a hidden file", request_bytes("GET", "/.env"), [404], None),
            ("a file in a hidden folder", request_bytes("GET", "/.git/config"), [404], None),
            ("a link inside the site", request_bytes("GET", "/alias.html"), [200],
             whole(None, page)),
            ("If-None-Match weak", request_bytes("GET", "/", [("If-None-Match", "W/" + etag)]),
             [304], None),
            ("If-None-Match list", request_bytes("GET", "/", [
                ("If-None-Match", f'"a", {etag}, "b"')]), [304], None),
            ("If-None-Match *", request_bytes("GET", "/", [("If-None-Match", "*")]), [304], None),
            ("If-None-Match of the plain copy, for brotli", request_bytes("GET", "/", [
                ("Accept-Encoding", "br"), ("If-None-Match", etag)]), [200], whole("br", br)),
            ("Q=0 in capitals", request_bytes("GET", "/", [("Accept-Encoding", "br;Q=0, gzip")]),
             [200], whole("gzip", gz)),
            ("coding in capitals", request_bytes("GET", "/", [("Accept-Encoding", "GZIP")]),
             [200], whole("gzip", gz)),
            ("an API path beside the page", request_bytes("GET", "/api/nothing"), [404],
             lambda a: json.loads(a[0][2]) == {"error": "there is nothing here"}),
            # Smaller: pipelining, the type's case.
            ("three requests at once, one chunked", request_bytes("GET", "/health", close=False) +
             request_bytes("POST", "/api/rounds", [("Content-Type", "application/json"),
                                                   ("Transfer-Encoding", "chunked")],
                           chunked(link, 7), close=False) +
             request_bytes("GET", "/api/x"),
             [200, 422, 404], lambda a: "link" in json.loads(a[1][2])["error"]),
            ("Application/JSON", request_bytes("POST", "/api/rounds", [
                ("Content-Type", "Application/JSON"), ("Content-Length", len(link))], link),
             [422], None),
            # A number no double holds was a 500 that wrote its digits to the log.
            ("a number past a double", request_bytes("POST", "/api/rounds", [
                ("Content-Type", "application/json"), ("Content-Length", len(huge_number))],
                huge_number),
             [400], lambda a: "0000" not in a[0][2].decode()),
        ]
        for what, raw, statuses, check in cases:
            with self.subTest(what):
                answers = exchange(self.board.port, raw)
                self.assertEqual([a[0] for a in answers], statuses,
                                 answers[0][1] if answers else None)
                if check:
                    self.assertTrue(check(answers), answers[0][1])
        # Each coding its own tag, and the board still up after all of it.
        tags = {self.get("/", ("Accept-Encoding", coding))[0][1]["etag"]
                for coding in ("", "gzip", "br")}
        self.assertEqual(len(tags), 3)
        self.assertEqual(self.get("/health")[0][0], 200)

    def test_slow_and_idle_clients_leave_room(self):
        # 100 clients sending a byte at a time, 100 that sent a request and
        # keep the connection; the bound is a margin (the figure is in
        # bench/board_bench.py).
        held = []
        try:
            for i in range(200):
                s = socket.create_connection(("127.0.0.1", self.board.port))
                s.sendall(b"GET /health HTTP/1.1\r\nHo" if i % 2 else
                          request_bytes("GET", "/health", close=False))
                held.append(s)
            for s in held[1::2]:
                s.sendall(b"s")
            for path in ["/health", "/api/board", "/"]:
                with self.subTest(path):
                    start = time.monotonic()
                    c = http.client.HTTPConnection("127.0.0.1", self.board.port, timeout=5)
                    c.request("GET", path)
                    self.assertEqual(c.getresponse().status, 200)
                    c.close()
                    self.assertLess(time.monotonic() - start, 2.0)
        finally:
            for s in held:
                s.close()

    def test_x_forwarded_for_is_believed_only_from_a_named_proxy(self):
        # One read a minute per client; 127.0.0.2 and 127.0.0.3 are the
        # proxies (the latter named as IPv4 in IPv6), 127.0.0.1 is not.
        board = Board(str(self.folder / "proxy.sqlite"), [
            "--proxy", "127.0.0.2", "--proxy", "::ffff:127.0.0.3", "--reads-per-minute", "1"])
        requests = [
            # (connecting from, the X-Forwarded-For lines, status)
            ("127.0.0.1", ["10.0.0.1"], 200),
            ("127.0.0.1", ["10.0.0.2"], 429),  # not a proxy: its own bucket
            ("127.0.0.2", ["1.2.3.4, 10.0.0.1"], 200),
            ("127.0.0.2", ["9.9.9.9, 10.0.0.1"], 429),  # before the last is made up
            ("127.0.0.2", ["10.0.0.1, 10.0.0.2"], 200),
            ("127.0.0.2", ["10.0.0.9", "10.0.0.3"], 200),  # the last line's
            ("127.0.0.2", ["10.0.0.3", "10.0.0.2"], 429),
            ("127.0.0.2", ["not an address"], 200),  # the proxy's own
            ("127.0.0.2", [], 429),
            ("127.0.0.3", ["10.0.0.4"], 200),
        ]
        try:
            for source, lines, status in requests:
                with self.subTest(source=source, lines=lines):
                    with socket.create_connection(("127.0.0.1", board.port), timeout=10,
                                                  source_address=(source, 0)) as s:
                        s.sendall(request_bytes("GET", "/api/board", [
                            ("X-Forwarded-For", line) for line in lines]))
                        answer = s.makefile("rb").readline()
                    self.assertEqual(int(answer.split()[1]), status)
        finally:
            board.stop()
        # The flag that believed every client is refused, not ignored.
        done = subprocess.run([str(BUILD / "seahaul-board"), "serve", "--db",
                               str(self.folder / "proxy.sqlite"), "--behind-proxy"],
                              capture_output=True, text=True, timeout=60)
        self.assertEqual(done.returncode, 2)
        self.assertIn("--proxy ADDR", done.stderr)

    def test_a_port_in_use_and_the_signals_that_end_it(self):
        command = [str(BUILD / "seahaul-board"), "serve", "--db",
                   str(self.folder / "second.sqlite"), "--data", str(ROUNDS.work),
                   "--port"]
        with socket.socket() as other:
            # A listener that would share its port, as the board once did.
            other.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEPORT, 1)
            other.bind(("127.0.0.1", 0))
            other.listen()
            for what, port in [("a board", self.board.port),
                               ("a socket with SO_REUSEPORT", other.getsockname()[1])]:
                with self.subTest(what):
                    try:
                        done = subprocess.run(command + [str(port)], capture_output=True,
                                              text=True, timeout=20)
                    except subprocess.TimeoutExpired:
                        self.fail("a second server started on the port")
                    self.assertEqual(done.returncode, 1)
                    self.assertIn("in use", done.stderr)
        self.assertEqual(self.get("/health")[0][0], 200)
        try:
            with socket.socket(socket.AF_INET6) as probe:
                probe.bind(("::1", 0))
            ipv6 = True
        except OSError:
            ipv6 = False  # no IPv6 loopback here: the start line of IPv4 only
        for sig, status, bind in [(signal.SIGINT, 130, "::1" if ipv6 else "127.0.0.1"),
                                  (signal.SIGTERM, 143, "127.0.0.1")]:
            with self.subTest(sig.name):
                board = Board(str(self.folder / "signals.sqlite"), ["--bind", bind])
                try:
                    url = f"http://[::1]:{board.port}/" if bind == "::1" else \
                        f"http://127.0.0.1:{board.port}/"
                    self.assertIn(f"serving on {url}\n", board.log_text())
                    self.assertEqual(exchange(board.port, request_bytes("GET", "/health"),
                                              host=bind)[0][0], 200)
                    board.process.send_signal(sig)
                    self.assertEqual(board.process.wait(timeout=30), status)
                    self.assertIn(f"stopped by {sig.name}", board.log_text())
                finally:
                    board.stop()


class Postgres(BoardCalls, unittest.TestCase):
    """The same calls with PostgreSQL, and the database going away."""

    server = None

    @classmethod
    def setUpClass(cls):
        cls.server = PostgresServer()
        cls.addClassCleanup(cls.server.stop)
        cls.server.start()

    def setUp(self):
        self.url = self.where = self.server.fresh_database()
        self.board = Board(self.url)

    def tearDown(self):
        self.board.stop()

    def sql(self, statement):
        out = self.server.psql(self.where, statement)
        return [tuple(int(v) if v.lstrip("-").isdigit() else
                      {"t": True, "f": False}.get(v, v) for v in line.split("|"))
                for line in out.splitlines() if line]

    def old_board(self, rows):
        url = self.server.fresh_database()
        values = ",".join(
            "('%s', '%s', %d, %d, '\\x%s', '%s', %d, %s)" % (
                day, name, score, haul, blob.hex(), digest, received,
                "TRUE" if removed else "FALSE")
            for day, name, score, haul, blob, digest, received, removed in rows)
        self.server.psql(url, self.SCHEMA_3["postgres"] + "INSERT INTO entries (day, "
                         "name, score, biggest_haul, recording, recording_hash, "
                         "received_ms, removed) VALUES " + values + ";")
        return url

    def test_a_database_that_stops_answering_is_503_within_2_s(self):
        self.assertEqual(self.board.request("GET", "/health")[0], 200)
        stopped = self.server.processes()
        for pid in stopped:
            os.kill(pid, signal.SIGSTOP)
        try:
            # A kept connection, then a new one to a server that never
            # answers its start.
            for what in ("kept connection", "new connection"):
                with self.subTest(what):
                    began = time.monotonic()
                    status, response, data = self.board.request("GET", "/health", timeout=20)
                    self.assertEqual(status, 503, data)
                    self.assertIsNotNone(response.getheader("Retry-After"))
                    # 1.5 s of patience; the margin is the machine's.
                    self.assertLess(time.monotonic() - began, 5)
            _, _, score, _ = base_round("play0")
            status, _, data = self.board.submit(link_of("play0", extra_ticks=17), "h", score,
                                                timeout=20)
            self.assertEqual(status, 503, data)
        finally:
            for pid in stopped:
                os.kill(pid, signal.SIGCONT)
        self.assertEqual(self.board.request("GET", "/health")[0], 200)

    def test_a_restarted_database_costs_no_request(self):
        # Connections kept from before the restart are stale: the first use
        # of each fails, and is tried once more on a new connection.
        with concurrent.futures.ThreadPoolExecutor(8) as pool:
            list(pool.map(lambda _: self.board.request("GET", "/api/board"), range(32)))
        self.server.pg_ctl("restart", "-m", "fast", "-w", "-l", str(self.server.folder / "log"))
        for i in range(20):
            with self.subTest(i):
                status, _, data = self.board.request("GET", "/health")
                self.assertEqual(status, 200, data)

    def test_the_database_down_then_back(self):
        _, _, score, _ = base_round("play0")
        self.server.pg_ctl("stop", "-m", "fast")
        try:
            status, response, data = self.board.submit(link_of("play0", extra_ticks=21), "d", score)
            self.assertEqual(status, 503, data)
            self.assertIsNotNone(response.getheader("Retry-After"))
            self.assertIsNone(self.board.process.poll())
        finally:
            self.server.pg_ctl("start", "-w", "-l", str(self.server.folder / "log"))
        status, _, data = self.board.submit(link_of("play0", extra_ticks=21), "d", score)
        self.assertEqual(status, 201, data)


class PostgresServer:
    """Debian's PostgreSQL 15 in a temporary folder on 127.0.0.1."""

    BIN = pathlib.Path("/usr/lib/postgresql/15/bin")

    def __init__(self):
        self.folder = pathlib.Path(tempfile.mkdtemp(prefix="board-pg-"))
        self.port = free_port()
        self.started = False
        self.databases = 0
        # PostgreSQL will not run as root; CI runs as root.
        self.prefix = []
        if os.geteuid() == 0:
            shutil.chown(self.folder, "nobody", "nogroup")
            self.prefix = ["setpriv", "--reuid=nobody", "--regid=nogroup",
                           "--clear-groups"]

    def run(self, *command):
        subprocess.run([*self.prefix, *command], check=True, cwd=self.folder,
                       stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)

    def pg_ctl(self, *args):
        self.run(str(self.BIN / "pg_ctl"), "-D", str(self.folder / "data"), *args)

    def psql(self, url, sql):
        """What psql prints for `sql` on the database at `url`: rows as
        unaligned lines, fields split by |."""
        return subprocess.run([*self.prefix, str(self.BIN / "psql"), "-X", "-q", "-A", "-t",
                               "-v", "ON_ERROR_STOP=1", "-d", url], input=sql,
                              capture_output=True, text=True, check=True,
                              cwd=self.folder).stdout

    def processes(self):
        """The server's processes: the postmaster and every child of it."""
        postmaster = int((self.folder / "data/postmaster.pid").read_text().split()[0])
        children = []
        for stat in pathlib.Path("/proc").glob("[0-9]*/stat"):
            try:
                fields = stat.read_text().rsplit(")", 1)[1].split()
            except OSError:
                continue
            if int(fields[1]) == postmaster:
                children.append(int(stat.parent.name))
        return [postmaster, *children]

    def start(self):
        self.run(str(self.BIN / "initdb"), "-D", str(self.folder / "data"),
                 "-U", "board", "--auth=trust", "--no-sync", "-E", "UTF8")
        with open(self.folder / "data/postgresql.conf", "a") as conf:
            conf.write(f"listen_addresses = '127.0.0.1'\nport = {self.port}\n"
                       f"unix_socket_directories = '{self.folder}'\n"
                       "fsync = off\n")
        self.started = True
        self.pg_ctl("start", "-w", "-l", str(self.folder / "log"))

    def fresh_database(self):
        self.databases += 1
        name = f"board{self.databases}"
        self.run(str(self.BIN / "psql"),
                 "-h", "127.0.0.1", "-p", str(self.port), "-U", "board",
                 "-d", "postgres", "-c", f"CREATE DATABASE {name}")
        return f"postgresql://board@127.0.0.1:{self.port}/{name}"

    def stop(self):
        if self.started:
            subprocess.run([*self.prefix, str(self.BIN / "pg_ctl"), "-D",
                            str(self.folder / "data"), "stop", "-m", "immediate"],
                           cwd=self.folder, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL)
        shutil.rmtree(self.folder, ignore_errors=True)


def main():
    global REPO, BUILD
    parser = argparse.ArgumentParser()
    parser.add_argument("--repo", required=True)
    parser.add_argument("--build", required=True)
    parser.add_argument("groups", nargs="*")
    args = parser.parse_args()
    REPO = pathlib.Path(args.repo).resolve()
    BUILD = pathlib.Path(args.build).resolve()
    work = tempfile.mkdtemp(prefix="board-rounds-")
    try:
        names = args.groups or ["Sqlite", "Postgres", "Operating", "Hostile"]
        make_rounds(work, play=names != ["Hostile"])
        loader = unittest.TestLoader()
        suite = unittest.TestSuite(loader.loadTestsFromName(n, sys.modules[__name__])
                                   for n in names)
        result = unittest.TextTestRunner(verbosity=2).run(suite)
        return 0 if result.wasSuccessful() else 1
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
