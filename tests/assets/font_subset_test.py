#!/usr/bin/python3
"""The font that goes along with the releases, cut down by
packaging/font_subset.py: it has every character the game draws, draws them
exactly as the whole font does, and the reader of the sources refuses a text
it cannot follow rather than leaving its glyphs out.

    font_subset_test.py REPO SEAHAUL_SIM FONT
"""

import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

import numpy as np
from PIL import Image, ImageDraw, ImageFont

REPO, SIM, FONT = (os.path.abspath(p) for p in sys.argv[1:4])
sys.path.insert(0, os.path.join(REPO, 'packaging'))
import font_subset  # noqa: E402

from fontTools.ttLib import TTFont  # noqa: E402

SRC = os.path.join(REPO, 'src')


def drawn_in_replays(work):
    """Every text the simulator saw the game draw over the shared replays."""
    for folder in ('Image', 'Music'):
        os.symlink(os.path.join(REPO, folder), os.path.join(work, folder))
    replays = [os.path.join(REPO, 'tests', 'replays', name)
               for name in sorted(os.listdir(os.path.join(REPO, 'tests', 'replays')))]
    replays.append(os.path.join(REPO, 'tests', 'release', 'walk_feed_throw.replay'))
    texts = set()
    for replay in replays:
        run = subprocess.run([SIM, '--draws', '--ticks', '4000', replay], cwd=work,
                             capture_output=True, text=True, check=True)
        for line in run.stdout.splitlines():
            for draw in json.loads(line).get('draws', []):
                if draw[0] in ('text', 'fonttext'):
                    texts.add(draw[-1])
    return texts


class Subset(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.mkdtemp(prefix='font-subset-')
        cls.font = os.path.join(cls.work, 'default.ttf')
        font_subset.subset(SRC, FONT, cls.font)
        cls.cmap = TTFont(cls.font).getBestCmap()

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.work)

    def test_small(self):
        self.assertLess(os.path.getsize(self.font), 100_000)

    def test_every_character_the_sources_name_is_there(self):
        missing = [c for c in font_subset.characters(SRC) if ord(c) not in self.cmap]
        self.assertEqual(missing, [])

    def test_every_text_the_game_drew_in_the_replays_is_there(self):
        # Found by playing, not by reading the sources: the result lines with
        # their scores, the clock, READY.
        sim_work = os.path.join(self.work, 'sim')
        os.mkdir(sim_work)
        texts = drawn_in_replays(sim_work)
        self.assertTrue(any('スコア' in t for t in texts), 'no result line in the replays')
        self.assertTrue(any(t.startswith('TIME') for t in texts), 'no clock in the replays')
        missing = {c for t in texts for c in t if ord(c) not in self.cmap}
        self.assertEqual(missing, set())

    def test_glyphs_draw_as_in_the_whole_font(self):
        # FreeType with the font's hinting, as SDL_ttf draws: at the game's
        # sizes (the default 16 and READY's 30) and one more.
        line = font_subset.characters(SRC)
        for size in (16, 30, 23):
            pictures = []
            for path in (FONT, self.font):
                face = ImageFont.truetype(path, size)
                im = Image.new('L', (size * (len(line) + 2), size * 2))
                ImageDraw.Draw(im).text((2, 2), line, font=face, fill=255)
                pictures.append(np.asarray(im))
            self.assertTrue(pictures[0].any())
            self.assertTrue(np.array_equal(*pictures), 'size %d draws otherwise' % size)


class Reader(unittest.TestCase):
    """The sources' reader, on a copy of src/ with one file changed."""

    GAME_FILE = os.path.join('shell', 'result.cpp')
    SAMPLES_LINE = 'kJapaneseSamples[] = {0x3042 /* あ */, 0x30CF /* ハ */,'

    def planted(self, code, in_file=None, replace=None):
        work = tempfile.mkdtemp(prefix='font-reader-')
        self.addCleanup(shutil.rmtree, work)
        src = os.path.join(work, 'src')
        shutil.copytree(SRC, src)
        path = os.path.join(src, in_file or self.GAME_FILE)
        with open(path, encoding='utf-8') as f:
            text = f.read()
        if replace:
            self.assertIn(replace[0], text)
            text = text.replace(*replace)
        with open(path, 'w', encoding='utf-8') as f:
            f.write(text + code)
        return src

    def test_follows_texts_it_can_read(self):
        cases = [
            ('a literal', 'void a() { platform::drawTextInFont(1, 2, "漁", 0, 1); }', '漁'),
            ('joined literals', 'void a() { platform::drawTextInFont(1, 2, "漁" "港", 0, 1); }',
             '漁港'),
            ('a constant', 'constexpr const char *kSign = "網";\n'
             'void a() { platform::drawTextInFont(1, 2, kSign, 0, 1); }', '網'),
            ('an array constant', 'const char kSign[] = "網";\n'
             'void a() { platform::drawTextInFont(1, 2, kSign, 0, 1); }', '網'),
            ('either side of ?:', 'constexpr const char *kSign = "網";\n'
             'void a(int x) { platform::drawFormattedText(1, 2, 0, "%s",\n'
             '    x > 0 ? kSign : "竿"); }', '網竿'),
            ('a format with %s and %d', 'void a(int x) {\n'
             '  platform::drawFormattedText(1, 2, platform::colourFromRgb(1, 2, 3),\n'
             '                              "%d 匹 %s", x, "釣果"); }', '匹釣果'),
            ('%% in a format', 'void a() { platform::drawFormattedText(1, 2, 0, "百%%"); }',
             '百'),
        ]
        for name, code, expected in cases:
            with self.subTest(name):
                found = font_subset.characters(self.planted('\n' + code + '\n'))
                for c in expected:
                    self.assertIn(c, found)

    def test_follows_the_result_lines_into_their_table(self):
        # The result screen draws texts.best and the like: every language's
        # line in src/shell/texts.cpp is there, one planted there too.
        found = font_subset.characters(SRC)
        for c in 'ハイスコアならずがんばれ！Keep':
            self.assertIn(c, found)
        src = self.planted('\nconstexpr const char *kMore = "鰹";\n',
                           in_file=os.path.join('shell', 'texts.cpp'))
        self.assertIn('鰹', font_subset.characters(src))

    def test_leaves_out_what_is_not_drawn(self):
        found = font_subset.characters(self.planted(
            '\n// platform::drawTextInFont(1, 2, "鯨", 0, 1);\n'
            'void a() { platform::playSound(1, "鮫"); }\n'))
        self.assertNotIn('鯨', found)
        self.assertNotIn('鮫', found)

    def test_refuses_what_it_cannot_follow(self):
        cases = [
            ('a variable text', 'void a(const char *t) { platform::drawTextInFont(1, 2, t, 0, 1); }'),
            ('a text made at run time',
             'void a(std::string t) { platform::drawTextInFont(1, 2, t.c_str(), 0, 1); }'),
            ('a %s of a variable',
             'void a(const char *t) { platform::drawFormattedText(1, 2, 0, "%s", t); }'),
            ('a %f', 'void a(double x) { platform::drawFormattedText(1, 2, 0, "%f", x); }'),
            ('a %x', 'void a(int x) { platform::drawFormattedText(1, 2, 0, "%x", x); }'),
            ('a conversion without its argument',
             'void a() { platform::drawFormattedText(1, 2, 0, "%s"); }'),
            ('a raw string', 'void a() { platform::drawTextInFont(1, 2, R"(x)", 0, 1); }'),
        ]
        for name, code in cases:
            with self.subTest(name):
                src = self.planted('\n' + code + '\n')
                with self.assertRaises(font_subset.Unreadable) as caught:
                    font_subset.characters(src)
                self.assertIn('result.cpp', str(caught.exception))

    def test_needs_the_face_check_characters(self):
        found = font_subset.characters(SRC)
        for c in 'あハ得':
            self.assertIn(c, found)
        src = self.planted('', in_file=os.path.join('platform', 'shared', 'fonts.cpp'),
                           replace=(self.SAMPLES_LINE, 'kSamples[] = {0x3042, 0x30CF,'))
        with self.assertRaises(font_subset.Unreadable):
            font_subset.characters(src)

    def test_a_build_stops_on_what_it_cannot_follow(self):
        src = self.planted('\nvoid a(const char *t) { platform::drawTextInFont(1, 2, t, 0, 1); }\n')
        out = os.path.join(os.path.dirname(src), 'font.ttf')
        run = subprocess.run([sys.executable, os.path.join(REPO, 'packaging', 'font_subset.py'),
                              src, FONT, out], capture_output=True, text=True)
        self.assertEqual(run.returncode, 1)
        self.assertIn('result.cpp', run.stderr)
        self.assertFalse(os.path.exists(out))


if __name__ == '__main__':
    unittest.main(argv=sys.argv[:1], verbosity=2)
