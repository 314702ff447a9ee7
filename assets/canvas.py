"""A tiny vector canvas: shapes are drawn at SS times the final size and
filtered down, which is all the anti-aliasing the game's art needs.

Pixels are kept premultiplied in float so that layering many translucent
shapes (glows, light rays, the egg's shell) never builds up dark fringes, and
so the final downsampling does not bleed colour out of transparent areas.

Everything here must stay deterministic: the committed PNGs are compared
byte for byte with a fresh build.
"""

import math
import subprocess

import numpy as np
from PIL import Image, ImageDraw, ImageFilter

SS = 4


def rgb(colour):
    """'#rrggbb' or a 0..255 triple -> float triple in 0..1."""
    if isinstance(colour, str):
        colour = colour.lstrip('#')
        return tuple(int(colour[i:i + 2], 16) / 255.0 for i in (0, 2, 4))
    return tuple(v / 255.0 if max(colour) > 1.0 else v for v in colour)


def mix(a, b, t):
    a, b = rgb(a), rgb(b)
    return tuple(x + (y - x) * t for x, y in zip(a, b))


def shade(c, f):
    """f < 1 darkens, f > 1 lightens towards white."""
    c = rgb(c)
    if f <= 1.0:
        return tuple(v * f for v in c)
    t = min(f - 1.0, 1.0)
    return tuple(v + (1.0 - v) * t for v in c)


# --- geometry -----------------------------------------------------------------

def pts(seq):
    return np.asarray(seq, dtype=np.float64).reshape(-1, 2)


def bez(p0, p1, p2, p3, n=20):
    t = np.linspace(0.0, 1.0, n)[:, None]
    p0, p1, p2, p3 = (np.asarray(p, dtype=np.float64) for p in (p0, p1, p2, p3))
    return ((1 - t) ** 3) * p0 + 3 * ((1 - t) ** 2) * t * p1 \
        + 3 * (1 - t) * t * t * p2 + (t ** 3) * p3


def path(*segments):
    """Joins bezier segments, dropping each repeated joint."""
    out = [segments[0]]
    for s in segments[1:]:
        out.append(s[1:])
    return np.concatenate(out)


def arc(cx, cy, rx, ry, a0, a1, n=None):
    """Degrees, y down, so 90 is straight down."""
    if n is None:
        n = max(8, int(abs(a1 - a0) / 6))
    a = np.radians(np.linspace(a0, a1, n))
    return np.stack([cx + rx * np.cos(a), cy + ry * np.sin(a)], axis=1)


def ellipse(cx, cy, rx, ry, n=72):
    return arc(cx, cy, rx, ry, 0, 360, n)[:-1]


def rounded_rect(x0, y0, x1, y1, r):
    return np.concatenate([
        arc(x1 - r, y0 + r, r, r, -90, 0, 10),
        arc(x1 - r, y1 - r, r, r, 0, 90, 10),
        arc(x0 + r, y1 - r, r, r, 90, 180, 10),
        arc(x0 + r, y0 + r, r, r, 180, 270, 10),
    ])


def rotate(p, deg, about=(0.0, 0.0)):
    p = pts(p)
    a = math.radians(deg)
    c, s = math.cos(a), math.sin(a)
    q = p - about
    return np.stack([q[:, 0] * c - q[:, 1] * s, q[:, 0] * s + q[:, 1] * c], axis=1) + about


class Xf:
    """Place local drawing coordinates: scale, optional mirror, then move."""

    def __init__(self, x=0.0, y=0.0, scale=1.0, flip=False, deg=0.0, warp=None):
        self.x, self.y, self.scale, self.flip, self.deg, self.warp = x, y, scale, flip, deg, warp

    def __call__(self, p):
        p = pts(p).copy()
        if self.warp is not None:
            p = self.warp(p)
        if self.flip:
            p[:, 0] = -p[:, 0]
        if self.deg:
            p = rotate(p, self.deg)
        return p * self.scale + (self.x, self.y)


# --- fills --------------------------------------------------------------------

def linear(p0, p1, stops):
    """A gradient along p0 -> p1; stops is [(t, colour), ...] or [c0, c1]."""
    if not isinstance(stops[0], tuple) or len(stops[0]) != 2 or isinstance(stops[0][0], str):
        stops = [(i / (len(stops) - 1), c) for i, c in enumerate(stops)]
    ts = np.array([s[0] for s in stops])
    cs = np.array([rgb(s[1]) for s in stops])
    (x0, y0), (x1, y1) = p0, p1
    dx, dy = x1 - x0, y1 - y0
    d2 = dx * dx + dy * dy

    def fill(X, Y):
        t = np.clip(((X - x0) * dx + (Y - y0) * dy) / d2, 0.0, 1.0)
        return np.stack([np.interp(t, ts, cs[:, k]) for k in range(3)], axis=-1)
    return fill


def radial(c, r, stops, ry=None):
    if not isinstance(stops[0], tuple) or len(stops[0]) != 2 or isinstance(stops[0][0], str):
        stops = [(i / (len(stops) - 1), col) for i, col in enumerate(stops)]
    ts = np.array([s[0] for s in stops])
    cs = np.array([rgb(s[1]) for s in stops])
    ry = r if ry is None else ry

    def fill(X, Y):
        t = np.clip(np.sqrt(((X - c[0]) / r) ** 2 + ((Y - c[1]) / ry) ** 2), 0.0, 1.0)
        return np.stack([np.interp(t, ts, cs[:, k]) for k in range(3)], axis=-1)
    return fill


# --- the canvas ---------------------------------------------------------------

class Canvas:
    def __init__(self, w, h, ss=SS, background=None):
        self.w, self.h, self.ss = w, h, ss
        self.W, self.H = w * ss, h * ss
        self.px = np.zeros((self.H, self.W, 4), dtype=np.float32)
        if background is not None:
            self.fill_rect(0, 0, w, h, background)

    # regions are integer boxes in hi-res pixels
    def _region(self, p, pad):
        p = pts(p) * self.ss
        x0 = max(int(math.floor(p[:, 0].min() - pad)), 0)
        y0 = max(int(math.floor(p[:, 1].min() - pad)), 0)
        x1 = min(int(math.ceil(p[:, 0].max() + pad)) + 1, self.W)
        y1 = min(int(math.ceil(p[:, 1].max() + pad)) + 1, self.H)
        if x1 <= x0 or y1 <= y0:
            return None
        return x0, y0, x1, y1

    def _mask(self, box, draw_fn):
        x0, y0, x1, y1 = box
        m = Image.new('L', (x1 - x0, y1 - y0), 0)
        draw_fn(ImageDraw.Draw(m), x0, y0)
        return m

    def _coords(self, p, x0, y0):
        p = pts(p) * self.ss - (x0, y0)
        return [tuple(v) for v in p]

    def _paint(self, box, mask, fill, alpha):
        x0, y0, x1, y1 = box
        a = np.asarray(mask, dtype=np.float32) / 255.0 * alpha
        if not a.any():
            return
        if callable(fill):
            ys = (np.arange(y0, y1) + 0.5) / self.ss
            xs = (np.arange(x0, x1) + 0.5) / self.ss
            X, Y = np.meshgrid(xs, ys)
            col = fill(X, Y).astype(np.float32)
            if col.shape[-1] == 4:
                a = a * col[..., 3]
                col = col[..., :3]
        else:
            col = np.array(rgb(fill), dtype=np.float32)
        region = self.px[y0:y1, x0:x1]
        keep = (1.0 - a)[..., None]
        region[..., :3] = col * a[..., None] + region[..., :3] * keep
        region[..., 3] = a + region[..., 3] * keep[..., 0]

    def _clip(self, box, clip):
        if clip is None:
            return None
        m = self._mask(box, lambda d, x0, y0: d.polygon(self._coords(clip, x0, y0), fill=255))
        return m

    def _finish(self, box, m, fill, alpha, blur, clip):
        if blur:
            m = m.filter(ImageFilter.GaussianBlur(blur * self.ss))
        cm = self._clip(box, clip)
        if cm is not None:
            m = Image.fromarray((np.asarray(m, dtype=np.uint16) * np.asarray(cm) // 255).astype(np.uint8))
        self._paint(box, m, fill, alpha)

    def poly(self, p, fill=None, outline=None, width=1.0, alpha=1.0, blur=0.0, clip=None):
        """A filled polygon; an outline is laid under the fill so that half
        of its width shows outside the shape, overlapping what lies behind."""
        p = pts(p)
        if len(p) < 3:
            return
        if outline is not None and width > 0:
            # the stroke is filled in too, so no sliver of background shows
            # between it and a fill laid on top; with no fill it is a ring
            self.stroke(np.concatenate([p, p[:1]]), outline, width * (2.0 if fill is not None else 1.0),
                        alpha=alpha, clip=clip, filled=fill is not None)
        if fill is None:
            return
        pad = blur * self.ss * 3 + 2
        box = self._region(p, pad)
        if box is None:
            return
        m = self._mask(box, lambda d, x0, y0: d.polygon(self._coords(p, x0, y0), fill=255))
        self._finish(box, m, fill, alpha, blur, clip)

    def stroke(self, p, colour, width, alpha=1.0, blur=0.0, clip=None, filled=False, caps=True):
        p = pts(p)
        w = width * self.ss
        box = self._region(p, w / 2 + blur * self.ss * 3 + 2)
        if box is None:
            return

        def draw(d, x0, y0):
            c = self._coords(p, x0, y0)
            if filled:
                d.polygon(c, fill=255)
            if len(c) > 1:
                d.line(c, fill=255, width=max(1, int(round(w))), joint='curve')
            if caps:
                r = w / 2.0
                for (x, y) in (c[0], c[-1]):
                    d.ellipse((x - r, y - r, x + r, y + r), fill=255)
        m = self._mask(box, draw)
        self._finish(box, m, colour, alpha, blur, clip)

    def ellipse(self, cx, cy, rx, ry, fill=None, outline=None, width=1.0, **kw):
        self.poly(ellipse(cx, cy, rx, ry), fill, outline, width, **kw)

    def dot(self, x, y, r, fill, **kw):
        self.poly(ellipse(x, y, r, r, n=max(12, int(r * self.ss * 2))), fill, **kw)

    def fill_rect(self, x0, y0, x1, y1, fill, alpha=1.0):
        self.poly([(x0, y0), (x1, y0), (x1, y1), (x0, y1)], fill, alpha=alpha)

    def keep_inside(self, p):
        """Erases everything outside polygon p (canvas coordinates)."""
        m = Image.new('L', (self.W, self.H), 0)
        ImageDraw.Draw(m).polygon([tuple(v) for v in pts(p) * self.ss], fill=255)
        self.px *= (np.asarray(m, dtype=np.float32) / 255.0)[..., None]

    def paste(self, other, x, y):
        """Lays another canvas (same ss) over this one with its top-left at x, y."""
        assert other.ss == self.ss
        X, Y = int(round(x * self.ss)), int(round(y * self.ss))
        sx0, sy0 = max(0, -X), max(0, -Y)
        dx0, dy0 = max(0, X), max(0, Y)
        w = min(other.W - sx0, self.W - dx0)
        h = min(other.H - sy0, self.H - dy0)
        if w <= 0 or h <= 0:
            return
        src = other.px[sy0:sy0 + h, sx0:sx0 + w]
        dst = self.px[dy0:dy0 + h, dx0:dx0 + w]
        keep = 1.0 - src[..., 3:4]
        dst[...] = src + dst * keep

    # --- output ---------------------------------------------------------------

    def image(self, alpha=True):
        """Averages each SS x SS block of premultiplied pixels: a plain box
        filter never rings, so no faint halo creeps outside a shape or across
        a tile edge."""
        px = self.px.reshape(self.h, self.ss, self.w, self.ss, 4).mean(axis=(1, 3))
        px = np.clip(px, 0.0, 1.0)
        a = px[..., 3:4]
        colour = np.where(a > 1e-6, px[..., :3] / np.maximum(a, 1e-6), 0.0)
        colour = np.clip(colour, 0.0, 1.0)
        out = np.concatenate([colour, a], axis=-1)
        out = np.floor(out * 255.0 + 0.5).astype(np.uint8)
        # Fully transparent pixels carry no colour, which keeps the files
        # small and free of stray values.
        out[out[..., 3] == 0] = 0
        if alpha:
            return Image.fromarray(out, 'RGBA')
        return Image.fromarray(out[..., :3], 'RGB')


def save(img, filename, squeeze=False):
    """With `squeeze`, Zopfli packs the same pixels about a tenth smaller
    (the page downloads every picture before its first one); it keeps the
    file as it was when it finds nothing smaller. It takes Debian's zopfli."""
    img.save(filename, format='PNG', optimize=False, compress_level=9)
    if squeeze:
        subprocess.run(['zopflipng', '-y', '-m', filename, filename], check=True,
                       stdout=subprocess.DEVNULL)
