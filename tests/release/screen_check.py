#!/usr/bin/python3
"""Judges a screenshot of the game's 800x600 window.

    screen_check.py title SHOT TITLE_PNG   the title screen is up
    screen_check.py round SHOT BACK_PNG    a round is up, with its score line

Exit status 0 when the shot is what was asked for, 1 with the reason on
standard error when not.

The comparisons look only where nothing moves: the title's sky and logo
above the menu, the round's sky right of the score line. A renderer may
filter a picture a little differently, so small differences pass.
"""

import sys

import numpy as np
from PIL import Image

WIDTH, HEIGHT = 800, 600
TITLE_STILL = (0, 0, 800, 330)    # above the buttons and the cursor fish
ROUND_STILL = (600, 0, 800, 100)  # sky right of "TIME:", above the fisher
SCORE_LINE = (0, 0, 330, 28)      # "SCORE = 0" and "TIME: 0 / 90"


def load(path):
    return np.asarray(Image.open(path).convert('RGB'), dtype=np.int16)


def region(pixels, box):
    x0, y0, x1, y1 = box
    return pixels[y0:y1, x0:x1]


def similar(shot, ref, box):
    """Mean difference under 6 levels and under 2 % of pixels off by more
    than 48: scaling or blending may differ, a wrong picture does not."""
    a, b = region(shot, box), region(ref, box)
    diff = np.abs(a - b).max(axis=2)
    mean = float(np.abs(a - b).mean())
    off = float((diff > 48).mean())
    return mean < 6 and off < 0.02, 'mean difference %.1f, %.1f %% of pixels off' % (mean, off * 100)


def check_size(shot):
    if shot.shape[:2] != (HEIGHT, WIDTH):
        return 'the window is %dx%d, not %dx%d' % (shot.shape[1], shot.shape[0], WIDTH, HEIGHT)
    if shot.max() < 40:
        return 'the window is black'
    return None


def title(shot_path, title_path):
    shot = load(shot_path)
    why = check_size(shot)
    if why:
        return why
    ok, how = similar(shot, load(title_path), TITLE_STILL)
    return None if ok else 'not the title screen: ' + how


def round_(shot_path, back_path):
    shot, back = load(shot_path), load(back_path)
    why = check_size(shot)
    if why:
        return why
    ok, how = similar(shot, back, ROUND_STILL)
    if not ok:
        return 'not a round: ' + how
    # With no font found the score line is simply missing, and the sea shows
    # through unchanged.
    inked = int((np.abs(region(shot, SCORE_LINE) - region(back, SCORE_LINE)).max(axis=2) > 64).sum())
    if inked < 40:
        return 'no score line drawn (%d pixels differ from the backdrop): no font?' % inked
    return None


def main():
    checks = {'title': title, 'round': round_}
    if len(sys.argv) != 4 or sys.argv[1] not in checks:
        sys.exit(__doc__)
    why = checks[sys.argv[1]](sys.argv[2], sys.argv[3])
    if why:
        print(why, file=sys.stderr)
        sys.exit(1)


if __name__ == '__main__':
    main()
