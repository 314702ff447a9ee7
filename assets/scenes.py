"""The three 800 x 600 backdrops and the menu buttons.

They share one sunset sea so the title, the round and the result feel like
one place at three moments. The round's backdrop is kept calmer and darker
than the sprites on it, so fish, net and pellets always read against it.
"""

import math

import numpy as np

import creatures
import gear
import lettering
from canvas import Canvas, arc, bez, ellipse, linear, mix, path, pts, rounded_rect, shade
from creatures import INK, WHITE

W, H = 800, 600

SKY = [(0.0, '#121a3a'), (0.30, '#1f2b5c'), (0.62, '#5a4a8e'), (0.84, '#c46f8e'), (1.0, '#ffb884')]
SEA_FAR = ['#4b5c9a', '#2a3f78']
WOOD, WOOD_DARK, WOOD_LIGHT = '#9a6a40', '#5e3c26', '#cf9f68'
SAND = ['#b99c68', '#8a7048']


# --- sky ----------------------------------------------------------------------

def sky(c, y1, sun=(640, None), stars_from=430, seed=1):
    c.fill_rect(0, 0, W, y1, linear((0, 0), (0, y1), SKY))
    rng = np.random.default_rng(seed)
    # stars only where no text is ever drawn
    for _ in range(26):
        x = rng.uniform(stars_from, W - 5)
        y = rng.uniform(4, y1 * 0.38)
        r = rng.uniform(0.5, 1.1)
        c.dot(x, y, r, '#fff6d8', alpha=rng.uniform(0.35, 0.85))
    sx, sy = sun[0], (y1 + 2 if sun[1] is None else sun[1])
    c.dot(sx, sy, 70, '#ffcf8a', alpha=0.25, blur=18)
    c.dot(sx, sy, 34, '#ffe3a0', alpha=0.5, blur=6)
    c.dot(sx, sy, 22, '#fff1c4')


def cloud(c, x, y, s, colour, alpha=1.0):
    puffs = [(-1.0, 0.1, 0.55), (-0.45, -0.25, 0.7), (0.25, -0.35, 0.8), (0.9, 0.0, 0.55)]
    for dx, dy, r in puffs:
        c.dot(x + dx * s, y + dy * s, r * s, colour, alpha=alpha)
    c.poly(rounded_rect(x - 1.5 * s, y - 0.1 * s, x + 1.45 * s, y + 0.45 * s, 0.27 * s), colour, alpha=alpha)


def lighthouse_island(c, x, y):
    """A far islet with a lighthouse: small, dim, on the horizon."""
    far = '#2a2450'
    c.poly(path(bez((x - 70, y), (x - 50, y - 14), (x - 20, y - 18), (x, y - 18)),
                bez((x, y - 18), (x + 25, y - 18), (x + 40, y - 10), (x + 60, y))), far)
    c.poly(pts([(x - 6, y - 17), (x + 6, y - 17), (x + 4, y - 46), (x - 4, y - 46)]), far)
    c.poly(pts([(x - 6, y - 49), (x + 6, y - 49), (x + 4.5, y - 54), (x - 4.5, y - 54)]), far)
    c.poly(pts([(x - 3.4, y - 46), (x + 3.4, y - 46), (x + 3.4, y - 50), (x - 3.4, y - 50)]), '#ffe9a8')
    c.dot(x, y - 48, 10, '#ffe9a8', alpha=0.35, blur=4)
    c.poly(pts([(x, y - 48), (x - 110, y - 62), (x - 110, y - 40)]), '#ffe9a8', alpha=0.10, blur=2)


def far_sea(c, y0, y1, sun_x=640):
    c.fill_rect(0, y0, W, y1, linear((0, y0), (0, y1), SEA_FAR))
    rng = np.random.default_rng(7)
    for k in range(40):
        y = rng.uniform(y0 + 1, y1 - 1)
        spread = 20 + (y - y0) * 4
        x = sun_x + rng.normal(0, spread * 0.5)
        w = rng.uniform(6, 22)
        c.stroke(pts([(x - w / 2, y), (x + w / 2, y)]), '#ffd9a0', 1.0, alpha=rng.uniform(0.35, 0.8))
    for k in range(30):
        x, y = rng.uniform(0, W), rng.uniform(y0 + 2, y1 - 1)
        c.stroke(pts([(x, y), (x + rng.uniform(8, 18), y)]), '#7d8cc4', 0.8, alpha=0.5)


# --- the pier -----------------------------------------------------------------

def pier(c, x0, x1, top, posts, depth=60, scale=1.0, water_fill=None, surface=None):
    """A plank walkway seen side-on; `top` is where the boots stand. Below
    `surface` the pilings are veiled by `water_fill` until they vanish."""
    s = scale
    face = top + 3 * s
    bottom = top + 13 * s
    # pilings first: they go down into the water behind the deck's face
    for px in posts:
        c.poly(pts([(px - 7 * s, bottom - 2), (px + 7 * s, bottom - 2), (px + 7 * s, bottom + depth * s),
                    (px - 7 * s, bottom + depth * s)]),
               linear((px - 7 * s, 0), (px + 7 * s, 0), [WOOD, WOOD_DARK]), outline=INK, width=1.2 * s)
        c.stroke(pts([(px - 2 * s, bottom + 4 * s), (px - 2 * s, bottom + depth * s - 4)]), WOOD_LIGHT, 1.0 * s,
                 alpha=0.35)
        if water_fill is not None:
            y0, y1 = surface, bottom + depth * s + 2

            def veil(X, Y, y0=y0, y1=y1):
                a = np.clip(0.25 + 0.75 * (Y - y0) / (y1 - y0), 0.0, 1.0) ** 1.3
                return np.concatenate([water_fill(X, Y), a[..., None]], axis=-1)
            c.poly(pts([(px - 9 * s, y0), (px + 9 * s, y0), (px + 9 * s, y1), (px - 9 * s, y1)]), veil)
    c.poly(pts([(x0 - 5, top), (x1 + 5, top), (x1 + 5, bottom), (x0 - 5, bottom)]),
           linear((0, top), (0, bottom), [(0.0, WOOD_LIGHT), (0.25, WOOD_LIGHT), (0.3, WOOD), (1.0, WOOD_DARK)]),
           outline=INK, width=1.3 * s)
    c.stroke(pts([(x0 - 5, face), (x1 + 5, face)]), INK, 1.0 * s, alpha=0.7)
    # the ends of the planks along the face, and a few nail heads
    rng = np.random.default_rng(3)
    x = x0 - 5
    while x < x1 + 5:
        w = rng.uniform(34, 52) * s
        c.stroke(pts([(x, face + 1), (x, bottom - 1)]), INK, 0.9 * s, alpha=0.45)
        c.dot(x + 4 * s, face + 5 * s, 0.9 * s, '#3a2718', alpha=0.8)
        c.dot(x + w - 4 * s, face + 5 * s, 0.9 * s, '#3a2718', alpha=0.8)
        x += w
    c.stroke(pts([(x0 - 5, top + 1.0 * s), (x1 + 5, top + 1.0 * s)]), '#f1cf98', 1.0 * s, alpha=0.7)


def bollard(c, x, top, s=1.0):
    c.poly(rounded_rect(x - 5 * s, top - 11 * s, x + 5 * s, top + 1, 2.5 * s),
           linear((x - 5 * s, 0), (x + 5 * s, 0), ['#6d7686', '#3b4250']), outline=INK, width=1.1 * s)
    c.poly(rounded_rect(x - 7 * s, top - 13 * s, x + 7 * s, top - 9.5 * s, 1.5 * s),
           linear((x - 7 * s, 0), (x + 7 * s, 0), ['#7c8596', '#454c5b']), outline=INK, width=1.1 * s)


# --- under water --------------------------------------------------------------

def water(c, surface, floor, stops):
    c.fill_rect(0, surface, W, H, linear((0, surface), (0, floor), stops))


def surface_line(c, y, seed=5, alpha=1.0):
    xs = np.linspace(-10, W + 10, 160)
    ys = y + 1.6 * np.sin(xs / 23.0) + 1.0 * np.sin(xs / 9.0 + 1.3)
    c.stroke(np.stack([xs, ys], axis=1), '#bfeef5', 2.2, alpha=0.8 * alpha)
    c.stroke(np.stack([xs, ys + 3.0], axis=1), '#8fd8e8', 1.2, alpha=0.35 * alpha)


def rays(c, surface, depth, xs, alpha=0.10, seed=11):
    rng = np.random.default_rng(seed)
    for x in xs:
        w0, w1 = rng.uniform(14, 26), rng.uniform(50, 90)
        lean = rng.uniform(-60, 40)
        fill = linear((0, surface), (0, surface + depth), [(0.0, '#d8fbff'), (1.0, '#2a8ab0')])
        c.poly(pts([(x - w0 / 2, surface), (x + w0 / 2, surface), (x + lean + w1 / 2, surface + depth),
                    (x + lean - w1 / 2, surface + depth)]),
               lambda X, Y, f=fill, s0=surface, d=depth: np.concatenate(
                   [f(X, Y), np.clip(1.0 - (Y - s0) / d, 0.0, 1.0)[..., None] ** 1.5], axis=-1),
               alpha=alpha * rng.uniform(0.7, 1.2), blur=6)


def caustics(c, y0, y1, seed=13, alpha=0.12):
    rng = np.random.default_rng(seed)
    for _ in range(70):
        x, y = rng.uniform(0, W), rng.uniform(y0, y1)
        w = rng.uniform(10, 28)
        a = alpha * (1.0 - (y - y0) / (y1 - y0))
        c.stroke(arc(x, y, w, w * 0.35, 200, 340, 10), '#d8fbff', 1.2, alpha=a)


def bubble(c, x, y, r, alpha=0.7):
    c.poly(ellipse(x, y, r, r, n=24), '#bfefff', alpha=0.12 * alpha)
    c.stroke(np.concatenate([ellipse(x, y, r, r, n=24), ellipse(x, y, r, r, n=24)[:1]]), '#d9f6ff',
             max(0.6, r * 0.22), alpha=alpha)
    c.dot(x - r * 0.35, y - r * 0.35, max(0.5, r * 0.25), WHITE, alpha=alpha)


def bubble_column(c, x, y_bottom, y_top, seed, alpha=0.6):
    rng = np.random.default_rng(seed)
    y = y_bottom
    while y > y_top:
        r = rng.uniform(1.2, 3.2) * (1.0 + 0.6 * (y_bottom - y) / max(1.0, y_bottom - y_top))
        bubble(c, x + 4 * math.sin(y / 17.0) + rng.uniform(-2, 2), y, r, alpha)
        y -= rng.uniform(14, 34)


def far_rocks(c, y_floor, colour, seed=17, alpha=1.0):
    """Low, blurred silhouettes of reef far behind: depth without detail."""
    rng = np.random.default_rng(seed)
    x = -40.0
    while x < W + 40:
        w = rng.uniform(80, 170)
        h = rng.uniform(30, 90)
        p = path(bez((x, y_floor + 4), (x + w * 0.1, y_floor - h), (x + w * 0.5, y_floor - h * 1.1),
                     (x + w * 0.6, y_floor - h * 0.7)),
                 bez((x + w * 0.6, y_floor - h * 0.7), (x + w * 0.75, y_floor - h * 0.45), (x + w, y_floor - h * 0.5),
                     (x + w * 1.05, y_floor + 4)))
        c.poly(p, colour, alpha=alpha, blur=1.5)
        x += w * rng.uniform(0.6, 0.95)


def kelp(c, x, base, height, seed, colour='#2f8a5a', alpha=1.0, sway=1.0):
    rng = np.random.default_rng(seed)
    for strand in range(3):
        h = height * rng.uniform(0.6, 1.0)
        ox = x + (strand - 1) * rng.uniform(5, 9)
        ys = np.linspace(base, base - h, 40)
        t = (base - ys) / h
        xs = ox + sway * (6 * np.sin(t * 5.0 + strand + seed) * t + 8 * t * (strand - 1))
        stem = np.stack([xs, ys], axis=1)
        col = shade(colour, 0.8 + 0.2 * strand)
        c.stroke(stem, INK, 6.0 - strand * 0.8, alpha=0.55 * alpha)
        c.stroke(stem, col, 4.2 - strand * 0.8, alpha=alpha)
        # broad blades along the stem, alternating sides, bending upward
        for k in range(4, 40, 6):
            px, py = stem[k]
            side = 1 if (k // 6) % 2 else -1
            leaf = path(bez((px, py), (px + side * 4, py - 6), (px + side * 11, py - 9), (px + side * 15, py - 15)),
                        bez((px + side * 15, py - 15), (px + side * 7, py - 3), (px + side * 3, py + 1), (px, py)))
            c.poly(leaf, shade(col, 1.12), outline=INK, width=0.6, alpha=alpha)


def rock(c, x, y, w, h, colour='#5d6f86', alpha=1.0):
    p = path(bez((x - w, y), (x - w, y - h * 0.8), (x - w * 0.4, y - h), (x, y - h)),
             bez((x, y - h), (x + w * 0.6, y - h), (x + w, y - h * 0.6), (x + w, y)))
    c.poly(p, linear((x, y - h), (x, y), [shade(colour, 1.2), colour, shade(colour, 0.7)]),
           outline=INK, width=1.2, alpha=alpha)
    c.poly(path(bez((x - w * 0.7, y - h * 0.55), (x - w * 0.5, y - h * 0.9), (x, y - h * 0.95), (x + w * 0.3, y - h * 0.8)),
                bez((x + w * 0.3, y - h * 0.8), (x - w * 0.1, y - h * 0.75), (x - w * 0.5, y - h * 0.7),
                    (x - w * 0.7, y - h * 0.55))), WHITE, alpha=0.18 * alpha)


def coral(c, x, base, s, colour='#e8708a', seed=19, alpha=1.0):
    rng = np.random.default_rng(seed)

    def branch(p, ang, length, width, depth):
        q = p + length * np.array([math.cos(math.radians(ang)), -math.sin(math.radians(ang))])
        c.stroke(pts([p, q]), INK, width + 1.6, alpha=0.6 * alpha)
        c.stroke(pts([p, q]), colour, width, alpha=alpha)
        if depth > 0:
            for d in (-28, 24):
                branch(q, ang + d + rng.uniform(-8, 8), length * 0.72, width * 0.75, depth - 1)
        else:
            c.dot(q[0], q[1], width * 0.6, shade(colour, 1.3), alpha=alpha)
    branch(np.array([x, base]), 90, 18 * s, 4.5 * s, 3)


def starfish(c, x, y, r, deg=0.0, colour='#ff8c5a'):
    p = []
    for k in range(10):
        a = math.radians(deg - 90 + k * 36)
        rr = r if k % 2 == 0 else r * 0.45
        p.append((x + rr * math.cos(a), y + rr * math.sin(a) * 0.8))
    c.poly(pts(p), colour, outline=INK, width=1.0)
    for k in range(5):
        a = math.radians(deg - 90 + k * 72)
        c.dot(x + r * 0.5 * math.cos(a), y + r * 0.5 * math.sin(a) * 0.8, 0.8, '#ffe0b0')


def shell(c, x, y, s, colour='#f3d6c6'):
    p = path(bez((x - 5 * s, y), (x - 5 * s, y - 5 * s), (x + 5 * s, y - 5 * s), (x + 5 * s, y)),
             bez((x + 5 * s, y), (x + 2 * s, y + 1.5 * s), (x - 2 * s, y + 1.5 * s), (x - 5 * s, y)))
    c.poly(p, colour, outline=INK, width=0.9)
    for k in (-3, -1, 1, 3):
        c.stroke(pts([(x, y + 0.5 * s), (x + k * 1.2 * s, y - 3.8 * s)]), '#c09a8a', 0.7)


def seabed(c, y, seed=23, dim=0.0):
    rng = np.random.default_rng(seed)
    xs = np.linspace(-10, W + 10, 120)
    ys = y + 2.2 * np.sin(xs / 61.0 + 0.7) + 1.4 * np.sin(xs / 23.0)
    top = np.stack([xs, ys], axis=1)
    sand = np.concatenate([top, pts([(W + 10, H + 10), (-10, H + 10)])])
    stops = [mix(SAND[0], '#143a5e', dim), mix(SAND[1], '#0d2746', dim)]
    c.poly(sand, linear((0, y - 3), (0, H), stops), outline=INK, width=1.0)
    c.stroke(top + (0, 1.6), shade(stops[0], 1.25), 1.2, alpha=0.7)
    for _ in range(60):
        px, py = rng.uniform(0, W), rng.uniform(y + 5, H - 1)
        c.dot(px, py, rng.uniform(0.6, 1.6), shade(stops[1], rng.uniform(0.6, 1.3)), alpha=0.8)
    for _ in range(9):
        px, py = rng.uniform(20, W - 20), rng.uniform(y + 6, H - 3)
        c.stroke(arc(px, py, rng.uniform(8, 16), 2.5, 200, 340, 10), shade(stops[0], 0.8), 0.9, alpha=0.7)


# --- the round ----------------------------------------------------------------

SURFACE = 136
FLOOR = 586


def sea_backdrop():
    c = Canvas(W, H)
    sky(c, 104, sun=(640, 106))
    cloud(c, 505, 52, 22, '#7a5c96', 0.85)
    cloud(c, 720, 34, 16, '#6a5290', 0.8)
    cloud(c, 600, 78, 12, '#d88a9a', 0.55)
    lighthouse_island(c, 140, 104)
    far_sea(c, 104, 122)
    deep = [(0.0, '#2e9ab8'), (0.25, '#1d7199'), (0.6, '#124b78'), (1.0, '#0a2a52')]
    water(c, SURFACE - 6, FLOOR, deep)
    rays(c, SURFACE, 360, [70, 210, 330, 470, 600, 730], alpha=0.10)
    caustics(c, SURFACE + 4, SURFACE + 80)
    far_rocks(c, FLOOR, '#0f3a64', seed=17)
    far_rocks(c, FLOOR + 2, '#0c3158', seed=29)
    kelp(c, 40, FLOOR + 2, 150, 1, colour='#1f6a58', alpha=0.85)
    kelp(c, 250, FLOOR + 2, 95, 2, colour='#1f6a58', alpha=0.7)
    kelp(c, 540, FLOOR + 2, 120, 3, colour='#1f6a58', alpha=0.8)
    kelp(c, 770, FLOOR + 2, 170, 4, colour='#1f6a58', alpha=0.85)
    coral(c, 648, FLOOR + 2, 1.0, colour='#c8607e', alpha=0.85)
    coral(c, 150, FLOOR + 3, 0.7, colour='#b86a9a', seed=31, alpha=0.8)
    for k, (bx, top) in enumerate(((95, 360), (430, 420), (700, 330))):
        bubble_column(c, bx, FLOOR - 12, top, 40 + k, alpha=0.45)
    seabed(c, FLOOR, dim=0.35)
    rock(c, 330, FLOOR + 6, 24, 16, '#4f6079')
    rock(c, 352, FLOOR + 8, 12, 9, '#566883')
    rock(c, 705, FLOOR + 7, 30, 19, '#4a5a73')
    starfish(c, 470, FLOOR + 7, 6.5, 12, '#e07a50')
    shell(c, 220, FLOOR + 8, 1.0)
    shell(c, 590, FLOOR + 9, 0.8, '#e8c8d8')
    pier(c, 0, W, 120, posts=[60, 230, 400, 570, 740], depth=110,
         water_fill=linear((0, SURFACE - 6), (0, FLOOR), deep), surface=SURFACE + 2)
    surface_line(c, SURFACE)
    bollard(c, 18, 120)
    bollard(c, 782, 120)
    return c


# --- buttons ------------------------------------------------------------------

BUTTON_W, BUTTON_H = 240, 40


def button(label):
    c = Canvas(BUTTON_W, BUTTON_H)
    body = rounded_rect(3, 3, BUTTON_W - 3, BUTTON_H - 3, 16)
    c.poly(body + (0, 1.6), INK, alpha=0.45)
    c.poly(body, linear((0, 3), (0, BUTTON_H - 3), [(0.0, '#3cc6d6'), (0.5, '#1f94b8'), (1.0, '#17668f')]),
           outline=INK, width=1.6)
    c.poly(rounded_rect(10, 6, BUTTON_W - 10, 17, 6), WHITE, alpha=0.22)
    # a rope line and two rivets, as if the sign were nailed to the pier
    c.stroke(pts([(18, BUTTON_H - 9), (BUTTON_W - 18, BUTTON_H - 9)]), '#0f4a6c', 1.0, alpha=0.35)
    for x in (14, BUTTON_W - 14):
        c.dot(x, BUTTON_H / 2, 2.6, '#f0c860', outline=INK, width=0.8)
        c.dot(x - 0.7, BUTTON_H / 2 - 0.8, 0.8, WHITE, alpha=0.8)
    size = 13.0
    width = lettering.measure(label, size)
    x = (BUTTON_W - width) / 2
    base = BUTTON_H / 2 + (size * lettering.ASC) / 2 - 0.5
    letters, _ = lettering.layout(label, x, base, size)
    lettering.draw(c, letters, INK, 7.4, offset=(0, 1.2), alpha=0.6)
    lettering.draw(c, letters, INK, 7.0)
    lettering.draw(c, letters, WHITE, 3.6)
    return c


def menu_cursor():
    c = Canvas(40, 40)
    gear.cursor(c, 20, 20)
    return c


def pellet():
    c = Canvas(12, 12)
    gear.pellet(c, 6, 6)
    return c


# --- the touch controls -------------------------------------------------------

# One sheet, one tile each, in the order the window cuts them: walk left, walk
# right, food, net, back to the title, the options' gear. The window scales
# them to a thumb's size on any screen, so they are drawn large.
TOUCH_TILE = 160
TOUCH_BUTTONS = ('left', 'right', 'food', 'net', 'back', 'options')


def _touch_disc(c, x, y, r, stops, rope):
    """A round sign like the menu's, seen from the front: shadow, body, a
    rope ring and four rivets."""
    c.poly(ellipse(x, y + 3.5, r, r), INK, alpha=0.45)
    c.poly(ellipse(x, y, r, r), linear((0, y - r), (0, y + r), stops), outline=INK, width=3.2)
    c.poly(ellipse(x, y - r * 0.55, r * 0.62, r * 0.26), WHITE, alpha=0.2)
    ring = ellipse(x, y, r * 0.84, r * 0.84)
    c.stroke(np.concatenate([ring, ring[:1]]), rope, 2.0, alpha=0.45)
    for k in range(4):
        a = math.radians(45 + 90 * k)
        rx, ry = x + r * 0.84 * math.cos(a), y + r * 0.84 * math.sin(a)
        c.dot(rx, ry, 4.2, '#f0c860', outline=INK, width=1.3)
        c.dot(rx - 1.1, ry - 1.3, 1.3, WHITE, alpha=0.8)


def _touch_glyph(c, p, width):
    """A white shape with the lettering's ink rim and drop shadow."""
    c.poly(p + (0, 3.0), INK, outline=INK, width=width, alpha=0.5)
    c.poly(p, WHITE, outline=INK, width=width)


def _arrow(x, y, s, flip):
    """A fat arrow pointing left (or right), its tip at x - s."""
    d = -1 if flip else 1
    shape = [(-1.0, 0.0), (-0.1, -0.78), (-0.1, -0.36), (0.95, -0.36), (0.95, 0.36), (-0.1, 0.36), (-0.1, 0.78)]
    return pts([(x + d * px * s, y + py * s) for px, py in shape])


def _cog(x, y, s, teeth=8):
    """A cog wheel's outline of radius s, its teeth square-cut."""
    p = []
    for k in range(teeth):
        a = 2 * math.pi * k / teeth
        for da, rr in ((-0.42, 0.74), (-0.26, 1.0), (0.26, 1.0), (0.42, 0.74)):
            b = a + da * 2 * math.pi / teeth
            p.append((x + s * rr * math.cos(b), y + s * rr * math.sin(b)))
    return pts(p)


def touch_controls():
    t = TOUCH_TILE
    c = Canvas(t * len(TOUCH_BUTTONS), t)
    sea = [(0.0, '#3cc6d6'), (0.5, '#1f94b8'), (1.0, '#17668f')]
    buoy = [(0.0, '#ffa074'), (0.55, '#ef6a46'), (1.0, '#b93a28')]
    r = t / 2 - 9
    for i, name in enumerate(TOUCH_BUTTONS):
        x, y = t * i + t / 2, t / 2 - 1.5
        _touch_disc(c, x, y, r, buoy if name == 'back' else sea, '#7a2a1c' if name == 'back' else '#0f4a6c')
        if name in ('left', 'right'):
            _touch_glyph(c, _arrow(x, y, r * 0.5, name == 'right'), 3.0)
        elif name == 'food':
            # three pellets on their way down
            for px, py, s in ((-20, -22, 3.2), (17, -6, 3.5), (-5, 22, 3.8)):
                gear.pellet(c, x + px, y + py, scale=s)
        elif name == 'net':
            gear.net_open(c, x, y + 1, scale=0.76)
        elif name == 'options':
            _touch_glyph(c, _cog(x, y, r * 0.5), 3.0)
            c.poly(ellipse(x, y, r * 0.17, r * 0.17), '#17668f', outline=INK, width=3.0)
        else:
            # a hook-shaped arrow turning back, towards the title
            bend = np.concatenate([pts([(x + r * 0.42, y + r * 0.42), (x + r * 0.42, y - r * 0.02)]),
                                   arc(x + r * 0.02, y - r * 0.02, r * 0.4, r * 0.4, 0, -180, 24),
                                   pts([(x - r * 0.38, y + r * 0.1)])])
            c.stroke(bend + (0, 3.0), INK, 17.0, alpha=0.5)
            c.stroke(bend, INK, 17.0)
            c.stroke(bend, WHITE, 10.0)
            head = pts([(x - r * 0.62, y + r * 0.02), (x - r * 0.14, y + r * 0.02), (x - r * 0.38, y + r * 0.42)])
            _touch_glyph(c, head, 3.0)
    return c


# --- the big lettering --------------------------------------------------------

def big_word(c, text, cx, base, size, wave=None, stops=('#fff3a8', '#ffc93c', '#ff8a2a'), stroke=None):
    stroke = size * 0.30 if stroke is None else stroke
    width = lettering.measure(text, size)
    x = cx - width / 2
    letters, _ = lettering.layout(text, x, base, size, wave=wave)
    top = base - size * lettering.ASC
    lettering.draw(c, letters, '#0a1230', stroke + size * 0.2, offset=(size * 0.05, size * 0.09), alpha=0.55,
                   blur=size * 0.02)
    lettering.draw(c, letters, INK, stroke + size * 0.13)
    fill = linear((0, top + size * 0.2), (0, base + size * 0.1), list(stops))
    lettering.draw(c, letters, fill, stroke)
    lettering.draw(c, letters, WHITE, stroke * 0.22, offset=(-stroke * 0.16, -stroke * 0.2), alpha=0.55)
    return letters


# --- the title ----------------------------------------------------------------

def title_backdrop():
    c = Canvas(W, H)
    horizon = 214
    surface = 262
    sky(c, horizon, sun=(400, horizon + 4), stars_from=0, seed=2)
    cloud(c, 110, 168, 24, '#8a5c96', 0.8)
    cloud(c, 690, 150, 28, '#7a5290', 0.8)
    cloud(c, 560, 196, 14, '#e08e94', 0.6)
    lighthouse_island(c, 96, horizon)
    far_sea(c, horizon, surface - 10, sun_x=400)
    deep = [(0.0, '#33a6c2'), (0.3, '#1f7aa2'), (0.7, '#145283'), (1.0, '#0c3160')]
    water(c, surface - 6, 580, deep)
    rays(c, surface, 330, [90, 250, 400, 560, 720], alpha=0.13, seed=12)
    caustics(c, surface + 4, surface + 70, seed=14)
    far_rocks(c, 580, '#114070', seed=18)
    kelp(c, 30, 582, 190, 5, colour='#237a5e')
    kelp(c, 770, 582, 210, 6, colour='#237a5e')
    kelp(c, 180, 582, 110, 7, colour='#237a5e', alpha=0.9)
    coral(c, 640, 582, 1.2, colour='#e0708e', seed=21)
    seabed(c, 578, seed=24, dim=0.2)
    rock(c, 540, 584, 26, 18, '#5a6c86')
    rock(c, 110, 586, 20, 13, '#5a6c86')
    starfish(c, 300, 590, 8, -10)
    shell(c, 470, 590, 1.2)
    for k, (bx, top) in enumerate(((60, 300), (745, 280), (600, 360))):
        bubble_column(c, bx, 560, top, 60 + k, alpha=0.6)

    # the cast: the shark prowls under the menu, the smaller fish flee
    creatures.shark(c, 132, 505, 1, scale=0.9, flip=True, mouth_open=0.8)
    creatures.tuna(c, 690, 420, 2, scale=1.0)
    creatures.young_fish(c, 610, 468, 1, scale=1.0)
    creatures.young_fish(c, 665, 500, 3, scale=0.8)
    creatures.young_fish(c, 118, 360, 0, scale=0.9, flip=True)
    creatures.egg(c, 360, 573, 0, scale=1.0)
    creatures.egg(c, 384, 575, 2, scale=0.9)

    # the menu sits on a calm panel so the labels never fight the scene
    c.poly(rounded_rect(206, 352, 594, 526, 22), '#071a33', alpha=0.5, outline='#071a33', width=0.0)
    c.stroke(np.concatenate([rounded_rect(206, 352, 594, 526, 22), rounded_rect(206, 352, 594, 526, 22)[:1]]),
             '#bfe9f5', 1.2, alpha=0.35)

    # the pier and the fisher on it, the net at his feet
    pier(c, 560, 820, 250, posts=[600, 735], depth=90, scale=1.0,
         water_fill=linear((0, surface - 6), (0, 580), deep), surface=surface + 2)
    gear.fisher(c, 690, 205, **gear.fisher_tile(0))
    surface_line(c, surface)

    def wave(i):
        return 6.0 * math.sin(i * 1.1 + 0.4), 4.0 * math.sin(i * 1.3 + 1.0)
    word, size = 'seahau' + lettering.HOOK_L, 62
    letters, _ = lettering.layout(word, 400 - lettering.measure(word, size) / 2, 142, size, wave=wave)
    # the "l" is a hook dangling on a line from somewhere above; the barb
    # goes down first so the letter's outline seats it on the shank
    hook = letters[-1][0]
    top, tip = hook[0], hook[-1]
    c.poly(pts([tip + (-6, -2), tip + (-6, 22), tip + (-27, 32)]), '#ffb43a', outline=INK, width=2.8)
    big_word(c, word, 400, 142, size, wave=wave)
    ring = ellipse(top[0], top[1] - 13, 5, 5)
    c.stroke(pts([(top[0], 0), (top[0], top[1] - 18)]), '#e6eef5', 1.6, alpha=0.9)
    c.stroke(np.concatenate([ring, ring[:1]]), INK, 4.2)
    c.stroke(np.concatenate([ring, ring[:1]]), '#d4dde8', 2.0)
    return c


# --- the result ---------------------------------------------------------------

def gameover_backdrop():
    c = Canvas(W, H)
    sky(c, 70, sun=(620, 74), stars_from=0, seed=3)
    far_sea(c, 70, 86, sun_x=620)
    water(c, 80, 590, [(0.0, '#1f7198'), (0.3, '#134e7a'), (1.0, '#081e40')])
    rays(c, 86, 300, [120, 300, 520, 700], alpha=0.08, seed=15)
    far_rocks(c, 588, '#0d3358', seed=19)
    kelp(c, 40, 592, 200, 8, colour='#1f6a58', alpha=0.85)
    kelp(c, 760, 592, 230, 9, colour='#1f6a58', alpha=0.85)
    seabed(c, 584, seed=25, dim=0.35)
    for k, (bx, top) in enumerate(((110, 250), (690, 220))):
        bubble_column(c, bx, 570, top, 80 + k, alpha=0.45)
    surface_line(c, 86, alpha=0.8)

    # the haul, hung up for show beside the results
    c.stroke(pts([(700, 78), (700, 300)]), '#e8d6a8', 1.4, alpha=0.8)
    gear.net_full(c, 700, 340)
    creatures.young_fish(c, 96, 420, 2, scale=1.1, flip=True)
    creatures.tuna(c, 110, 520, 1, scale=0.9, flip=True)

    # the panel: the three lines of the result land in its dark, plain rows
    panel = rounded_rect(170, 176, 612, 496, 26)
    c.poly(panel + (0, 4), '#020816', alpha=0.5, blur=3)
    c.poly(panel, '#06142c', alpha=0.88, outline='#0d2a4e', width=1.0)
    c.stroke(np.concatenate([panel, panel[:1]]), '#e8d6a8', 2.0, alpha=0.65)
    inner = rounded_rect(178, 184, 604, 488, 20)
    c.stroke(np.concatenate([inner, inner[:1]]), '#e8d6a8', 0.9, alpha=0.3)
    # a wave and a little fish between the score rows and the last line
    xs = np.linspace(230, 550, 120)
    c.stroke(np.stack([xs, 356 + 3 * np.sin((xs - 230) / 16.0)], axis=1), '#2e6f9a', 1.6, alpha=0.8)
    creatures.young_fish(c, 392, 356, 1, scale=0.55)
    big_word(c, 'result', 400, 130, 44, wave=lambda i: (3.0 * math.sin(i * 1.2), 3.0 * math.sin(i * 1.5)))
    return c
