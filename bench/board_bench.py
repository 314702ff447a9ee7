#!/usr/bin/env python3
"""The board's figures: the cost of one check, then seahaul-board under wrk
on 127.0.0.1 with SQLite and with PostgreSQL (started here, as the tests
do): checked submissions a second, board reads a second with their p99, and
the server's peak memory. The rounds are played through seahaul-sim, as in
tests/board.

Usage: bench/board_bench.py --repo DIR --build DIR [--seconds N]
"""

import argparse
import os
import pathlib
import random
import re
import shutil
import socket
import subprocess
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
    listing = pathlib.Path(work) / "links.txt"
    listing.write_text("\n".join(links) + "\n")
    subprocess.run([str(board_test.BUILD / "bench/board-check-cost"), str(listing), "9"],
                   cwd=board_test.ROUNDS.work, check=True)
    # A board of 300 entries to read, and enough new rounds for the posts:
    # about 150 checks a second fit on a core.
    links = board_test.many_links(300 + 160 * args.seconds)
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
