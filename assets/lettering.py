"""The game's own rounded lettering, drawn as thick strokes.

Only the letters the game writes are here. Glyphs live in a box whose
x-height is 1 and whose baseline is y = 0, y pointing up; capitals and
ascenders reach 1.42, descenders -0.45. A word is laid out once, then drawn
several times (shadow, outline, fill, shine) so every layer lines up.
"""

import numpy as np

from canvas import arc, pts

ASC = 1.42
HOOK_L = '\u0142'   # the title's "l", bent into a fish hook


def _arc(cx, cy, rx, ry, a0, a1):
    # arc() is y-down; the glyph box is y-up, so flip the angles' sense
    p = arc(cx, -cy, rx, ry, -a0, -a1)
    p[:, 1] = -p[:, 1]
    return p


def _line(*p):
    return pts(p)


def _join(*parts):
    return np.concatenate([pts(p) for p in parts])


# Each glyph: (advance width, [strokes]); angles counter-clockwise from +x.
GLYPHS = {
    'a': (1.0, [_arc(0.5, 0.5, 0.5, 0.5, 0, 360), _line((1.0, 1.0), (1.0, 0.0))]),
    'c': (0.92, [_arc(0.5, 0.5, 0.5, 0.5, 40, 320)]),
    'e': (1.0, [_join(_line((0.02, 0.5), (1.0, 0.5)), _arc(0.5, 0.5, 0.5, 0.5, 0, 318))]),
    'g': (1.0, [_arc(0.5, 0.5, 0.5, 0.5, 0, 360),
                _join(_line((1.0, 1.0), (1.0, -0.1)), _arc(0.5, -0.1, 0.5, 0.38, 0, -160))]),
    'h': (1.0, [_line((0.0, ASC), (0.0, 0.0)),
                _join(_arc(0.5, 0.5, 0.5, 0.5, 180, 0), _line((1.0, 0.5), (1.0, 0.0)))]),
    'i': (0.0, [_line((0.0, 1.0), (0.0, 0.0)), _line((0.0, 1.42), (0.0, 1.42))]),
    'l': (0.46, [_join(_line((0.0, ASC), (0.0, 0.25)), _arc(0.3, 0.25, 0.3, 0.25, 180, 300))]),
    HOOK_L: (0.74, [_join(_line((0.0, ASC), (0.0, 0.34)), _arc(0.37, 0.34, 0.37, 0.4, 180, 360),
                          _line((0.74, 0.34), (0.74, 0.66)))]),
    'o': (1.0, [_arc(0.5, 0.5, 0.5, 0.5, 0, 360)]),
    'r': (0.72, [_line((0.0, 1.0), (0.0, 0.0)), _arc(0.62, 0.38, 0.62, 0.62, 180, 88)]),
    's': (0.86, [_join(_arc(0.43, 0.75, 0.43, 0.25, 25, 270), _arc(0.43, 0.25, 0.43, 0.25, 90, -155))]),
    't': (0.62, [_join(_line((0.18, 1.3), (0.18, 0.25)), _arc(0.45, 0.25, 0.27, 0.25, 180, 300)),
                 _line((-0.05, 1.0), (0.6, 1.0))]),
    'u': (1.0, [_join(_line((0.0, 1.0), (0.0, 0.5)), _arc(0.5, 0.5, 0.5, 0.5, 180, 360)),
                _line((1.0, 1.0), (1.0, 0.0))]),
    'x': (0.9, [_line((0.0, 1.0), (0.9, 0.0)), _line((0.9, 1.0), (0.0, 0.0))]),
    'S': (0.96, [_join(_arc(0.48, 1.065, 0.48, 0.355, 25, 270), _arc(0.48, 0.355, 0.48, 0.355, 90, -155))]),
    'H': (1.0, [_line((0.0, ASC), (0.0, 0.0)), _line((1.0, ASC), (1.0, 0.0)),
                _line((0.0, 0.72), (1.0, 0.72))]),
    'E': (0.82, [_join(_line((0.82, ASC), (0.0, ASC), (0.0, 0.0), (0.82, 0.0))),
                 _line((0.0, 0.72), (0.66, 0.72))]),
}


def layout(text, x, y, size, gap=0.42, wave=None):
    """Strokes of `text` in canvas coordinates (y down) with the baseline at
    y and the x-height `size` pixels. `wave(i)` may return (dy, deg) to bob
    and tilt letter i, which is how the title gets its bounce.
    Returns (strokes, width) with strokes a list of per-letter lists."""
    letters = []
    cursor = 0.0
    for i, ch in enumerate(text):
        adv, strokes = GLYPHS[ch]
        letters.append((cursor, adv, strokes, i))
        cursor += adv + gap
    width = (cursor - gap) * size
    out = []
    for cx, adv, strokes, i in letters:
        dy, deg = wave(i) if wave else (0.0, 0.0)
        centre = np.array([cx + adv / 2.0, 0.5])
        a = np.radians(deg)
        rot = np.array([[np.cos(a), -np.sin(a)], [np.sin(a), np.cos(a)]])
        letter = []
        for s in strokes:
            p = (s + (cx, 0.0) - centre) @ rot.T + centre
            q = np.empty_like(p)
            q[:, 0] = x + p[:, 0] * size
            q[:, 1] = y - p[:, 1] * size + dy
            letter.append(q)
        out.append(letter)
    return out, width


def measure(text, size, gap=0.42):
    return sum(GLYPHS[c][0] for c in text) * size + gap * size * (len(text) - 1)


def draw(c, letters, colour, width, alpha=1.0, offset=(0.0, 0.0), clip=None, blur=0.0):
    for letter in letters:
        for s in letter:
            c.stroke(s + offset, colour, width, alpha=alpha, clip=clip, blur=blur)
