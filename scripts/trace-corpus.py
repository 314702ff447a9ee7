#!/usr/bin/env python3
"""Writes a corpus of random key scripts for seahaul-sim, the same every time.

Usage: scripts/trace-corpus.py OUT_DIR [COUNT]

Each script plays for 3000 to 6000 ticks and presses every key the game reads
(menu keys, walking, net, food, the G, O and P debug keys, Escape) in random
bursts, sometimes a key it does not read, and sometimes closes the window.
OUT_DIR/corpus.tsv lists, one script a line, the file name, the seed, the
number of ticks to run and the best score "HiScore.dat" should hold at the
start ("-" for no file).
"""

import os
import random
import sys

# name, weight, shortest and longest hold in ticks
KEYS = [
    ("Z", 10, 1, 4),
    ("Up", 4, 1, 3),
    ("Down", 2, 1, 3),
    ("Left", 8, 5, 120),
    ("Right", 8, 5, 120),
    ("Q", 8, 1, 60),
    ("W", 10, 1, 4),
    ("P", 6, 1, 3),
    ("O", 3, 1, 3),
    ("G", 1, 1, 3),
    ("Escape", 1, 1, 3),
    ("57", 1, 1, 10),  # the space bar: a key the game never reads
]


def script(rng, ticks):
    events = [(1, 0, "down Z"), (2, 1, "up Z")]  # most games start a round
    order = 2
    names = [k[0] for k in KEYS]
    weights = [k[1] for k in KEYS]
    holds = {k[0]: (k[2], k[3]) for k in KEYS}
    # Busy and quiet stretches: a pause between presses of 1 to `pace` ticks.
    tick = 3
    pace = rng.choice([3, 8, 20, 60])
    while tick < ticks:
        key = rng.choices(names, weights)[0]
        low, high = holds[key]
        held = rng.randint(low, high)
        events.append((tick, order, "down " + key))
        events.append((tick + held, order + 1, "up " + key))
        order += 2
        tick += rng.randint(1, pace)
        if rng.random() < 0.01:
            pace = rng.choice([3, 8, 20, 60])
    if rng.random() < 0.3:
        events.append((rng.randint(ticks // 2, ticks), order, "close"))
    events.sort()
    return "".join(f"{t} {what}\n" for t, _, what in events if t <= ticks)


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__.strip())
    out = sys.argv[1]
    count = int(sys.argv[2]) if len(sys.argv) == 3 else 100
    os.makedirs(out, exist_ok=True)
    rows = []
    for i in range(count):
        rng = random.Random(f"seahaul corpus {i}")
        ticks = rng.randint(3000, 6000)
        seed = rng.randint(0, 2**32 - 1)
        best = str(rng.choice([1, 100, 2500, 40000, 10**6])) if rng.random() < 0.3 else "-"
        name = f"corpus-{i:03d}.replay"
        with open(os.path.join(out, name), "w") as f:
            f.write(f"# random script {i}\n")
            f.write(script(rng, ticks))
        rows.append(f"{name}\t{seed}\t{ticks}\t{best}\n")
    with open(os.path.join(out, "corpus.tsv"), "w") as f:
        f.writelines(rows)


if __name__ == "__main__":
    main()
