"""The fisher, the net, the food pellet and the menu cursor.

Same conventions as creatures.py: local pixels of the game tile, origin at
the tile centre, facing LEFT (the game mirrors the fisher when he walks
right).
"""

import math

import numpy as np

import creatures
from canvas import Canvas, Xf, arc, bez, ellipse, path, pts, rotate, shade
from creatures import INK, WHITE, Painter

ROPE = '#f0e4c4'
LEAD = '#59606e'


# --- the food pellet ----------------------------------------------------------

def pellet(c, x, y, scale=1.0):
    P = Painter(c, Xf(x, y, scale), 1.0)
    P.shape(ellipse(0, 0, 4.4, 4.0), P.rgrad((-1.4, -1.6), 6.0, ['#fff0a0', '#ffb43c', '#e0662a']))
    P.fill(ellipse(-1.3, -1.4, 1.3, 0.9), WHITE, alpha=0.9)


# --- the net ------------------------------------------------------------------

def _mesh_stroke(P, p, width=1.2, clip=None, alpha=1.0):
    # an ink under-stroke keeps pale twine readable over bright fish and
    # over the dark deep alike
    P.line(p, INK, width + 1.1, clip=clip, alpha=0.55 * alpha)
    P.line(p, ROPE, width, clip=clip, alpha=alpha)


def _float(P, x, y):
    P.line(pts([(x, y - 10), (x, y - 3)]), ROPE, 1.4)
    P.shape(ellipse(x, y, 4.2, 3.4), P.grad((x, y - 3), (x, y + 3), ['#ff8a5a', '#e0452e']), width=1.1)
    P.fill(pts([(x - 4.1, y - 0.6), (x + 4.1, y - 0.6), (x + 4.1, y + 0.6), (x - 4.1, y + 0.6)]), WHITE,
           clip=P.xf(ellipse(x, y, 4.2, 3.4)))
    P.fill(ellipse(x - 1.4, y - 1.6, 1.1, 0.7), WHITE, alpha=0.8)


def _lead(P, x, y, r=3.0):
    P.shape(ellipse(x, y, r, r * 0.9), P.rgrad((x - 1, y - 1), r * 1.6, ['#a7afbd', LEAD, '#2f343e']), width=0.9)


def _drops(P, spots):
    """Water falling off a net just out of the sea: (x, y, size) each."""
    for dx, dy, s in spots:
        drop = path(bez((dx, dy - 3.5 * s), (dx + 1.8 * s, dy), (dx + 2 * s, dy + 2.2 * s), (dx, dy + 2.4 * s)),
                    bez((dx, dy + 2.4 * s), (dx - 2 * s, dy + 2.2 * s), (dx - 1.8 * s, dy), (dx, dy - 3.5 * s)))
        P.shape(drop, '#bfeaff', width=0.6, alpha=0.9)


def net_open(c, x, y, scale=1.0):
    """Thrown and sinking: a bell of mesh, its weighted rim leading."""
    P = Painter(c, Xf(x, y, scale), 1.2)
    apex = np.array([0.0, -46.0])
    rim_y, rim_rx, rim_ry = 34.0, 57.0, 9.0

    def radius(t):
        return rim_rx * (0.10 + 0.90 * math.sin(t * math.pi / 2) ** 1.3)

    def ring(t, a0, a1):
        return arc(0, apex[1] + t * (rim_y - apex[1]), radius(t), rim_ry * t, a0, a1, 40)

    # silhouette: down one side, along the front of the rim, up the other
    ts = np.linspace(0.0, 1.0, 24)
    left = np.stack([-np.array([radius(t) for t in ts]), apex[1] + ts * (rim_y - apex[1])], axis=1)
    right = left[::-1].copy()
    right[:, 0] = -right[:, 0]
    front = arc(0, rim_y, rim_rx, rim_ry, 0, 180, 40)
    P.fill(np.concatenate([left, front[::-1], right]), ROPE, alpha=0.16)

    # the far side of the mesh, dimmer, then the near side
    for k in range(9):
        a = 180 + k * 22.5
        p = np.array([[radius(t) * math.cos(math.radians(a)),
                       apex[1] + t * (rim_y - apex[1]) + rim_ry * t * math.sin(math.radians(a))] for t in ts])
        _mesh_stroke(P, p, 0.9, alpha=0.45)
    for t in (0.35, 0.6, 0.82):
        _mesh_stroke(P, ring(t, 180, 360), 0.9, alpha=0.45)
    _mesh_stroke(P, ring(1.0, 180, 360), 1.4, alpha=0.6)
    for k in range(9):
        a = k * 22.5
        p = np.array([[radius(t) * math.cos(math.radians(a)),
                       apex[1] + t * (rim_y - apex[1]) + rim_ry * t * math.sin(math.radians(a))] for t in ts])
        _mesh_stroke(P, p, 1.2)
    for t in (0.35, 0.6, 0.82):
        _mesh_stroke(P, ring(t, 0, 180), 1.2)
    _mesh_stroke(P, front, 2.0)
    for k in range(11):
        a = k * 18.0
        _lead(P, rim_rx * math.cos(math.radians(a)), rim_y + rim_ry * math.sin(math.radians(a)) + 2.2)
    _float(P, 0, apex[1] - 6)
    # bubbles shed by the falling net
    for bx, by, br in ((-30, -34, 2.4), (-36, -44, 1.6), (33, -28, 2.0), (40, -40, 1.4), (-22, -52, 1.2)):
        P.shape(ellipse(bx, by, br, br), None, outline='#d8f4ff', width=0.5, alpha=0.8)
        P.fill(ellipse(bx - br * 0.3, by - br * 0.3, br * 0.3, br * 0.3), WHITE, alpha=0.8)


def net_full(c, x, y):
    """A haul hung up for show (the result screen): the mouth gathered shut
    and the bag heavy with fish."""
    y -= 4.0
    P = Painter(c, Xf(x, y), 1.2)
    bag = path(bez((-4, -40), (-14, -24), (-46, -14), (-46, 14)),
               bez((-46, 14), (-46, 42), (-22, 52), (0, 52)),
               bez((0, 52), (22, 52), (46, 42), (46, 14)),
               bez((46, 14), (46, -14), (14, -24), (4, -40)))
    P.fill(bag, '#0d2a44', alpha=0.35)
    # the catch, drawn on its own sheet and cut to the bag
    inside = Canvas(c.w, c.h, c.ss)
    creatures.tuna(inside, x + 4, y + 26, 1, scale=0.72, flip=True)
    creatures.young_fish(inside, x - 22, y + 6, 2, scale=0.8)
    creatures.shark(inside, x + 28, y + 2, 3, scale=0.42)
    creatures.young_fish(inside, x + 12, y - 8, 0, scale=0.7, flip=True)
    creatures.tuna(inside, x - 8, y + 40, 3, scale=0.6)
    creatures.young_fish(inside, x - 26, y + 30, 1, scale=0.62, flip=True)
    creatures.egg(inside, x + 26, y + 38, 0, scale=0.8)
    inside.keep_inside(P.xf(bag))
    c.paste(inside, 0, 0)
    clip = P.xf(bag)
    P.fill(bag, '#1a4a6a', alpha=0.18)
    for k in range(-10, 11):
        o = k * 10.0
        _mesh_stroke(P, pts([(o - 60, -60), (o + 60, 60)]), 0.8, clip=clip)
        _mesh_stroke(P, pts([(o + 60, -60), (o - 60, 60)]), 0.8, clip=clip)
    _mesh_stroke(P, np.concatenate([bag, bag[:1]]), 1.6)
    # the gathered lead line hangs in a cluster under the bag
    for k in range(7):
        a = 40 + k * 16.7
        _lead(P, 40 * math.cos(math.radians(a)), 44 + 10 * math.sin(math.radians(a)))
    P.line(pts([(-6, -40), (6, -40)]), INK, 5.0)
    P.line(pts([(-5, -40), (5, -40)]), '#c7743a', 3.2)
    _float(P, 0, -47)
    _drops(P, ((-18, 58, 1.0), (6, 61, 1.1), (24, 57, 0.9), (-5, 64, 0.7)))


def net_drawn_up(c, x, y):
    """Drawn up: the mouth pulled shut under the float, the mesh hanging in
    wet folds to the gathered leads. Nothing shows inside it, so the same
    picture serves a rich haul and an empty one."""
    P = Painter(c, Xf(x, y), 1.2)
    top, bottom = -38.0, 36.0

    def half(v):
        # the bundle's half width, v = 0 at the shut mouth, 1 at the leads
        return 4.0 + 30.0 * math.sin(v * math.pi / 2) ** 1.3 * (1.0 - 0.25 * v ** 6)

    def at(u, v):
        # the bottom sags in the middle, where the wet twine bunches
        return (u * half(v), top + v * (bottom - top) + 6.0 * (1.0 - u * u) * v ** 4)

    vs = np.linspace(0.0, 1.0, 40)
    left = pts([at(-1.0, v) for v in vs])
    right = pts([at(1.0, v) for v in vs[::-1]])
    foot = pts([at(u, 1.0) for u in np.linspace(-1.0, 1.0, 24)])
    bag = np.concatenate([left, foot[1:-1], right])
    clip = P.xf(bag)
    P.fill(bag, '#0d2a44', alpha=0.38)
    # the folds: dark hollows between lighter ridges of bunched twine
    for k in range(-3, 4):
        hollow = pts([at((k + 0.5) / 3.8, v) for v in vs])
        P.line(hollow, '#081c30', 5.0, clip=clip, alpha=0.5)
        ridge = pts([at(k / 3.8, v) for v in vs])
        P.line(ridge, '#cfeefa', 1.8, clip=clip, alpha=0.25)
    # the mesh, its diamonds squeezed towards the mouth
    ws = np.linspace(0.0, 1.0, 30)
    for k in range(-11, 12):
        for s in (1.0, -1.0):
            p = pts([at(k * 0.24 + s * 2.4 * (v - 0.5), v) for v in ws])
            _mesh_stroke(P, p, 0.75, clip=clip, alpha=0.9)
    _mesh_stroke(P, np.concatenate([bag, bag[:1]]), 1.5)
    # the lead line gathered into a heavy cluster under the bundle
    for lx, ly in ((-22, 30), (22, 30), (-15, 37), (15, 37), (-7, 41), (7, 41), (0, 43)):
        _lead(P, lx, ly, 3.2)
    # the mouth pulled shut, the line bound round it
    P.line(pts([(-5, top - 1), (5, top - 1)]), INK, 5.0)
    P.line(pts([(-4, top - 1), (4, top - 1)]), '#c7743a', 3.2)
    _float(P, 0, top - 8)
    # water running off the twine and dripping from the leads
    for sx, sy, ln in ((-20, -4, 16), (-8, -18, 12), (11, 2, 18), (23, -6, 12)):
        P.line(pts([(sx, sy), (sx * 1.04, sy + ln)]), '#d8f4ff', 0.9, clip=clip, alpha=0.55)
    _drops(P, ((-15, 48, 1.0), (2, 52, 1.1), (16, 47, 0.9), (-5, 58, 0.7), (9, 60, 0.6)))


# --- the fisher ---------------------------------------------------------------

COAT, COAT_SHADE, TROUSERS, BOOT, SKIN, BEARD = '#ffc83a', '#e8932a', '#2f4a7a', '#2b2f3a', '#f4c49c', '#f2f0ea'
GROUND = 45.0     # local y of the soles: tile row 93, the walkway at y 120
THIGH, SHIN, UPPER_ARM, FOREARM = 12.0, 11.5, 8.5, 7.5


def _leg(a_deg, knee_deg):
    a, k = math.radians(a_deg), math.radians(a_deg - knee_deg)
    knee = np.array([-math.sin(a) * THIGH, math.cos(a) * THIGH])
    ankle = knee + np.array([-math.sin(k) * SHIN, math.cos(k) * SHIN])
    return knee, ankle


def _arm(shoulder, a_deg):
    a = math.radians(a_deg)
    elbow = shoulder + np.array([-math.sin(a) * UPPER_ARM, math.cos(a) * UPPER_ARM])
    f = math.radians(a_deg + 30 + max(a_deg, 0) * 0.5)
    return elbow, elbow + np.array([-math.sin(f) * FOREARM, math.cos(f) * FOREARM])


def fisher(c, x, y, legs=(0.0, 0.0), knees=(0.0, 0.0), arms=(0.0, 0.0), breath=0.0, lift=0.0, sway=0.0):
    """legs/knees/arms are (near, far) angles in degrees, positive forward;
    breath lifts the chest; lift raises the hips off the stance leg; sway
    swings the float hanging from the rod tip (-1..1)."""
    P = Painter(c, Xf(x, y), 1.5)
    ext = max(_leg(a, k)[1][1] for a, k in zip(legs, knees))
    hip = np.array([1.0, GROUND - 4.0 - ext - lift])
    up = hip[1] - (GROUND - 4.0 - THIGH - SHIN)      # the whole upper body rides on the hips
    chest = up - breath
    shoulder = np.array([-1.0, -2.0 + chest])

    def draw_leg(a, k, near):
        knee, ankle = _leg(a, k)
        knee, ankle = hip + knee, hip + ankle
        col = TROUSERS if near else shade(TROUSERS, 0.72)
        P.line(pts([hip, knee, ankle]), INK, 9.0)
        P.line(pts([hip, knee, ankle]), col, 6.0)
        tilt = 0.5 * (a - k) if ankle[1] < GROUND - 4.5 else 0.0
        boot = rotate(path(bez((-7.5, 4), (-8.5, 1), (-7, -1.5), (-3, -1.5)),
                           bez((-3, -1.5), (-2.5, -4.5), (3.5, -4.5), (3.5, -2)),
                           bez((3.5, -2), (3.5, 1), (3.5, 3), (3, 4))), -tilt) + ankle
        P.shape(np.concatenate([boot, boot[:1]]), BOOT if near else shade(BOOT, 0.8))
        P.line(rotate(pts([(-7.0, 3.1), (2.6, 3.1)]), -tilt) + ankle, '#8696ad', 1.1)

    def draw_arm(a, near):
        elbow, hand = _arm(shoulder, a)
        col = COAT if near else shade(COAT, 0.78)
        P.line(pts([shoulder, elbow, hand]), INK, 8.6)
        P.line(pts([shoulder, elbow, hand]), col, 5.6)
        P.shape(ellipse(hand[0], hand[1], 2.8, 2.8), SKIN if near else shade(SKIN, 0.85), width=1.2)

    draw_leg(legs[1], knees[1], False)
    draw_arm(arms[1], False)
    # the rod rides in the near hand; drawn early so it passes behind him
    hand = _arm(shoulder, arms[0])[1]
    butt, tip = hand + (-2.0, 4.0), hand + (25.0, -47.0)
    P.line(pts([butt, tip]), INK, 3.4)
    P.line(pts([butt, tip]), '#a0622f', 1.8)
    P.line(pts([tip + (-1.1, 2.0), tip]), '#e0483a', 1.8)
    bob = tip + (4.5 - 2.5 * sway, 12.0)
    P.line(path(bez(tip, tip + (4, 3), bob + (0.5 * sway, -4), bob)), '#e6eef5', 0.8)
    P.shape(ellipse(bob[0], bob[1] + 1.5, 1.6, 2.2), '#e0452e', width=0.7)
    draw_leg(legs[0], knees[0], True)

    coat = path(bez((-9, -1 + chest), (-12, 6 + up), (-13, 14 + up), (-12.5, 21 + up)),
                bez((-12.5, 21 + up), (-5, 23 + up), (6, 23 + up), (12.5, 21 + up)),
                bez((12.5, 21 + up), (12.5, 12 + up), (11, 3 + chest), (8, -3 + chest)),
                bez((8, -3 + chest), (3, -6 + chest), (-6, -6 + chest), (-9, -1 + chest)))
    P.shape(coat, P.grad((-13, 0), (13, 0), [(0.0, '#ffe07a'), (0.45, COAT), (1.0, COAT_SHADE)]))
    cclip = P.xf(coat)
    P.line(path(bez((-7.5, -2 + chest), (-9, 6 + up), (-10, 14 + up), (-9.5, 23 + up))), INK, 1.0,
           clip=cclip, alpha=0.55)
    for k, by in enumerate((3.0, 9.5, 16.0)):
        P.fill(ellipse(-7.2 - k * 0.5, by + up - breath * (1 - k / 3), 1.2, 1.2), '#8a4a1e', clip=cclip)
    P.line(pts([(-13, 14 + up), (13, 14 + up)]), '#b86a1a', 1.1, clip=cclip, alpha=0.5)

    # head, beard and the sou'wester
    hx, hy = -1.5, -15.5 + chest
    P.shape(ellipse(hx, hy, 9.6, 10.0), P.rgrad((hx - 4, hy - 4), 14, ['#ffdcbf', SKIN, '#dca07a']))
    P.shape(ellipse(hx + 7.6, hy + 0.8, 2.4, 3.2), SKIN, width=1.1)
    P.fill(ellipse(hx + 7.6, hy + 0.8, 1.0, 1.6), '#d08a6a')
    beard = path(bez((hx - 10.5, hy + 3), (hx - 12, hy + 10), (hx - 4, hy + 13), (hx + 2.5, hy + 10.5)),
                 bez((hx + 2.5, hy + 10.5), (hx + 7, hy + 8.5), (hx + 7, hy + 5), (hx + 5.5, hy + 3.5)),
                 bez((hx + 5.5, hy + 3.5), (hx + 2, hy + 6), (hx - 6, hy + 6), (hx - 10.5, hy + 3)))
    P.shape(beard, P.grad((hx, hy + 2), (hx, hy + 14), [WHITE, '#cfd4de']))
    P.line(path(bez((hx - 8, hy + 3.5), (hx - 6, hy + 5), (hx - 3, hy + 5), (hx - 1, hy + 4))), '#cfd4de', 1.6)
    P.shape(ellipse(hx - 10.2, hy + 0.6, 3.4, 2.9), '#f59a86', width=1.2)
    P.fill(ellipse(hx - 11.0, hy - 0.3, 1.1, 0.8), WHITE, alpha=0.7)
    P.fill(ellipse(hx - 4.6, hy - 2.2, 1.45, 1.95), INK)
    P.fill(ellipse(hx - 5.0, hy - 3.0, 0.55, 0.55), WHITE)
    P.line(pts([(hx - 7.8, hy - 5.4), (hx - 2.4, hy - 6.0)]), '#e4e6ec', 2.0)
    P.line(pts([(hx - 7.8, hy - 5.4), (hx - 2.4, hy - 6.0)]), INK, 0.5, alpha=0.5)
    P.fill(ellipse(hx - 3.0, hy + 0.6, 2.0, 1.3), '#ff8f80', alpha=0.45)
    crown = path(bez((hx - 8.5, hy - 8), (hx - 9.5, hy - 21), (hx + 9.5, hy - 22), (hx + 9, hy - 8)),
                 bez((hx + 9, hy - 8), (hx + 3, hy - 10), (hx - 4, hy - 10), (hx - 8.5, hy - 8)))
    P.shape(crown, P.grad((hx - 9, hy - 20), (hx + 9, hy - 8), ['#ffe58a', COAT, COAT_SHADE]))
    P.line(path(bez((hx - 8.6, hy - 11), (hx - 3, hy - 13), (hx + 4, hy - 13), (hx + 9.2, hy - 11))),
           '#c9741e', 1.5, clip=P.xf(crown))
    P.fill(ellipse(hx - 3.5, hy - 17, 2.6, 1.6), WHITE, alpha=0.55)
    brim = path(bez((hx - 15, hy - 8.5), (hx - 8, hy - 12), (hx + 8, hy - 12), (hx + 17, hy - 5)),
                bez((hx + 17, hy - 5), (hx + 19, hy - 3), (hx + 18, hy - 1), (hx + 15, hy - 2)),
                bez((hx + 15, hy - 2), (hx + 6, hy - 7.5), (hx - 6, hy - 8), (hx - 14.5, hy - 6.2)),
                bez((hx - 14.5, hy - 6.2), (hx - 16.5, hy - 6), (hx - 16.5, hy - 7.5), (hx - 15, hy - 8.5)))
    P.shape(brim, P.grad((hx, hy - 12), (hx, hy - 2), [COAT, COAT_SHADE]))
    # collar
    P.shape(path(bez((hx - 6, hy + 9.5), (hx - 2, hy + 11), (hx + 5, hy + 11), (hx + 9, hy + 9)),
                 bez((hx + 9, hy + 9), (hx + 9, hy + 12), (hx + 6, hy + 14), (hx + 3, hy + 14)),
                 bez((hx + 3, hy + 14), (hx, hy + 13.5), (hx - 3, hy + 13), (hx - 6, hy + 9.5))),
            COAT_SHADE, width=1.1)

    draw_arm(arms[0], True)


def fisher_tile(i):
    """Keyword arguments of fisher() for tile i of the sheet."""
    if i in (0, 1, 2, 3, 4):
        # idle: breathing; tile 4 is never shown and simply repeats the rest pose
        k = 0 if i == 4 else i
        b = 0.55 * (1 - math.cos(k * math.pi / 2))
        s = math.sin(k * math.pi / 2)
        # breathing in and out pass through the same chest height; the rod
        # hand and the dangling float tell the two halves apart
        return dict(breath=b, arms=(10.0 + b * 2.0 + s * 2.0, -6.0 - b), sway=s)
    if i == 5:
        # the first step: near foot reaching forward, weight still behind
        return dict(legs=(24.0, -18.0), knees=(8.0, 0.0), arms=(-18.0, 18.0))
    phi = (i - 6) * 2 * math.pi / 6
    near, far = 26.0 * math.sin(phi), -26.0 * math.sin(phi)
    kn = 40.0 * max(0.0, math.cos(phi))
    kf = 40.0 * max(0.0, -math.cos(phi))
    return dict(legs=(near, far), knees=(kn, kf), arms=(-22.0 * math.sin(phi), 22.0 * math.sin(phi)),
                lift=1.0 * abs(math.cos(phi)), sway=-math.cos(phi))


# --- the menu cursor ----------------------------------------------------------

def cursor(c, x, y):
    """A little fish nosing towards the selected button."""
    creatures.young_fish(c, x, y, 1, scale=0.7, flip=True)
