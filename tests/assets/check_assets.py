#!/usr/bin/python3
"""Checks the committed pictures and sounds against what the game assumes
about them: names, sizes, tile grids, transparency, readable text areas,
lengths, loudness and loops.

    /usr/bin/python3 tests/assets/check_assets.py [REPO_ROOT]

Needs Debian's python3-pil, python3-numpy and vorbis-tools (oggdec).
"""

import io
import os
import subprocess
import sys
import unittest
import wave

try:
    import numpy as np
    from PIL import Image
except ImportError as missing:
    sys.exit(f'assets test: {missing}; install Debian\'s python3-numpy and python3-pil '
             f'and run this with /usr/bin/python3')

ROOT = os.path.abspath(sys.argv.pop(1) if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), '..', '..'))


def image(name):
    path = os.path.join(ROOT, 'Image', name)
    if not os.path.isfile(path):
        raise AssertionError(f'Image/{name} is missing (names are case-sensitive)')
    im = Image.open(path)
    im.load()
    return im


def tiles(im, tw, th):
    """Tiles row by row, the order the game's loader cuts a sheet in."""
    a = np.asarray(im.convert('RGBA'))
    return [a[r * th:(r + 1) * th, c * tw:(c + 1) * tw]
            for r in range(im.height // th) for c in range(im.width // tw)]


def luminance(rgb):
    rgb = rgb.astype(np.float64)
    return rgb[..., 0] * 0.299 + rgb[..., 1] * 0.587 + rgb[..., 2] * 0.114


_decoded = {}


def sound(name):
    """Decoded samples (frames x channels, -1..1) and the sample rate."""
    if name not in _decoded:
        path = os.path.join(ROOT, 'Music', name)
        if not os.path.isfile(path):
            raise AssertionError(f'Music/{name} is missing (names are case-sensitive)')
        try:
            run = subprocess.run(['oggdec', '-Q', '-o', '-', path], capture_output=True)
        except FileNotFoundError:
            raise AssertionError('oggdec not found: install Debian\'s vorbis-tools') from None
        if run.returncode != 0:
            raise AssertionError(f'Music/{name} does not decode: {run.stderr.decode(errors="replace")}')
        with wave.open(io.BytesIO(run.stdout)) as w:
            rate, ch, n = w.getframerate(), w.getnchannels(), w.getnframes()
            pcm = np.frombuffer(w.readframes(n), dtype='<i2').reshape(-1, ch)
        _decoded[name] = (pcm.astype(np.float64) / 32768.0, rate)
    return _decoded[name]


def rms(x):
    return float(np.sqrt(np.mean(np.square(x))))


def db(x):
    return 20.0 * np.log10(max(x, 1e-12))


# name, exact size or None, tile size or None, acceptable size range when
# the size is free, and whether the file needs an alpha channel.
SHEETS = [
    ('egg2.png', (128, 32), (32, 32)),
    ('loligyo2.png', (256, 64), (64, 64)),
    ('maguro2.png', (384, 96), (96, 96)),
    ('same_senpai2.png', (768, 96), (192, 96)),
    ('ami.png', (256, 128), (128, 128)),
    ('player2.png', (576, 192), (96, 96)),
    # the window's touch controls: left, right, food, net, back, the gear
    ('touch.png', (960, 160), (160, 160)),
]
BACKDROPS = ['back.png', 'title.png', 'gameover.png']
# Free sizes, bounded by the layout: buttons sit 50 px apart from x = 280,
# the cursor at x = 230 must not run into them.
SMALL = [
    ('food.png', (6, 6), (16, 16)),
    ('cursor.png', (24, 24), (50, 48)),
    ('start.png', (200, 30), (260, 48)),
    ('highscore.png', (200, 30), (260, 48)),
    ('exit.png', (200, 30), (260, 48)),
]
# Tiles that are animation frames of one cycle: no two may be identical.
CYCLES = [
    ('egg2.png', range(4)), ('loligyo2.png', range(4)), ('maguro2.png', range(4)),
    ('same_senpai2.png', range(4)), ('ami.png', range(2)),
    ('player2.png', range(0, 4)), ('player2.png', range(6, 12)),
]


class Pictures(unittest.TestCase):

    def test_sheets_have_their_size_and_clean_tiles(self):
        for name, size, (tw, th) in SHEETS:
            with self.subTest(name):
                im = image(name)
                self.assertEqual(im.format, 'PNG', f'{name} is not a PNG')
                self.assertEqual(im.size, size, f'{name} must be {size[0]}x{size[1]}')
                # An alpha channel, or a palette with an alpha for each colour.
                self.assertTrue('A' in im.getbands() or
                                (im.mode == 'P' and 'transparency' in im.info),
                                f'{name} needs an alpha channel')
                for i, t in enumerate(tiles(im, tw, th)):
                    a = t[..., 3]
                    self.assertGreater((a > 128).sum(), tw * th // 40, f'{name} tile {i} is (nearly) empty')
                    # anything on a tile's edge is cut off when drawn, or
                    # shows as a sliver of the neighbouring frame
                    edge = max(a[0].max(), a[-1].max(), a[:, 0].max(), a[:, -1].max())
                    self.assertEqual(edge, 0, f'{name} tile {i} touches its tile edge')

    def test_animation_frames_differ(self):
        for name, frames in CYCLES:
            sheet = next(s for s in SHEETS if s[0] == name)
            with self.subTest(f'{name} {frames.start}-{frames.stop - 1}'):
                ts = tiles(image(name), *sheet[2])
                for i in frames:
                    for j in frames:
                        if i < j:
                            self.assertFalse(np.array_equal(ts[i], ts[j]),
                                             f'{name}: tiles {i} and {j} are the same picture')

    def test_small_pictures_fit_the_menu_layout(self):
        for name, smallest, largest in SMALL:
            with self.subTest(name):
                im = image(name)
                self.assertEqual(im.format, 'PNG')
                self.assertTrue(smallest[0] <= im.width <= largest[0] and smallest[1] <= im.height <= largest[1],
                                f'{name} is {im.width}x{im.height}, expected between {smallest} and {largest}')
                # An alpha channel, or a palette with an alpha for each colour.
                self.assertTrue('A' in im.getbands() or
                                (im.mode == 'P' and 'transparency' in im.info),
                                f'{name} needs an alpha channel')
                a = np.asarray(im.convert('RGBA'))[..., 3]
                self.assertGreater((a > 128).mean(), 0.15, f'{name} is (nearly) invisible')
                self.assertLess((a > 0).mean(), 1.0, f'{name} has no transparent pixels at all')

    def test_backdrops_fill_the_window(self):
        for name in BACKDROPS:
            with self.subTest(name):
                im = image(name)
                self.assertEqual(im.format, 'PNG')
                self.assertEqual(im.size, (800, 600), f'{name} must be 800x600')
                if 'A' in im.getbands():
                    self.assertEqual(np.asarray(im.convert('RGBA'))[..., 3].min(), 255,
                                     f'{name} has see-through pixels; the window behind is undefined')

    def test_text_areas_stay_readable(self):
        # The round prints its score and clock in grey (155) across the top
        # left; the result prints three white lines on the game-over screen.
        grey = luminance(np.asarray(image('back.png').convert('RGB'))[0:25, 0:400])
        self.assertGreater(abs(grey.mean() - 155.0), 70.0, 'back.png: grey score text would not stand out')
        self.assertLess(grey.std(), 15.0, 'back.png: the score strip is too busy to read text over')
        over = luminance(np.asarray(image('gameover.png').convert('RGB')))
        for y in (200, 250, 450):
            with self.subTest(f'gameover.png line at y={y}'):
                area = over[y - 2:y + 22, 198:552]
                self.assertLess(area.max(), 110.0, f'gameover.png: white text at y={y} sits on something bright')

    def test_fisher_stands_on_the_walkway(self):
        # drawn centred at y = 75, so row 93 of a 96-px tile lands on y = 120
        for i, t in enumerate(tiles(image('player2.png'), 96, 96)):
            with self.subTest(tile=i):
                rows = np.nonzero(t[..., 3].max(axis=1) > 128)[0]
                self.assertTrue(91 <= rows.max() <= 94, f'player2.png tile {i}: feet end at row {rows.max()}')


# name, shortest and longest length (s), loudest allowed peak (dBFS)
MUSIC = [('title.ogg', 20.0, 40.0), ('Mablot.ogg', 20.0, 40.0)]
EFFECTS = [
    ('pipi-.ogg', 0.3, 2.0, -1.0), ('pyui.ogg', 0.05, 0.6, -1.0), ('aminage.ogg', 0.3, 2.0, -1.0),
    ('mizuage.ogg', 0.5, 2.5, -1.0), ('kettei.ogg', 0.2, 1.5, -1.0),
    ('muin.ogg', 0.5, 1.5, -12.0), ('hakusyu.ogg', 0.5, 1.5, -3.0),
]
RESTARTED_EVERY_FRAME = ['muin.ogg', 'hakusyu.ogg']


class Sounds(unittest.TestCase):

    def check_common(self, name, shortest, longest, loudest_db):
        x, rate = sound(name)
        self.assertIn(rate, (22050, 44100), f'{name}: sample rate {rate}')
        length = len(x) / rate
        self.assertTrue(shortest <= length <= longest, f'{name} lasts {length:.2f} s, expected {shortest}-{longest} s')
        peak = np.abs(x).max()
        self.assertLess(peak, 32767 / 32768, f'{name} clips')
        self.assertLessEqual(db(peak), loudest_db, f'{name} peaks at {db(peak):.1f} dBFS, above {loudest_db}')
        self.assertGreater(db(peak), -40.0, f'{name} is (nearly) silent')
        return x, rate

    def test_effects_decode_with_sane_length_and_level(self):
        for row in EFFECTS:
            with self.subTest(row[0]):
                self.check_common(*row)

    def test_music_loops_seamlessly_below_the_effects(self):
        for name, shortest, longest in MUSIC:
            with self.subTest(name):
                x, rate = self.check_common(name, shortest, longest, -6.0)
                mono = x.mean(axis=1)
                steps = np.abs(np.diff(mono))
                seam = abs(mono[0] - mono[-1])
                self.assertLessEqual(seam, np.percentile(steps, 99.9),
                                     f'{name}: the jump from the last sample to the first would click')
                # no fade at either end: a loop must still be playing there
                tenth = rate // 10
                whole = rms(mono)
                self.assertGreater(rms(mono[:tenth]), 0.25 * whole, f'{name} starts with near-silence')
                self.assertGreater(rms(mono[-tenth:]), 0.25 * whole, f'{name} ends in a fade or silence')

    def test_frame_restarted_sounds_are_steady_from_the_first_sample(self):
        # Only the first 0.1 s is ever heard, restarted every 1/30 s.
        for name in RESTARTED_EVERY_FRAME:
            with self.subTest(name):
                x, rate = sound(name)
                mono = x.mean(axis=1)
                opening = rms(mono[:rate // 10])
                body = rms(mono[rate // 10:rate // 2])
                self.assertGreater(opening, 0.6 * body, f'{name}: quiet opening, it would be heard as a pulse')
                # at most a 3 ms fade-in: by then it is already at level
                early = rms(mono[int(0.003 * rate):int(0.013 * rate)])
                self.assertGreater(early, 0.4 * opening, f'{name}: slow attack, restarts would stutter')


if __name__ == '__main__':
    unittest.main(verbosity=2)
