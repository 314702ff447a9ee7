"""Where the game draws things, in its 800 x 600 pixels, and how a test reads
them off a screenshot. Shared by the window tests and the web page's."""

import time

import numpy as np

import xdriver as xd

READY_TEXT = (300, 300, 540, 345)
SCORE_TEXT = (0, 2, 195, 26)  # "SCORE = N", grey, at (5, 5)
EGG_FLOOR = (0, 560, 800, 600)  # eggs rest centred on y 582
OPEN_SEA = (0, 130, 800, 560)  # below the fisher, above the eggs
# The fisher's 96 px tile spans y 27..123; the texts end above it.
FISHER_BAND = (0, 30, 800, 122)


def sea_region(shot, region, repo):
    """Pixels of region that differ from the empty sea."""
    back = xd.composite(repo, 'back.png')
    return xd.differs(xd.box(shot, *region), xd.box(back, *region))


def centre(mask, origin=(0, 0)):
    ys, xs = np.nonzero(mask)
    if len(xs) == 0:
        return None
    return xs.mean() + origin[0], ys.mean() + origin[1]


def ready_showing(shot, repo):
    """READY's white letters over the sea."""
    text = xd.box(shot, *READY_TEXT).astype(int)
    back = xd.box(xd.composite(repo, 'back.png'), *READY_TEXT).astype(int)
    white = (text.min(axis=2) > 200) & (back.min(axis=2) <= 200)
    return white.sum() > 150


TOUCH_BUTTONS = ('left', 'right', 'food', 'net', 'back', 'options')


def _runs(indices, gap=0):
    """Runs of consecutive indices as [first, last]; with gap, runs that
    fewer than gap + 1 missing indices part are one."""
    runs = []
    for i in indices:
        if runs and i <= runs[-1][1] + 1 + gap:
            runs[-1][1] = i
        else:
            runs.append([i, i])
    return runs


def touch_buttons(shot, picture):
    """The touch controls the window draws on the black around the picture
    (left, top, right, bottom in the shot's pixels), by name: the centre and
    size of each. They stand in one row, the walking pair left of food and
    net, and above them the gear and the back button in the two top corners.
    None when they are not all there."""
    lit = shot.max(axis=2) > 40
    # The picture, and the pixel or two its scaled edge blurs into.
    left, top, right, bottom = picture
    lit[max(top - 2, 0):bottom + 2, max(left - 2, 0):right + 2] = False
    found = {}
    for y0, y1 in _runs(np.nonzero(lit.any(axis=1))[0]):
        blobs = _runs(np.nonzero(lit[y0:y1 + 1].any(axis=0))[0])
        names = TOUCH_BUTTONS[:4] if len(blobs) == 4 else ('options', 'back') if len(blobs) == 2 else ()
        for name, (x0, x1) in zip(names, blobs):
            found[name] = ((x0 + x1) / 2, (y0 + y1) / 2, x1 - x0 + 1, y1 - y0 + 1)
    return found if len(found) == len(TOUCH_BUTTONS) else None


# What haul_by_buttons looks at: per region, how many pixels of each column
# differ from the empty sea.
LOOKS = {'fisher': FISHER_BAND, 'sea': OPEN_SEA, 'floor': EGG_FLOOR, 'score': SCORE_TEXT}


def look_at(picture, repo):
    """The looks of haul_by_buttons, from a picture of the game."""
    return {name: sea_region(picture, region, repo).sum(axis=0) for name, region in LOOKS.items()}


def _blobs(counts, least=1):
    """Runs of columns with something in them, at least `least` wide: their
    middles. A sprite's soft edge can leave a column of it as faint as the
    sea behind, so a gap of two columns does not part a run."""
    return [(a + b) / 2 for a, b in _runs(np.nonzero(np.asarray(counts))[0], gap=2)
            if b - a + 1 >= least]


def haul_by_buttons(look, hold, seconds=80):
    """Scores with the walking, food and net buttons alone, as a player on a
    touch screen would: food dropped on an egg on the floor (which hatches
    into a young fish; the net does not reach the floor), then the net thrown
    over that fish as it swims; again until the score changes or the time is
    up. look() gives the game's looks now (LOOKS), hold(button, seconds)
    holds a button. Returns whether the score changed."""
    def fisher(view):
        counts = np.asarray(view['fisher'], dtype=float)
        return (counts * np.arange(len(counts))).sum() / max(counts.sum(), 1)

    def young_fish(view):
        # Nothing else swims in the open sea before the first one hatches;
        # a pellet is narrower.
        fish = _blobs(view['sea'], least=20)
        return fish[0] if fish else None

    def walk_to(target, near):
        for _ in range(40):
            view = look()
            x = target(view)
            if x is None:
                return False
            distance = x - fisher(view)
            if abs(distance) <= near:
                return True
            # 5 px a tick: most of the way at once, then single steps
            hold('right' if distance > 0 else 'left', min(0.6, max(0.03, abs(distance) / 150 * 0.8)))
        return False

    unscored = np.asarray(look()['score'])
    ends = time.monotonic() + seconds
    while time.monotonic() < ends:
        view = look()
        if young_fish(view) is None:
            eggs = _blobs(view['floor'])
            if not eggs:
                return False
            egg = min(eggs, key=lambda x: abs(x - fisher(view)))
            walk_to(lambda v: egg, 4)
            hold('food', 0.05)
            hatched = time.monotonic() + 2.5
            while young_fish(look()) is None and time.monotonic() < hatched:
                time.sleep(0.05)
            continue
        # After the fish, thrown when it is close below.
        if not walk_to(young_fish, 25):
            continue
        hold('net', 0.05)
        # Down to 500 and back up: about 2.5 s.
        time.sleep(3.0)
        if np.abs(np.asarray(look()['score']) - unscored).sum() > 20:
            return True
    return False
