"""Real rounds of the sea of the day for the board's tests: key scripts
played through seahaul-sim with the day's seed, each cut a few ticks into its
result screen and closed there, as `seahaul --daily --record` and the page
write a round.

A round's keys come from tests/replays and tests/release scripts and from
plays made here at random (walking, food and the net only, never a debug
key); the simulator says at which tick the result screen comes and with what
score.
"""

import base64
import json
import os
import pathlib
import random
import subprocess
import zlib


def seed_of(day):
    y, m, d = (int(p) for p in day.split("-"))
    return y * 10000 + m * 100 + d


def key_lines(path):
    return [line for line in pathlib.Path(path).read_text().splitlines()
            if line.strip() and not line.startswith("#")]


def random_play(rng):
    """Start, then about a minute of walking, feeding and throwing."""
    lines = ["1 down Z", "2 up Z"]
    tick = 110
    while tick < 2400:
        key = rng.choice(["Left", "Right", "W", "W", "Q"])
        hold = rng.randint(1, 15) if key in ("Left", "Right") else 1
        lines.append(f"{tick} down {key}")
        lines.append(f"{tick + hold} up {key}")
        tick += hold + rng.randint(5, 60)
    return lines


class Rounds:
    """Makes recordings in `work`: a folder with Image/ and Music/ linked."""

    def __init__(self, repo, build, work):
        self.repo = pathlib.Path(repo)
        self.sim = pathlib.Path(build) / "seahaul-sim"
        self.share_link = pathlib.Path(build) / "tests/replay/share-link"
        self.work = pathlib.Path(work)
        self.work.mkdir(parents=True, exist_ok=True)
        for name in ("Image", "Music"):
            if not (self.work / name).exists():
                (self.work / name).symlink_to(self.repo / name)
        self._count = 0

    def play(self, lines, day, most_ticks=9000):
        """(tick of the first result screen after a round, its score, biggest
        haul), as the simulator plays `lines` on the day's sea; None when it
        never comes."""
        script = f"seed {seed_of(day)}\nbest 0\n" + "\n".join(lines) + "\n"
        out = subprocess.run([str(self.sim), "--ticks", str(most_ticks), "-"],
                             input=script, capture_output=True, text=True,
                             cwd=self.work, check=True).stdout
        previous, haul = None, 0
        for line in out.splitlines():
            t = json.loads(line)
            if t["scene"] == 1:
                haul = max(haul, t["net"]["haul"])
            if t["scene"] == 2 and previous == 4:
                return t["tick"], t["score"], haul
            previous = t["scene"]
        return None

    def recording(self, lines, day, close_tick, best=0):
        """The round's recording: its keys up to the close."""
        kept = [line for line in lines if int(line.split()[0]) < close_tick]
        return (f"seed {seed_of(day)}\nbest {best}\n" + "\n".join(kept) +
                f"\n{close_tick} close\n")

    def link(self, text):
        """The base64url after #watch= that the page would send."""
        self._count += 1
        path = self.work / f"recording-{self._count}.replay"
        path.write_text(text)
        out = subprocess.run([str(self.share_link), str(path)],
                             capture_output=True, text=True, check=True).stdout
        return out.strip().split("#watch=")[-1]


def packed_of(link):
    """The packed recording a link's text holds, inflated."""
    raw = base64.urlsafe_b64decode(link + "=" * (-len(link) % 4))
    return raw, zlib.decompress(raw, -15)
