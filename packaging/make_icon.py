#!/usr/bin/python3
"""Draws the program icon: the game's young fish on a patch of its sea.

    /usr/bin/python3 packaging/make_icon.py OUT_DIR [SIZE...]

Writes OUT_DIR/seahaul-SIZE.png for each size (default 64 and 256), and with
--ico also OUT_DIR/seahaul.ico for the Windows program; --squeeze packs
the PNGs smaller with Debian's zopfli (the page's icons). The fish comes from
the same drawing code as Image/loligyo2.png (assets/creatures.py), drawn anew
at each size rather than scaled up from the 64-pixel sprite, so the big icon
is as sharp as the small one.
"""

import os
import sys

ASSETS = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'assets')
sys.path.insert(0, ASSETS)

import creatures  # noqa: E402
from canvas import Canvas, ellipse, linear, rounded_rect, save  # noqa: E402

# The young fish's outline spans about x -20..27, y -20..15 in its tile.
FISH_CENTRE = (3.5, -2.5)
FISH_SPAN = 48.0


def icon(size):
    c = Canvas(size, size)
    s = size / 64.0
    inset, corner = 2 * s, 12 * s
    tile = rounded_rect(inset, inset, size - inset, size - inset, corner)
    # the sea of back.png: light at the surface, deep below
    c.poly(tile, linear((0, inset), (0, size - inset), ['#4fb8e0', '#1f7fb8', '#0d4a7e']),
           outline='#15233a', width=1.2 * s)
    for (x, y, r) in ((12, 50, 2.2), (17, 42, 1.5), (50, 15, 1.8), (54, 22, 1.2)):
        c.poly(ellipse(x * s, y * s, r * s, r * s), None, outline='#bfe8ff', width=0.6 * s, alpha=0.8)
    scale = (size - 2 * inset) * 0.78 / FISH_SPAN
    creatures.young_fish(c, size / 2 - FISH_CENTRE[0] * scale, size / 2 - FISH_CENTRE[1] * scale,
                         0, scale=scale)
    return c.image(alpha=True)


def main():
    args = sys.argv[1:]
    ico = '--ico' in args
    squeeze = '--squeeze' in args
    args = [a for a in args if a not in ('--ico', '--squeeze')]
    if not args:
        sys.exit('usage: make_icon.py OUT_DIR [SIZE...] [--ico] [--squeeze]')
    out = args[0]
    sizes = [int(a) for a in args[1:]] or [64, 256]
    os.makedirs(out, exist_ok=True)
    pictures = {}
    for size in sizes:
        pictures[size] = icon(size)
        save(pictures[size], os.path.join(out, 'seahaul-%d.png' % size), squeeze)
    if ico:
        big = pictures[max(sizes)]
        big.save(os.path.join(out, 'seahaul.ico'), format='ICO',
                 sizes=[(n, n) for n in (16, 24, 32, 48, 64, 128, 256) if n <= big.width])


if __name__ == '__main__':
    main()
