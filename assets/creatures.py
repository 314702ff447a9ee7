"""The sea's creatures, each drawn in its own local coordinates (pixels of
its game tile, origin at the tile centre, head to the LEFT) so the same code
serves the sprite sheets and the bigger decorations on the title screen.

A swimming frame is a travelling wave along the body: points behind the
pivot are pushed sideways by an amount that grows towards the tail and lags
in phase, so the four frames of a sheet are four distinct moments of one
stroke rather than two poses shown twice.
"""

import math

import numpy as np

from canvas import Xf, arc, bez, ellipse, linear, path, pts, radial, rotate

INK = '#15233a'      # the outline colour shared by every sprite
WHITE = '#fbfdff'


def swim(x0, x1, amp, phase, lag=1.6):
    """Warp for one swim frame: body from x0 (pivot) to x1 (tail tip)."""
    def warp(p):
        p = pts(p).copy()
        s = np.clip((p[:, 0] - x0) / (x1 - x0), 0.0, None)
        p[:, 1] += amp * s * s * np.sin(phase - lag * s)
        # the head yaws a little against the tail, as a real fish does
        h = np.clip((x0 - p[:, 0]) / (x1 - x0), 0.0, None)
        p[:, 1] -= amp * 0.12 * h * np.sin(phase)
        return p
    return warp


class Painter:
    """Binds a canvas to a placement so drawing code reads like the picture."""

    def __init__(self, c, xf, ow):
        self.c, self.xf, self.ow = c, xf, ow

    def shape(self, p, fill, outline=INK, width=None, **kw):
        w = self.ow if width is None else width
        self.c.poly(self.xf(p), fill, outline, w * self.xf.scale, **kw)

    def fill(self, p, fill, **kw):
        self.c.poly(self.xf(p), fill, **kw)

    def line(self, p, colour, width, **kw):
        self.c.stroke(self.xf(p), colour, width * self.xf.scale, **kw)

    def grad(self, p0, p1, stops):
        a, b = self.xf(pts([p0, p1]))
        return linear(tuple(a), tuple(b), stops)

    def rgrad(self, centre, r, stops):
        (cx, cy), = self.xf(pts([centre]))
        return radial((cx, cy), r * self.xf.scale, stops)

    def eye(self, x, y, r, iris, pupil=INK, look=(-0.25, 0.0), shine=True):
        self.shape(ellipse(x, y, r, r), WHITE, width=self.ow * 0.8)
        ix, iy = x + look[0] * r, y + look[1] * r
        self.fill(ellipse(ix, iy, r * 0.68, r * 0.68), iris, clip=self.xf(ellipse(x, y, r, r)))
        self.fill(ellipse(ix, iy, r * 0.4, r * 0.4), pupil, clip=self.xf(ellipse(x, y, r, r)))
        if shine:
            self.fill(ellipse(ix - r * 0.25, iy - r * 0.3, r * 0.22, r * 0.22), WHITE)


# --- egg ----------------------------------------------------------------------

def egg(c, x, y, frame, scale=1.0):
    """A pearl: a translucent, faintly iridescent shell with a tiny curled
    embryo showing through; it wobbles and its glow breathes."""
    ph = frame * math.pi / 2
    sx = 1.0 + 0.05 * math.sin(ph)
    sy = 1.0 - 0.05 * math.sin(ph)
    r = 10.0
    xf = Xf(x, y, scale)
    P = Painter(c, xf, 1.0)
    glow = 0.35 + 0.2 * math.cos(ph)
    P.fill(ellipse(0, 0.6, 11.6, 11.6), '#e8fbff', alpha=glow, blur=1.2)
    shell = ellipse(0, 0.4, r * sx, r * sy)
    clip = xf(shell)
    P.shape(shell, P.rgrad((-3, -3.5), r * 1.55, [(0.0, '#ffffff'), (0.35, '#f3ecf6'),
                                                  (0.75, '#cbd9f0'), (1.0, '#8fa9d6')]),
            outline='#2c3d66', width=1.0, alpha=0.78)
    # a warm rim on one side and a cool one on the other: the pearl's sheen
    P.line(arc(0, 0.4, r * sx * 0.8, r * sy * 0.8, 20, 120), '#ffc9e0', 2.2, alpha=0.75, clip=clip)
    P.line(arc(0, 0.4, r * sx * 0.8, r * sy * 0.8, 130, 175), '#b9f0ea', 1.8, alpha=0.7, clip=clip)
    # the embryo: a small curl turning as the egg rocks
    turn = 28 * math.sin(ph + 0.6)
    at = (1.8, 2.6)
    curl = rotate(path(bez((-2.2, 0.8), (-2.5, -1.7), (1.3, -2.5), (2.2, 0.0)),
                       bez((2.2, 0.0), (2.7, 1.7), (0.8, 2.7), (-0.3, 2.0))), turn, (0, 0)) + at
    P.line(curl, '#ffb07a', 2.0, alpha=0.85, clip=clip)
    P.line(curl, '#ff8a5c', 0.8, alpha=0.85, clip=clip)
    e = rotate(pts([(-1.9, -0.5)]), turn)[0] + at
    P.fill(ellipse(e[0], e[1], 0.75, 0.75), INK, alpha=0.85, clip=clip)
    # the shine is what sells the pearl
    P.line(arc(0, 0.4, r * sx * 0.66, r * sy * 0.66, 195, 262), WHITE, 2.2, alpha=0.95)
    P.fill(ellipse(2.6, -5.4, 1.1, 0.9), WHITE, alpha=0.8)


# --- young fish ---------------------------------------------------------------

def young_fish(c, x, y, frame, scale=1.0, flip=False):
    """Small, round and bright, with a big eye: the catch you root for."""
    ph = frame * math.pi / 2
    warp = swim(-4, 25, 4.2, ph)
    xf = Xf(x, y, scale, flip, warp=warp)
    P = Painter(c, xf, 1.5)
    body_col, belly, fin = '#ff8f3c', '#ffe17a', '#ff5d73'

    tail = path(bez((10, -3), (16, -6), (20, -12), (25, -12)),
                bez((25, -12), (27, -5), (21, -2), (21, 0)),
                bez((21, 0), (21, 2), (27, 5), (25, 12)),
                bez((25, 12), (20, 12), (16, 6), (10, 3)))
    P.shape(tail, P.grad((12, 0), (26, 0), [fin, '#ff9aa8']))
    P.line(path(bez((13, -2), (17, -4), (20, -7), (22, -9))), '#ffc1c9', 1.0, alpha=0.8)
    P.line(path(bez((13, 2), (17, 4), (20, 7), (22, 9))), '#ffc1c9', 1.0, alpha=0.8)
    dorsal = path(bez((-9, -11), (-6, -19), (2, -20), (7, -9)))
    P.shape(dorsal, fin)
    anal = path(bez((2, 9), (5, 15), (9, 14), (10, 6)))
    P.shape(anal, fin)

    body = path(bez((-20, 1), (-20, -9), (-10, -14), (-2, -13)),
                bez((-2, -13), (6, -12), (10, -6), (12, -3)),
                bez((12, -3), (13, -1), (13, 1), (12, 3)),
                bez((12, 3), (10, 7), (5, 13), (-3, 13)),
                bez((-3, 13), (-12, 13), (-20, 9), (-20, 1)))
    P.shape(body, P.grad((0, -14), (0, 13), [(0.0, '#ff7a2a'), (0.5, body_col), (0.78, belly), (1.0, '#fff2b8')]))
    bclip = xf(body)
    # a pale band behind the head gives the little fish its face
    band = path(bez((-7, -15), (-3, -5), (-3, 5), (-7, 15)), bez((-7, 15), (-2, 15), (-2, 15), (-1, 15)),
                bez((-1, 15), (3, 5), (3, -5), (-1, -15)))
    P.fill(band, '#fff4d6', clip=bclip, alpha=0.9)
    P.line(path(bez((-7, -15), (-3, -5), (-3, 5), (-7, 15))), INK, 0.9, clip=bclip, alpha=0.35)
    P.fill(ellipse(-6, -8, 8, 3.2), WHITE, alpha=0.35, clip=bclip)

    flap = 28 * math.sin(ph + 1.2)
    pec = rotate(path(bez((-1, 3), (4, 1), (9, 4), (8, 8)), bez((8, 8), (5, 10), (1, 8), (-1, 3))), flap, (-1, 3))
    P.shape(pec, '#ff7b8c', width=1.1)

    P.eye(-11.5, -2.5, 5.2, '#2b5fd9', look=(-0.22, 0.05))
    P.fill(ellipse(-13, 5.5, 2.6, 1.5), '#ff6f7f', alpha=0.55)
    P.line(arc(-18.2, 3.6, 1.8, 1.6, 200, 320), INK, 1.0)


# --- tuna ---------------------------------------------------------------------

def tuna(c, x, y, frame, scale=1.0, flip=False):
    """Streamlined blue-and-silver, a row of yellow finlets to the tail."""
    ph = frame * math.pi / 2
    warp = swim(-8, 44, 5.0, ph, lag=1.9)
    xf = Xf(x, y, scale, flip, warp=warp)
    P = Painter(c, xf, 1.6)
    back, mid, belly, yellow = '#1d4a8a', '#3f86cf', '#e4edf4', '#ffd23a'

    tail = path(bez((27, -2), (33, -6), (38, -16), (45, -22)),
                bez((45, -22), (43, -10), (39, -3), (37, 0)),
                bez((37, 0), (39, 3), (43, 10), (45, 22)),
                bez((45, 22), (38, 16), (33, 6), (27, 2)))
    P.shape(tail, P.grad((30, -20), (30, 20), ['#173d73', '#2b64a8', '#173d73']))
    dorsal2 = path(bez((2, -11), (6, -20), (9, -24), (12, -26)), bez((12, -26), (12, -18), (12, -13), (14, -8)))
    P.shape(dorsal2, yellow)
    anal = path(bez((4, 10), (8, 18), (11, 22), (14, 24)), bez((14, 24), (14, 16), (14, 11), (15, 7)))
    P.shape(anal, yellow)
    dorsal1 = path(bez((-18, -12), (-14, -19), (-9, -20), (-2, -17)), bez((-2, -17), (-4, -14), (-4, -12), (-3, -11)))
    P.shape(dorsal1, '#1a3f78')

    body = path(bez((-42, 2), (-40, -6), (-28, -14), (-10, -14)),
                bez((-10, -14), (6, -14), (20, -6), (29, -2.2)),
                bez((29, -2.2), (30, -1), (30, 1), (29, 2.2)),
                bez((29, 2.2), (20, 6), (6, 13), (-10, 13)),
                bez((-10, 13), (-28, 13), (-38, 8), (-42, 2)))
    P.shape(body, P.grad((0, -14), (0, 13), [(0.0, back), (0.36, mid), (0.52, '#a9c3dc'), (0.62, belly), (1.0, '#ffffff')]))
    bclip = xf(body)
    # silver shine and the faint stripes of the flank
    P.fill(path(bez((-36, -2), (-20, -8), (0, -6), (22, -2)), bez((22, -2), (0, -3), (-20, -2), (-36, -2))),
           WHITE, alpha=0.45, clip=bclip)
    for k in range(4):
        x0 = -6 + k * 7
        P.line(path(bez((x0, 1), (x0 + 1, 4), (x0 + 1, 7), (x0 - 1, 10))), '#9fb6cc', 1.1, clip=bclip, alpha=0.7)
    P.line(path(bez((-30, -8.5), (-26, -5), (-26, 3), (-31, 8))), INK, 1.0, clip=bclip, alpha=0.5)
    # finlets: little yellow flags along back and belly
    for k in range(4):
        t = k / 3.0
        fx = 17 + t * 9.5
        top = -6.6 + t * 4.0
        P.shape(pts([(fx - 1.0, top + 0.8), (fx + 1.2, top - 2.4), (fx + 2.0, top + 0.6)]), yellow, width=0.7)
        P.shape(pts([(fx - 1.0, -top - 0.8), (fx + 1.2, -top + 2.4), (fx + 2.0, -top - 0.6)]), yellow, width=0.7)
    flap = 14 * math.sin(ph + 1.0)
    pec = rotate(path(bez((-25, -1), (-19, -3), (-12, -1), (-7, 4)), bez((-7, 4), (-13, 3), (-19, 3), (-25, 2))),
                 flap, (-25, 0))
    P.shape(pec, '#173d73', width=1.0)
    P.eye(-31, -3.4, 3.6, '#1b1b2a', look=(-0.15, 0.0))
    P.line(path(bez((-41.5, 3.2), (-39, 4.5), (-36, 4.6), (-34, 4))), INK, 1.0)


# --- shark --------------------------------------------------------------------

def shark(c, x, y, frame, scale=1.0, flip=False, mouth_open=None):
    """The menace: slate grey, a tall notched dorsal fin, a jaw full of teeth
    and a narrowed yellow eye."""
    ph = frame * math.pi / 2
    warp = swim(-20, 92, 6.5, ph, lag=1.7)
    xf = Xf(x, y, scale, flip, warp=warp)
    P = Painter(c, xf, 2.0)
    top, flank, belly = '#4f5d70', '#7d8ea3', '#eef1f4'
    gape = (0.5 + 0.5 * math.sin(ph)) if mouth_open is None else mouth_open

    tail = path(bez((58, -4), (68, -10), (80, -22), (91, -35)),
                bez((91, -35), (90, -21), (86, -8), (80, 0)),
                bez((80, 0), (83, 6), (86, 12), (86, 18)),
                bez((86, 18), (76, 12), (66, 6), (58, 5)))
    P.shape(tail, P.grad((70, -36), (70, 18), [top, flank, '#5d6c80']))
    dorsal = path(bez((-32, -16), (-26, -30), (-18, -42), (-10, -45)),
                  bez((-10, -45), (-9, -40), (-9, -38), (-7, -37)),
                  bez((-7, -37), (-5, -37), (-6, -34), (-6, -31)),
                  bez((-6, -31), (-5, -25), (-2, -19), (2, -16)))
    P.shape(dorsal, P.grad((-10, -45), (-10, -14), ['#3f4b5c', top]))
    P.shape(path(bez((40, -8), (44, -13), (47, -15), (50, -15)), bez((50, -15), (49, -11), (49, -8), (51, -6))), top)
    P.shape(path(bez((38, 10), (42, 14), (45, 16), (48, 16)), bez((48, 16), (47, 12), (47, 10), (49, 8))), flank)

    body = path(bez((-92, 2), (-90, -8), (-70, -16), (-40, -17)),
                bez((-40, -17), (-10, -18), (30, -12), (60, -5)),
                bez((60, -5), (62, -2), (62, 2), (60, 5)),
                bez((60, 5), (30, 12), (0, 20), (-30, 19)),
                bez((-30, 19), (-60, 18), (-80, 14), (-92, 2)))
    P.shape(body, P.grad((0, -18), (0, 19), [(0.0, top), (0.45, flank), (0.55, '#9eabba'), (0.62, belly), (1.0, '#ffffff')]))
    bclip = xf(body)
    # the belly line is wavy, the classic countershading of a shark
    P.line(path(bez((-80, 6), (-50, 3), (-20, 9), (10, 6)), bez((10, 6), (30, 4), (45, 4), (58, 3))),
           '#6b7b8f', 1.2, clip=bclip, alpha=0.6)
    P.fill(path(bez((-84, -4), (-60, -13), (-20, -13), (30, -7)), bez((30, -7), (-10, -9), (-50, -7), (-84, -4))),
           WHITE, alpha=0.28, clip=bclip)
    for k in range(4):
        gx = -52 + k * 5
        P.line(path(bez((gx, -6), (gx + 2, -1), (gx + 2, 4), (gx, 9))), '#3d4858', 1.4, clip=bclip)
    # scar across the snout
    P.line(pts([(-70, -10), (-64, -4)]), '#c9d1da', 1.1, clip=bclip, alpha=0.9)
    P.line(pts([(-69, -5.5), (-66, -7.8)]), '#c9d1da', 0.9, clip=bclip, alpha=0.9)

    # the jaw: a dark gape lined with teeth that opens on the stroke
    g = 2.0 + 4.0 * gape
    mouth = path(bez((-86, 4), (-80, 4 + g * 0.2), (-70, 5), (-58, 5)),
                 bez((-58, 5), (-62, 8 + g * 0.6), (-72, 9 + g), (-84, 7 + g * 0.5)),
                 bez((-84, 7 + g * 0.5), (-87, 6), (-87, 5), (-86, 4)))
    P.shape(mouth, '#7a1f2d', width=1.4)
    mclip = xf(mouth)
    for k in range(7):
        tx = -84 + k * 3.7
        P.fill(pts([(tx - 1.5, 3.8), (tx + 1.5, 3.8), (tx, 7.6)]), WHITE, clip=mclip)
    for k in range(6):
        tx = -82 + k * 3.7
        by = 8 + g * 0.75 - abs(k - 2) * 0.6
        P.fill(pts([(tx - 1.4, by + 3), (tx + 1.4, by + 3), (tx, by - 0.8)]), WHITE, clip=mclip)

    flap = 10 * math.sin(ph + 1.3)
    pec = rotate(path(bez((-44, 10), (-36, 18), (-26, 30), (-16, 38)),
                      bez((-16, 38), (-20, 30), (-22, 22), (-20, 12))), flap, (-40, 12))
    P.shape(pec, P.grad((-40, 10), (-16, 38), [flank, top]))

    # a narrow yellow eye under a heavy brow
    P.shape(ellipse(-66, -6, 4.0, 3.2), '#ffd84a', width=1.3)
    P.fill(ellipse(-66.8, -5.8, 1.2, 2.8), INK)
    P.fill(ellipse(-67.8, -7.0, 0.8, 0.7), WHITE)
    P.fill(path(bez((-72, -12), (-68, -11), (-64, -9.5), (-60, -6.5)),
                bez((-60, -6.5), (-64, -8), (-68, -8), (-72, -9)),
                bez((-72, -9), (-72.5, -10), (-72.5, -11), (-72, -12))), INK)
    P.fill(ellipse(-87, -1, 1.0, 0.8), INK, alpha=0.8)
