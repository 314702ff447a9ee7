"""Where the game draws things, in its 800 x 600 pixels, and how a test reads
them off a screenshot. Shared by the window tests and the web page's."""

import numpy as np

import xdriver as xd

READY_TEXT = (300, 300, 540, 345)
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
