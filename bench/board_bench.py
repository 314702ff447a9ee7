#!/usr/bin/env python3
"""The board's figures: the cost of one check, and of the costliest
recordings we could make against the median round's; reading one entry of a
day of 500,000; then seahaul-board under wrk on 127.0.0.1 with SQLite and
with PostgreSQL (started here, as the tests do): checked submissions a
second, board reads a second with their p99, and the server's peak memory.
The rounds are played through seahaul-sim, as in tests/board.

Usage: bench/board_bench.py --repo DIR --build DIR [--seconds N]
"""

import argparse
import http.client
import os
import pathlib
import random
import re
import shutil
import socket
import subprocess
import sqlite3
import sys
import tempfile
import time
import json

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent.parent / "tests/board"))
import board_rounds  # noqa: E402
import board_test  # noqa: E402


def peak_memory_kib(pid):
    text = pathlib.Path(f"/proc/{pid}/status").read_text()
    return int(re.search(r"VmHWM:\s+(\d+) kB", text).group(1))


def wrk(url, seconds, connections, script=()):
    command = ["wrk", "-t2", f"-c{connections}", f"-d{seconds}s", "--latency"]
    if script:
        command += ["-s", script[0], url, *script[1:]]
    else:
        command.append(url)
    out = subprocess.run(command, capture_output=True, text=True, check=True).stdout
    rate = float(re.search(r"Requests/sec:\s+([\d.]+)", out).group(1))
    p99 = re.search(r"99%\s+([\d.]+)(us|ms|s)", out)
    scale = {"us": 0.001, "ms": 1, "s": 1000}[p99.group(2)]
    non2xx = re.search(r"Non-2xx or 3xx responses: (\d+)", out)
    return out, rate, float(p99.group(1)) * scale, int(non2xx.group(1)) if non2xx else 0


# Each wrk thread posts its own share of the links, each once, so every
# request is a round the server has never seen and has to play; the counts
# of 201 (stored) and 200 (seen before) show whether the links ran out.
POST_SCRIPT = """
local threads = {}
local count = 0
function setup(thread)
  thread:set("id", count)
  table.insert(threads, thread)
  count = count + 1
end
function init(args)
  bodies = {}
  for line in io.lines(args[1]) do table.insert(bodies, line) end
  step = tonumber(args[2])
  next_index = id + 1
  stored, again, other = 0, 0, 0
end
function request()
  local body = bodies[next_index]
  next_index = next_index + step
  if next_index > #bodies then next_index = id + 1 end
  return wrk.format("POST", "/api/rounds", {["Content-Type"] = "application/json"}, body)
end
function response(status)
  if status == 201 then stored = stored + 1
  elseif status == 200 then again = again + 1
  else other = other + 1 end
end
function done()
  local s, a, o = 0, 0, 0
  for _, t in ipairs(threads) do
    s = s + t:get("stored"); a = a + t:get("again"); o = o + t:get("other")
  end
  io.write(string.format("stored %d again %d other %d\\n", s, a, o))
end
"""


def load(name, db, seconds, work, filling, fresh):
    # No rate limit: the bench is one client asking as fast as it can.
    board = board_test.Board(db, ["--threads", "32", "--reads-per-minute", "100000000",
                                  "--submits-per-minute", "100000000"])
    try:
        day = board_test.DAY
        for i, (n, l) in enumerate(filling):
            board.submit(l, f"b{i}", board_test.base_round(n)[2])
        bodies = pathlib.Path(work) / "bodies.txt"
        bodies.write_text("".join(
            json.dumps({"link": l, "name": f"wrk{i}", "score": board_test.base_round(n)[2]}) + "\n"
            for i, (n, l) in enumerate(fresh)))
        script = pathlib.Path(work) / "post.lua"
        script.write_text(POST_SCRIPT)
        base = f"http://127.0.0.1:{board.port}"
        out, submits, submit_p99, bad = wrk(base + "/api/rounds", seconds, 4,
                                            [str(script), "--", str(bodies), "2"])
        counts = re.search(r"stored (\d+) again (\d+) other (\d+)", out)
        print(f"{name}: {submits:.0f} checked submissions/s (p99 {submit_p99:.1f} ms; "
              f"{counts.group(1)} stored, {counts.group(2)} seen before, "
              f"{counts.group(3)} refused)")
        _, reads, read_p99, bad = wrk(base + f"/api/board?day={day}&limit=20", seconds, 16)
        print(f"{name}: {reads:.0f} board reads/s (p99 {read_p99:.1f} ms, {bad} not 2xx)")
        print(f"{name}: server peak memory {peak_memory_kib(board.process.pid) / 1024:.1f} MiB")
    finally:
        board.stop()


def crowded(db):
    """Reads while 200 clients send a request a byte at a time and 200 more
    keep their connections open after one: the goal is 100 ms at the p99."""
    board = board_test.Board(db, ["--reads-per-minute", "100000000"])
    held = []
    try:
        for i in range(400):
            s = socket.create_connection(("127.0.0.1", board.port))
            if i % 2:
                s.sendall(b"GET /health HTTP/1.1\r\nHo")
            else:
                s.sendall(board_test.request_bytes("GET", "/health", close=False))
                s.recv(65536)
            held.append(s)
        for path in ("/health", f"/api/board?day={board_test.DAY}&limit=20"):
            times = []
            for i in range(300):
                if i % 50 == 0:
                    for s in held[1::2]:
                        s.sendall(b"s")  # still coming, slowly
                start = time.monotonic()
                c = board_test.http.client.HTTPConnection("127.0.0.1", board.port, timeout=30)
                c.request("GET", path)
                c.getresponse().read()
                c.close()
                times.append((time.monotonic() - start) * 1000)
            times.sort()
            print(f"200 slow and 200 idle connections open: GET {path.split('?')[0]} "
                  f"median {times[150]:.1f} ms, p99 {times[296]:.1f} ms (goal 100 ms)")
    finally:
        for s in held:
            s.close()
        board.stop()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--repo", required=True)
    parser.add_argument("--build", required=True)
    parser.add_argument("--seconds", type=int, default=60)
    args = parser.parse_args()
    board_test.REPO = pathlib.Path(args.repo).resolve()
    board_test.BUILD = pathlib.Path(args.build).resolve()
    work = tempfile.mkdtemp(prefix="board-bench-")
    try:
        measure(args, work)
    finally:
        shutil.rmtree(work, ignore_errors=True)


def check_cost(work, kind, named_links):
    """Runs board-check-cost over (name, link) pairs: each one's median CPU
    ms, and the median of them all as "median"."""
    listing = pathlib.Path(work) / f"{kind}.txt"
    listing.write_text("".join(f"{name}\t{link}\n" for name, link in named_links))
    out = subprocess.run([str(board_test.BUILD / "bench/board-check-cost"), str(listing), "9"],
                         cwd=board_test.ROUNDS.work, check=True, capture_output=True,
                         text=True).stdout
    print(out, end="")
    costs = {}
    for line in out.splitlines():
        m = re.match(r"(.+) of \d+ link characters.*median ([\d.]+) ms CPU", line)
        if m:
            costs[m.group(1)] = max(costs.get(m.group(1), 0), float(m.group(2)))
    if kind == "rounds":
        costs = {"median": float(re.search(r"median round ([\d.]+) ms", out).group(1))}
    return costs


def crafted_recordings():
    """The costliest recordings we could make, each closed at the most ticks
    a board round may hold (8,100) where a close that late is allowed."""
    rounds = board_test.ROUNDS
    day = board_test.DAY
    last = 8100

    def ordered(lines):
        return sorted(lines, key=lambda line: int(line.split()[0]))

    def link(lines, close=last):
        return rounds.link(rounds.recording(ordered(lines), day, close))

    whistle = board_test.base_round("play2")[1]
    start = ["1 down Z", "2 up Z"]

    def presses(key, ticks):
        return [f"{t} {'down' if i % 2 == 0 else 'up'} {key}" for i, t in enumerate(ticks)]

    wall = start + ["100 down Left", "260 up Left"] + presses("W", range(270, whistle - 1))
    middle = start + presses("W", range(110, whistle - 1))
    netted = start + ["100 down Q"] + presses("W", range(110, whistle - 1)) + \
        [f"{t} {'down' if (t // 60) % 2 == 0 else 'up'} Left" for t in range(120, whistle - 1, 60)]
    every = start + [line for key in ("Q", "W", "Left", "Right")
                     for line in presses(key, range(3, whistle - 1))]
    unread = board_test.play_variant("play2", 0) + presses("Z", range(3, whistle - 1)) + \
        [line for key in ("Up", "Down") for line in presses(key, range(3, last - 1))]
    lacking = board_test.play_variant("play2", 0) + presses("30", range(3, last - 1))
    return [
        ("Exit on the title", link(["1 down Down", "2 up Down", "3 down Down",
                                    "4 up Down", "5 down Z", "6 up Z"], 12)),
        ("a key the game lacks, every tick", link(lacking)),
        ("keys the round does not read, every tick", link(unread)),
        ("pellets thrown at the wall", link(wall)),
        ("pellets over the school", link(middle)),
        ("the net always out, pellets, walking", link(netted)),
        ("Q, W, Left and Right every tick", link(every)),
        ("a round, then its result screen to the last tick",
         link(board_test.play_variant("play0", 0))),
    ]


def day_of_500000(work):
    """Reading one entry of a day of 500,000 on a SQLite board: the rank is
    read from counts, not by counting the day."""
    db = os.path.join(work, "big.sqlite")
    board_test.Board(db).stop()
    with sqlite3.connect(db) as connection:
        # A fifth catch nothing; the rest score as hauls do, in hundreds.
        connection.execute("""
            WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 500000)
            INSERT INTO entries (day, name, score, biggest_haul, recording,
                                 recording_hash, received_ms)
            SELECT ?, 'b' || i, CASE WHEN i % 5 = 0 THEN 0
                                     ELSE 100 * (abs(random()) % 40000) END,
                   1, randomblob(40), lower(hex(randomblob(32))), i FROM n""",
                           (board_test.DAY,))
        ids = [row[0] for row in connection.execute(
            "SELECT id FROM entries WHERE day = ? ORDER BY score DESC, id", (board_test.DAY,))]
    board = board_test.Board(db)
    try:
        connection = http.client.HTTPConnection("127.0.0.1", board.port, timeout=60)
        worst = 0
        # The first, the middle, the last scoring and the last of the ties
        # at nothing: the last counts the most.
        for at in (0, len(ids) // 2, len(ids) * 4 // 5 - 1, len(ids) - 1):
            times = []
            for _ in range(51):
                began = time.perf_counter()
                connection.request("GET", f"/api/rounds/{ids[at]}")
                body = json.loads(connection.getresponse().read())
                times.append((time.perf_counter() - began) * 1000)
            assert body["rank"] == at + 1, (body["rank"], at + 1)
            worst = max(worst, sorted(times)[len(times) // 2])
        print(f"SQLite: one entry of a day of {len(ids):,} read in {worst:.2f} ms "
              "(the median of 51 reads, at the slowest of four ranks; at most 2 ms)")
    finally:
        board.stop()


def measure(args, work):
    board_test.make_rounds(work)
    print("load average before:", open("/proc/loadavg").read().split()[:3])
    # The cost of one check over the rounds the tests play, and a busier one.
    links = [board_test.link_of(n) for n in ("whistle", "walk", "play0", "play1", "play2")]
    busy = [f"1 down Z", "2 up Z"]
    tick = 110
    rng = random.Random(5)
    while tick < 2690:
        key = rng.choice(["Left", "Right", "W", "Q"])
        busy += [f"{tick} down {key}", f"{tick + 1} up {key}"]
        tick += 2
    played = board_test.ROUNDS.play(busy, board_test.DAY)
    links.append(board_test.ROUNDS.link(board_test.ROUNDS.recording(busy, board_test.DAY, played[0] + 5)))
    median = check_cost(work, "rounds", [("round", link) for link in links])
    # What a hostile client would send to cost the checker most: each is
    # refused or stored, at no more than 3 times a median round's check.
    worst = max(check_cost(work, "crafted", crafted_recordings()).items(),
                key=lambda item: item[1])
    print(f"crafted: the costliest, {worst[0]}, {worst[1]:.2f} ms CPU: "
          f"{worst[1] / median['median']:.1f}x the median round's "
          f"{median['median']:.2f} ms (at most 3x)")
    day_of_500000(work)
    # A board of 300 entries to read, and enough new rounds for the posts:
    # about 150 checks a second fit on a core. Each is a play of its own,
    # which the board has never seen.
    links = board_test.distinct_plays(300 + 160 * args.seconds)
    filling, fresh = links[:300], links[300:]
    load("SQLite", os.path.join(work, "board.sqlite"), args.seconds, work, filling, fresh)
    crowded(os.path.join(work, "board.sqlite"))
    pg = board_test.PostgresServer()
    try:
        pg.start()
        load("PostgreSQL", pg.fresh_database(), args.seconds, work, filling, fresh)
    finally:
        pg.stop()
    print("load average after:", open("/proc/loadavg").read().split()[:3])


if __name__ == "__main__":
    main()
