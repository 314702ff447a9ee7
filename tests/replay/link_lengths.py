#!/usr/bin/env python3
"""Every round of the simulator's random corpus, cut at a whole round (95 s
from the first tick: the start, the READY wave and 90 s of play), must fit in
a share link of 2,000 characters with room for the page's address.

Usage: link_lengths.py REPO SHARE_LINK_PROGRAM [COUNT]
Prints the lengths (shortest, median, longest) and names every round that
does not fit; exit status 1 when one does not.
"""

import os
import subprocess
import sys
import tempfile

MOST_LINK = 2000
# Room for the page's address before "#watch=": "https://" and a host and a
# path of 92 characters between them.
ADDRESS = 100
ROUND_TICKS = 95 * 30


def main():
    repo, tool = sys.argv[1], sys.argv[2]
    count = int(sys.argv[3]) if len(sys.argv) > 3 else 100
    with tempfile.TemporaryDirectory() as work:
        subprocess.run([sys.executable, os.path.join(repo, "scripts/trace-corpus.py"),
                        work, str(count)], check=True)
        lengths = []
        for name in sorted(os.listdir(work)):
            if not name.endswith(".replay"):
                continue
            fragment = subprocess.run(
                [tool, "--until", str(ROUND_TICKS), os.path.join(work, name)],
                check=True, capture_output=True, text=True).stdout.strip()
            lengths.append((ADDRESS + len(fragment), name))
    lengths.sort()
    print(f"links of {len(lengths)} rounds, with a {ADDRESS}-character address: "
          f"shortest {lengths[0][0]}, median {lengths[len(lengths) // 2][0]}, "
          f"longest {lengths[-1][0]} ({lengths[-1][1]})")
    too_long = [f"{name} ({length})" for length, name in lengths if length > MOST_LINK]
    if too_long:
        print("longer than", MOST_LINK, "characters:", ", ".join(too_long))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
