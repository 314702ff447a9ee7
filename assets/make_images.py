#!/usr/bin/python3
"""Draws every picture of Image/ into the folder given (default: Image/).

    /usr/bin/python3 assets/make_images.py [OUT_DIR]

The sheets' tile sizes and orders are the ones the game's loader cuts them
into; change them only together with src/shell/assets.cpp.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import creatures  # noqa: E402
import gear  # noqa: E402
import scenes  # noqa: E402
from canvas import Canvas, save  # noqa: E402
from PIL import Image  # noqa: E402


def strip(draw, tile_w, tile_h, count=4, across=None, **kw):
    """A sheet of `count` tiles, row by row, each drawn around its centre."""
    across = across or count
    rows = (count + across - 1) // across
    c = Canvas(tile_w * across, tile_h * rows)
    for i in range(count):
        cx = (i % across) * tile_w + tile_w / 2
        cy = (i // across) * tile_h + tile_h / 2
        draw(c, cx, cy, i, **kw)
    return c


def net_tile(c, x, y, i):
    (gear.net_open if i == 0 else gear.net_drawn_up)(c, x, y)


def fisher_tile(c, x, y, i):
    gear.fisher(c, x, y, **gear.fisher_tile(i))


PICTURES = [
    ('egg2.png', lambda: strip(creatures.egg, 32, 32), True),
    ('loligyo2.png', lambda: strip(creatures.young_fish, 64, 64), True),
    ('maguro2.png', lambda: strip(creatures.tuna, 96, 96), True),
    ('same_senpai2.png', lambda: strip(creatures.shark, 192, 96), True),
    ('ami.png', lambda: strip(net_tile, 128, 128, count=2), True),
    ('player2.png', lambda: strip(fisher_tile, 96, 96, count=12, across=6), True),
    ('food.png', scenes.pellet, True),
    ('cursor.png', scenes.menu_cursor, True),
    ('start.png', lambda: scenes.button('Start'), True),
    ('highscore.png', lambda: scenes.button('Highscore'), True),
    ('exit.png', lambda: scenes.button('Exit'), True),
    ('touch.png', scenes.touch_controls, True),
    ('back.png', scenes.sea_backdrop, False),
    ('title.png', scenes.title_backdrop, False),
    ('gameover.png', scenes.gameover_backdrop, False),
]


# Sheets whose flat colours and round edges lose nothing to the eye in a
# palette of 256 colours, at a third of the bytes: every byte counts on a
# phone's first visit to the page. (The backdrops' long gradients would
# band; the cursor and the pellet are too small to gain.)
PALETTED = {'egg2.png', 'loligyo2.png', 'maguro2.png', 'same_senpai2.png', 'ami.png', 'player2.png',
            'start.png', 'highscore.png', 'exit.png', 'touch.png'}


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), '..', 'Image')
    os.makedirs(out, exist_ok=True)
    only = set(sys.argv[2:])
    for name, make, alpha in PICTURES:
        if only and name not in only:
            continue
        image = make().image(alpha=alpha)
        if name in PALETTED:
            image = image.quantize(256, method=Image.Quantize.FASTOCTREE, dither=Image.Dither.FLOYDSTEINBERG)
        save(image, os.path.join(out, name), squeeze=True)
        print('  drew', name)


if __name__ == '__main__':
    main()
