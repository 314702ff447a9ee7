#!/usr/bin/python3
"""seahaul played in a real window: each group starts the real program in an X
server of its own, presses real keys and checks what the player sees and hears.

    /usr/bin/python3 tests/e2e/e2e_test.py --game BUILD/seahaul --sim BUILD/seahaul-sim \
        --repo REPO --work SCRATCH [--pad PAD] [--evidence DIR] GROUP

GROUP is one of the TestCase classes below (TitleMenu, Play, FullRound, Closing,
Sound, Focus, Window, Fullscreen, HeldKeys, Gamepad, Recording, Sharing, Touch,
PlayerSettings), or
GROUP.test_method; the options are tests/support/harness.py's.
"""

import base64
import json
import os
import random
import subprocess
import sys
import time
import unittest
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'support'))
import harness  # noqa: E402

harness.require('xvfb', 'xdotool', 'x11-utils', 'openbox', 'sox', 'libsox-fmt-all',
                'python3-pil', 'python3-numpy')

import numpy as np  # noqa: E402
from PIL import Image  # noqa: E402

import xdriver as xd  # noqa: E402
from game_screen import EGG_FLOOR, FISHER_BAND, OPEN_SEA, centre  # noqa: E402
import game_screen  # noqa: E402

ARGS = None
EVIDENCE = None

# Where the game draws things, in window pixels.
BUTTONS = [('start.png', (280, 370)), ('highscore.png', (280, 420)), ('exit.png', (280, 470))]
CLOCK_TEXT = (200, 5, 340, 27)


def title_picture(selection):
    return xd.composite(ARGS.repo, 'title.png', *BUTTONS,
                        ('cursor.png', (230, 370 + 50 * selection)))


def shows(expected, stray=100):
    """A check for Game.wait_for: the window looks like expected, all but a
    few pixels (blending rounds differently from Pillow's)."""
    return lambda shot: xd.differs(shot, expected).sum() <= stray


def sea_region(shot, region):
    return game_screen.sea_region(shot, region, ARGS.repo)


def below(shot, y):
    """Whether what is in the open sea has its middle below y."""
    middle = centre(sea_region(shot, OPEN_SEA), OPEN_SEA[:2])
    return middle is not None and middle[1] > y


def ready_eggs(seed):
    """Where the round of this seed lays its ten eggs once READY is over, by
    the simulator: the places do not depend on how long the title showed."""
    run = subprocess.run([ARGS.sim, '--seed', str(seed), '--ticks', '12', '-'],
                         input='5 down Z\n7 up Z\n', capture_output=True, text=True,
                         cwd=xd.scratch_dir(os.path.join(ARGS.work, f'eggs-{seed}'), ARGS.repo),
                         check=True, timeout=120)
    last = json.loads(run.stdout.splitlines()[-1])
    return sorted(fish[2] for fish in last['fish'] if fish[1])


def reference_frames(name, hiscore, script, tick):
    """The picture the simulator renders for tick `tick` of `script`, with the
    same drawing code the window shows. It is the only source of the exact
    text pixels; pictures are checked against Image/ directly elsewhere."""
    folder = xd.scratch_dir(os.path.join(ARGS.work, 'reference-' + name), ARGS.repo, hiscore)
    with open(os.path.join(folder, 'keys.replay'), 'w') as f:
        f.write(script)
    subprocess.run([ARGS.sim, '--ticks', str(tick), '--trace', 'trace.jsonl',
                    '--frames', 'frames', 'keys.replay'], cwd=folder, check=True,
                   capture_output=True, timeout=120)
    return xd.load(os.path.join(folder, 'frames', f'tick-{tick:06d}.png'))


# Down, Z from the title: the Highscore entry shows the result screen.
HIGHSCORE_KEYS = '1 down Down\n2 up Down\n3 down Z\n4 up Z\n'


class GameTest(unittest.TestCase):
    """Each group has its own X server and folder; the game's stderr is shown
    when something fails, and the evidence is kept (see tests/support/evidence.py)."""

    screen = (1024, 768)
    window_manager = False

    def setUp(self):
        self.work = xd.scratch_dir(os.path.join(ARGS.work, self.id().split('.')[-1]), ARGS.repo)
        self.server = xd.XServer(self.work, self.screen)
        if self.window_manager:
            self.server.start_window_manager()
        self.games = []

    def tearDown(self):
        try:
            folder = EVIDENCE.folder_for(self)
            self.server.keep_evidence(folder)
            for game in self.games:
                game.keep_evidence(folder)
        finally:
            for game in self.games:
                game.stop()
            self.server.stop()

    def start(self, env=None, name='game', hiscore=None, args=()):
        if hiscore is not None:
            xd.write_hiscore(self.work, hiscore)
        game = xd.Game(self.server, ARGS.game, self.work, env=env, name=name, args=args)
        self.games.append(game)
        # Kept before the wait: a game that never shows a window leaves its
        # evidence too.
        game.window
        return game

    def wait_title(self, game, selection=0, timeout=60):
        return game.wait_for(shows(title_picture(selection)), timeout,
                             f'the title with the cursor on item {selection}')

    def start_round(self, game):
        """From the title: Start, the READY wave, then the ten eggs."""
        game.press('z')
        shot = game.wait_for(ready_showing, 10, 'READY over the sea')
        # Nothing lies on the floor yet while READY shows.
        self.assertFalse(sea_region(shot, EGG_FLOOR).any(), 'eggs before the wave ended')
        # The wave moves while it runs: late ticks on a busy machine get
        # more time.
        return game.wait_for(lambda s: not ready_showing(s) and sea_region(s, EGG_FLOOR).any(),
                             10, 'the eggs after the READY wave', while_moving=2)

    def open_focus_thief(self):
        """A second client's window, clear of the game's, to take the focus."""
        other = subprocess.Popen(['xmessage', '-geometry', '+0+0', 'elsewhere'],
                                 env=self.server.env(), stdout=subprocess.DEVNULL,
                                 stderr=subprocess.DEVNULL)
        self.addCleanup(lambda: (other.terminate(), other.wait()))
        for _ in range(100):
            found = self.server.xdotool('search', '--onlyvisible', '--name', '^xmessage$')
            if found:
                return int(found.split()[0])
            time.sleep(0.05)
        self.fail('xmessage shows no window')

    def quit_from_anywhere(self, game):
        game.press('Escape')
        self.wait_title(game, 0, timeout=5)
        self.quit_from_title(game)

    def quit_from_title(self, game):
        for key in ('Down', 'Down', 'z'):
            game.press(key)
        status = game.wait_exit(20)
        self.assertEqual(status, 0, game.stderr())


def fisher_centre(shot):
    return centre(sea_region(shot, FISHER_BAND))[0]


def ready_showing(shot):
    return game_screen.ready_showing(shot, ARGS.repo)


class TitleMenu(GameTest):
    def test_title_cursor_and_exit(self):
        game = self.start()
        self.wait_title(game, 0)
        # The cursor moves 50 px a press and stops at the last item.
        game.press('Down')
        self.wait_title(game, 1, timeout=5)
        for _ in range(2):
            game.press('Down')
        shot = self.wait_title(game, 2, timeout=5)
        self.assertFalse(shows(title_picture(1))(shot))
        game.press('Up')
        self.wait_title(game, 1, timeout=5)
        game.press('Down')
        self.wait_title(game, 2, timeout=5)
        game.press('z')
        self.assertEqual(game.wait_exit(20), 0, game.stderr())

    def test_title_in_the_window_that_replaced_the_one_found(self):
        # SDL puts its first window up and at once another in its place (to
        # draw with OpenGL); a busy machine can hold the game between the two
        # long enough for the search to find the first. A window of the same
        # name that goes away when the game's shows stands for that one.
        first = subprocess.Popen(['xmessage', '-title', 'seahaul', '-geometry', '+0+0', 'first'],
                                 env=self.server.env(), stdout=subprocess.DEVNULL,
                                 stderr=subprocess.DEVNULL)
        self.addCleanup(lambda: (first.terminate(), first.wait()))
        found = None
        for _ in range(100):
            found = self.server.xdotool('search', '--onlyvisible', '--name', '^seahaul$')
            if found:
                break
            time.sleep(0.05)
        self.assertTrue(found, 'xmessage shows no window')
        game = self.start()
        self.assertEqual(game.window, int(found.split()[0]))
        first.terminate()
        first.wait()
        self.wait_title(game, 0)


class Play(GameTest):
    def test_round_start_and_the_fishers_keys(self):
        # A seed of the test's own, said when the test fails, so that the
        # eggs it found are known and the run can be made again.
        seed = random.randrange(1 << 31)
        game = self.start(args=('--seed', str(seed)))
        self.wait_title(game, 0)
        shot = self.start_round(game)

        # Counting runs of lit columns miscounts: an egg's soft edge can leave
        # a column of it as faint as the sea floor, splitting one egg in two.
        # So each egg is looked for where the simulator lays it, in its tile.
        eggs = ready_eggs(seed)
        self.assertEqual(len(eggs), 10, eggs)
        self.assertTrue(all(100 <= x <= 700 for x in eggs), eggs)
        lit = sea_region(shot, EGG_FLOOR).any(axis=0)
        tiles = np.zeros_like(lit)
        for x in eggs:
            self.assertTrue(lit[x - 16:x + 16].any(), f'no egg at x {x} (seed {seed}, eggs {eggs})')
            tiles[x - 16:x + 16] = True
        self.assertFalse((lit & ~tiles).any(),
                         f'something on the floor at x {np.nonzero(lit & ~tiles)[0]} '
                         f'beside the eggs (seed {seed}, eggs {eggs})')
        self.assertFalse(sea_region(shot, OPEN_SEA).any(), 'something in the open sea')

        fisher_before = self.fisher_x(shot)
        self.assertAlmostEqual(fisher_before, 400, delta=12)

        # Right walks the fisher right, 5 px a tick. A busy machine runs
        # fewer ticks in a given time, so the key is held until he has gone
        # some way, and he is looked at once he stands still.
        self.server.xdotool('keydown', 'Right')
        try:
            game.wait_for(lambda s: self.fisher_x(s) - fisher_before > 30, 10,
                          'the fisher walking right')
        finally:
            self.server.xdotool('keyup', 'Right')
        fisher_x = self.standing_fisher_x(game)
        self.assertGreater(fisher_x - fisher_before, 30)

        # Q throws the net below the fisher; it sinks.
        game.press('q')
        # A busy machine's ticks run late: a game still drawing new pictures
        # gets more time (the eggs rock, so the picture changes while it
        # runs).
        first = game.wait_for(lambda s: sea_region(s, OPEN_SEA).sum() > 500, 3, 'the net',
                              while_moving=1)
        net = centre(sea_region(first, OPEN_SEA), OPEN_SEA[:2])
        self.assertAlmostEqual(net[0], fisher_x, delta=10)
        game.wait_for(lambda s: below(s, net[1] + 20), 3, 'the net sinking', while_moving=1)
        # Down to y 500 and back up: 75 ticks.
        game.wait_for(lambda s: not sea_region(s, OPEN_SEA).any(), 6, 'the net back up',
                      while_moving=1)

        # W drops one pellet below the fisher, and it falls.
        game.press('w')
        first = game.wait_for(lambda s: sea_region(s, OPEN_SEA).any(), 3, 'the pellet',
                              while_moving=1)
        pellet = sea_region(first, OPEN_SEA)
        self.assertLess(pellet.sum(), 12 * 12 + 1, 'more than one pellet')
        at = centre(pellet, OPEN_SEA[:2])
        self.assertAlmostEqual(at[0], fisher_x, delta=8)
        game.wait_for(lambda s: below(s, at[1] + 20), 3, 'the pellet falling', while_moving=1)

        # Escape leaves the round; G jumps back into it.
        game.press('Escape')
        self.wait_title(game, 0, timeout=5)
        game.press('g')
        game.wait_for(lambda s: xd.matching_share(xd.box(s, *OPEN_SEA),
                                                  xd.box(xd.composite(ARGS.repo, 'back.png'),
                                                         *OPEN_SEA)) > 0.9,
                      5, 'the sea after G')
        game.press('Escape')
        self.wait_title(game, 0, timeout=5)
        for key in ('Down', 'Down', 'z'):
            game.press(key)
        self.assertEqual(game.wait_exit(20), 0, game.stderr())

    def fisher_x(self, shot):
        return fisher_centre(shot)

    def standing_fisher_x(self, game):
        """Where the fisher stands once three looks in a row find him in the
        same place (within half his 5 px step: his frames move the middle of
        his pixels a little): a key let go may still be walking him on a late
        tick."""
        seen = []
        while len(seen) < 3 or max(seen[-3:]) - min(seen[-3:]) > 2.5:
            self.assertLess(len(seen), 100, f'the fisher never stands still: {seen}')
            seen.append(self.fisher_x(game.screenshot()))
            time.sleep(0.1)
        return seen[-1]


class FullRound(GameTest):
    """The one long test: a whole round, 90 s of play."""

    def test_round_to_the_result_and_the_kept_best(self):
        best = 4321
        audio = os.path.join(self.work, 'audio.raw')
        game = self.start(hiscore=best,
                          env={'SDL_AUDIODRIVER': 'disk', 'SDL_DISKAUDIOFILE': audio})
        expected = reference_frames('best', best, HIGHSCORE_KEYS, 5)
        nothing_kept = reference_frames('none', None, HIGHSCORE_KEYS, 5)
        self.assertFalse(shows(nothing_kept)(expected),
                         'the reference pictures do not tell the scores apart')

        self.wait_title(game, 0)
        self.start_round(game)
        started = time.monotonic()
        gameover = xd.composite(ARGS.repo, 'gameover.png')
        game.wait_for(lambda s: xd.matching_share(s, gameover) > 0.9, 120,
                      'the result screen', interval=0.2)
        heard_until = os.path.getsize(audio) // 4
        took = time.monotonic() - started
        self.assertGreater(took, 80, 'the round ended early')
        # No haul: score 0, the kept best, "no new best" -- the same picture as
        # the Highscore entry shows.
        game.wait_for(shows(expected), 5, 'the result lines')
        self.assertEqual(read_hiscore(self.work), best)

        game.press('z')
        self.wait_title(game, 0, timeout=5)
        game.press('Down')
        self.wait_title(game, 1, timeout=5)
        game.press('z')
        game.wait_for(shows(expected), 5, 'the Highscore screen')
        game.press('Escape')
        self.wait_title(game, 1, timeout=5)
        game.press('Down')
        game.press('z')
        self.assertEqual(game.wait_exit(20), 0, game.stderr())

        # The whistle ends the round just before the result screen shows
        # (under the applause, which restarts every tick: it matches less
        # than a sound alone would).
        samples = read_raw(audio)
        whistle = decode(os.path.join(ARGS.repo, 'Music', 'pipi-.ogg'))
        rate = 44100
        at_end = best_match(samples[heard_until - 3 * rate:heard_until + 2 * rate], whistle)
        mid_round = best_match(samples[heard_until - 20 * rate:heard_until - 10 * rate], whistle)
        self.assertGreater(at_end, 0.3, f'no whistle at the end ({at_end:.2f})')
        self.assertLess(mid_round, at_end / 3, f'a whistle mid-round ({mid_round:.2f})')

        # A new run reads the best from the file again.
        again = self.start(name='restart')
        self.wait_title(again, 0)
        again.press('Down')
        again.press('z')
        again.wait_for(shows(expected), 5, 'the Highscore screen after a restart')
        again.press('Escape')
        self.wait_title(again, 1, timeout=5)
        again.press('Down')
        again.press('z')
        self.assertEqual(again.wait_exit(20), 0, again.stderr())
        self.assertEqual(read_hiscore(self.work), best)


def read_hiscore(folder):
    with open(os.path.join(folder, 'HiScore.dat'), 'rb') as f:
        data = f.read()
    return int.from_bytes(data, 'little', signed=True) if len(data) == 4 else data


class Closing(GameTest):
    """Closing the window (the window manager's close message) ends the game
    with status 0, wherever the player is."""

    def test_close_anywhere(self):
        moments = {
            'title': lambda game: None,
            'READY wave': lambda game: (game.press('z'),
                                        game.wait_for(ready_showing, 10, 'READY')),
            'play': lambda game: self.start_round(game),
            'result screen': lambda game: (game.press('Down'), game.press('z'), time.sleep(0.5)),
        }
        for name, reach in moments.items():
            with self.subTest(moment=name):
                game = self.start(name=name.replace(' ', '-'))
                self.wait_title(game, 0)
                reach(game)
                self.server.ask_to_close(game.window)
                self.assertEqual(game.wait_exit(20), 0, game.stderr())
                self.assertLessEqual(len(game.stderr().splitlines()), 1, game.stderr())


class Sound(GameTest):
    def test_food_sound_is_heard(self):
        audio = os.path.join(self.work, 'audio.raw')
        game = self.start(env={'SDL_AUDIODRIVER': 'disk', 'SDL_DISKAUDIOFILE': audio})
        self.wait_title(game, 0)
        self.start_round(game)
        time.sleep(1.0)
        pressed_at = os.path.getsize(audio)
        game.press('w')
        time.sleep(1.5)
        self.quit_from_anywhere(game)
        self.assertEqual(game.stderr(), '')

        samples = read_raw(audio)
        press = pressed_at // 4
        rate = 44100
        self.assertGreater(rms(samples[:press]), 0.01, 'the music is silent')
        pellet = decode(os.path.join(ARGS.repo, 'Music', 'pyui.ogg'))
        before = best_match(samples[press - rate:press], pellet)
        after = best_match(samples[press:press + rate], pellet)
        self.assertGreater(after, 0.5, f'no food sound after W (match {after:.2f})')
        self.assertLess(before, after / 2, f'food sound before W ({before:.2f})')

    def test_silent_without_audio_device(self):
        drivers = [
            ('dummy driver', {'SDL_AUDIODRIVER': 'dummy'}, 0),
            ('no sound card', {'SDL_AUDIODRIVER': 'alsa', 'AUDIODEV': 'hw:77,0'}, 1),
            ('no audio driver', {'SDL_AUDIODRIVER': 'no-such-driver'}, 1),
        ]
        for name, env, lines in drivers:
            with self.subTest(audio=name):
                game = self.start(env=env, name=name.replace(' ', '-'))
                self.wait_title(game, 0)
                self.start_round(game)
                game.press('w')
                game.press('q')
                time.sleep(0.5)
                self.quit_from_anywhere(game)
                self.assertEqual(len(game.stderr().splitlines()), lines, game.stderr())


def read_raw(path):
    """The disk driver's file: 16-bit stereo at 44.1 kHz, as mono -1..1."""
    data = np.fromfile(path, dtype='<i2').astype(np.float64) / 32768.0
    data = data[:len(data) // 2 * 2].reshape(-1, 2)
    return data.mean(axis=1)


def decode(ogg):
    raw = subprocess.run(['sox', ogg, '-t', 'raw', '-r', '44100', '-e', 'signed', '-b', '16',
                          '-c', '1', '-'], check=True, capture_output=True).stdout
    return np.frombuffer(raw, '<i2').astype(np.float64) / 32768.0


def rms(x):
    return float(np.sqrt(np.mean(x * x))) if len(x) else 0.0


def best_match(recording, sound):
    """The highest normalised correlation of the sound anywhere in the
    recording: near 1 where it plays over quieter music, near 0 where not."""
    n = len(recording) + len(sound)
    size = 1 << (n - 1).bit_length()
    corr = np.fft.irfft(np.fft.rfft(recording, size) * np.conj(np.fft.rfft(sound, size)), size)
    corr = corr[:len(recording)]
    # The recording's energy under the sound at each lag.
    energy = np.concatenate([[0.0], np.cumsum(recording * recording)])
    ends = np.minimum(np.arange(len(recording)) + len(sound), len(recording))
    window = energy[ends] - energy[np.arange(len(recording))]
    score = corr / (np.sqrt(np.maximum(window, 1e-12)) * np.sqrt(np.sum(sound * sound)))
    return float(np.max(score))


class Focus(GameTest):
    """Without focus, or minimised, the game stands still, and goes on when
    the player comes back."""

    def test_stands_still_while_away(self):
        game = self.start()
        self.wait_title(game, 0)
        shot = self.start_round(game)
        clock = xd.box(shot, *CLOCK_TEXT).copy()
        game.wait_for(lambda s: not np.array_equal(xd.box(s, *CLOCK_TEXT), clock), 3,
                      'the clock running')

        # A second client to take the focus, clear of the game's window.
        thief = self.open_focus_thief()

        def net_wm_state(*atoms):
            # What a window manager does to a window it minimises and restores.
            subprocess.run(['xprop', '-id', str(game.window), '-f', '_NET_WM_STATE', '32a',
                            '-set', '_NET_WM_STATE', ','.join(atoms)],
                           env=self.server.env(), check=True, timeout=10)

        ways = {
            'focus on another window': (
                lambda: self.server.xdotool('windowfocus', '--sync', thief),
                lambda: self.server.xdotool('windowfocus', '--sync', game.window)),
            'minimised': (lambda: net_wm_state('_NET_WM_STATE_HIDDEN'),
                          lambda: net_wm_state()),
        }
        for name, (leave, come_back) in ways.items():
            with self.subTest(away=name):
                leave()
                time.sleep(0.3)
                frozen = game.screenshot()
                for _ in range(5):
                    time.sleep(0.5)
                    self.assertTrue(np.array_equal(game.screenshot(), frozen),
                                    'the picture changed while away')
                clock = xd.box(frozen, *CLOCK_TEXT).copy()
                come_back()
                game.wait_for(lambda s: not np.array_equal(xd.box(s, *CLOCK_TEXT), clock), 3,
                              'the clock running again')
        self.quit_from_anywhere(game)


def letterboxed(picture, size):
    """picture (800 x 600) as the window shows it at size: as large as fits,
    smoothly scaled and centred, black elsewhere. Also returns where it went."""
    width, height = size
    w, h = width, width * 600 // 800
    if h > height:
        w, h = height * 800 // 600, height
    x, y = (width - w) // 2, (height - h) // 2
    scaled = np.asarray(Image.fromarray(picture).resize((w, h), Image.BILINEAR))
    expected = np.zeros((height, width, 3), np.uint8)
    expected[y:y + h, x:x + w] = scaled
    return expected, (x, y, x + w, y + h)


def shows_scaled(picture, size, share=0.97):
    """A check for Game.wait_for at a window size: bars pure black, the
    picture where it belongs (scalers round differently: nearly all pixels
    within a small tolerance)."""
    expected, place = letterboxed(picture, size)

    def check(shot):
        if shot.shape[:2] != expected.shape[:2]:
            return False
        bars = np.ones(shot.shape[:2], bool)
        bars[place[1]:place[3], place[0]:place[2]] = False
        # The picture's own outermost row or column may blend with black.
        inner = (place[0] + 2, place[1] + 2, place[2] - 2, place[3] - 2)
        return (not shot[bars].any()
                and xd.matching_share(xd.box(shot, *inner), xd.box(expected, *inner), 24) >= share)
    return check


class Window(GameTest):
    """Any window size shows the whole picture, its shape kept, with black
    bars; --scale sizes the window; bad options stop before any window."""

    screen = (2048, 1536)

    def test_resized_window_letterboxes_the_picture(self):
        game = self.start()
        title = title_picture(0)
        self.wait_title(game, 0)
        # X reads back only what is on the screen: room for the largest size.
        self.server.xdotool('windowmove', '--sync', game.window, 0, 0)
        for size in ((1000, 500), (600, 800), (1600, 1200), (800, 600)):
            with self.subTest(size=size):
                self.server.xdotool('windowsize', '--sync', game.window, *size)
                self.assertEqual(game.size(), size)
                shot = game.wait_for(shows_scaled(title, size), 5,
                                     f'the title letterboxed in {size}', size=size)
                xd.save(shot, os.path.join(self.work, f'resized-{size[0]}x{size[1]}.png'))
        # Back at 800 x 600 it is pixel for pixel again, and it still plays.
        game.wait_for(shows(title), 5, 'the title unscaled')
        game.press('Down')
        self.wait_title(game, 1, timeout=5)
        game.press('Down')
        game.press('z')
        self.assertEqual(game.wait_exit(20), 0, game.stderr())

    def test_scale_option(self):
        # The screen is 2048 x 1536: 2 fits, 3 does not and gives 2 as well.
        for scale, size in (('2', (1600, 1200)), ('3', (1600, 1200)), ('1', (800, 600))):
            with self.subTest(scale=scale):
                game = self.start(args=('--scale', scale), name=f'scale-{scale}')
                self.assertEqual(game.size(), size)
                game.wait_for(shows_scaled(title_picture(0), size), 60, 'the scaled title',
                              size=size)
                game.press('Down')
                game.press('Down')
                game.press('z')
                self.assertEqual(game.wait_exit(20), 0, game.stderr())

    def test_bad_options_stop_before_any_window(self):
        for args, named in ((['--scale', '0'], "'0'"), (['--scale', 'two'], "'two'"),
                            (['--scale'], '--scale'), (['--scale=-1'], "'-1'"),
                            (['--windowed'], '--windowed'), (['fullscreen'], 'fullscreen')):
            with self.subTest(args=args):
                run = subprocess.run([ARGS.game, *args], cwd=self.work, env=self.server.env(),
                                     capture_output=True, text=True, timeout=30)
                self.assertEqual(run.returncode, 2, run.stderr)
                self.assertEqual(len(run.stderr.splitlines()), 1, run.stderr)
                self.assertIn(named, run.stderr)
                self.assertEqual(run.stdout, '')
                self.assertEqual(self.server.xdotool('search', '--name', '^seahaul$'), '')
        run = subprocess.run([ARGS.game, '--help'], cwd=self.work, env=self.server.env(),
                             capture_output=True, text=True, timeout=30)
        self.assertEqual((run.returncode, run.stderr), (0, ''))
        for option in ('--fullscreen', '--scale N', '--help'):
            self.assertIn(option, run.stdout)


class Fullscreen(GameTest):
    """F11 and Alt+Enter toggle desktop fullscreen (a window manager makes it
    happen); the picture keeps its shape on a wide screen."""

    screen = (1280, 800)
    window_manager = True

    def test_toggles_both_ways(self):
        game = self.start()
        title = title_picture(0)
        self.wait_title(game, 0)
        windowed = game.size()
        self.assertEqual(windowed, (800, 600))
        for key in ('F11', 'alt+Return'):
            with self.subTest(key=key):
                game.press(key)
                self.wait_size(game, self.screen)
                shot = game.wait_for(shows_scaled(title, self.screen), 5,
                                     'the title fullscreen', size=self.screen)
                xd.save(shot, os.path.join(self.work, 'fullscreen.png'))
                # The game goes on in fullscreen.
                game.press('Down')
                game.wait_for(shows_scaled(title_picture(1), self.screen), 5,
                              'the cursor moved in fullscreen', size=self.screen)
                game.press('Up')
                game.press(key)
                self.wait_size(game, windowed)
                game.wait_for(shows(title), 5, 'the title in a window again')
        game.press('Down')
        game.press('Down')
        game.press('z')
        self.assertEqual(game.wait_exit(20), 0, game.stderr())

    def test_starts_fullscreen_when_asked(self):
        game = self.start(args=('--fullscreen',))
        self.wait_size(game, self.screen)
        game.wait_for(shows_scaled(title_picture(0), self.screen), 60, 'the title fullscreen',
                      size=self.screen)
        game.press('F11')
        self.wait_size(game, (800, 600))
        self.wait_title(game, 0, timeout=5)
        self.quit_from_title(game)

    def test_stands_still_without_focus(self):
        game = self.start(args=('--fullscreen',))
        self.wait_size(game, self.screen)
        game.wait_for(shows_scaled(title_picture(0), self.screen), 60, 'the title fullscreen',
                      size=self.screen)
        game.press('z')
        time.sleep(3)  # past the READY wave
        _, place = letterboxed(title_picture(0), self.screen)
        scale = (place[2] - place[0]) / 800
        left, top, right, bottom = CLOCK_TEXT
        clock_box = (place[0] + int(left * scale), place[1] + int(top * scale),
                     place[0] + int(right * scale), place[1] + int(bottom * scale))

        def clock():
            return xd.box(game.screenshot(self.screen), *clock_box).copy()
        running = clock()
        # The clock moves once a second of ticks; a busy machine runs them
        # slower than the wall's, so its first move may take a while.
        game.wait_for(lambda s: not np.array_equal(xd.box(s, *clock_box), running), 15,
                      'the clock running', size=self.screen)

        thief = self.open_focus_thief()
        self.server.xdotool('windowactivate', '--sync', thief)
        time.sleep(0.3)
        frozen = clock()
        for _ in range(4):
            time.sleep(0.5)
            self.assertTrue(np.array_equal(clock(), frozen), 'the clock ran without focus')
        self.assertEqual(game.size(), self.screen, 'fullscreen was left')
        self.server.xdotool('windowactivate', '--sync', game.window)
        game.wait_for(lambda s: not np.array_equal(xd.box(s, *clock_box), frozen), 15,
                      'the clock running again', size=self.screen)
        game.press('Escape')
        game.wait_for(shows_scaled(title_picture(0), self.screen), 5, 'the title',
                      size=self.screen)
        self.quit_from_title(game)

    def wait_size(self, game, size, timeout=10):
        deadline = time.monotonic() + timeout
        while game.size() != size and time.monotonic() < deadline:
            time.sleep(0.05)
        self.assertEqual(game.size(), size)


class HeldKeys(GameTest):
    """A key held long enough for the keyboard to repeat it stops the fisher
    on the first tick after its release (the repeats are no presses)."""

    TRIALS = 16

    def test_fisher_stops_when_the_key_is_let_go(self):
        game = self.start()
        self.wait_title(game, 0)
        self.start_round(game)
        steps = []
        for trial in range(self.TRIALS):
            key, way = ('Right', 1) if trial % 2 == 0 else ('Left', -1)
            self.server.key(key, True)
            time.sleep(2.1)
            self.server.key(key, False)
            # Taken at once: at most the tick that read the key just before
            # the release is still on its way to the screen.
            released = self.fisher_x(self.server.screenshot(game.window))
            time.sleep(0.4)
            still = self.fisher_x(game.screenshot())
            steps.append((still - released) * way // 5)
        print(f'steps after each release: {steps}', file=sys.stderr)
        self.assertTrue(all(0 <= s <= 1 for s in steps),
                        f'steps after each release: {steps}')
        self.quit_from_anywhere(game)

    def fisher_x(self, shot):
        """Where the fisher stands: the x of the tile (any of its frames,
        either way round) that matches the picture best, on the 5 px grid
        it walks."""
        top, size = 75 - 48, 96
        band = shot[top:top + size].astype(np.int16)
        back = xd.composite(ARGS.repo, 'back.png')[top:top + size]
        # Near the middle of what differs from the sea; frames differ in width.
        rough = int(centre(sea_region(shot, (0, top, 800, top + size)))[0])
        best = None
        for index in range(12):
            tile = xd.tile(ARGS.repo, 'player2.png', size, size, index)
            for mirrored in (False, True):
                sprite = tile.transpose(Image.FLIP_LEFT_RIGHT) if mirrored else tile
                alpha = np.asarray(sprite)[:, :, 3:] / 255.0
                colour = np.asarray(sprite)[:, :, :3]
                for x in range(max(rough - 40, 0) // 5 * 5, min(rough + 40, 800) + 1, 5):
                    left = x - size // 2
                    lo, hi = max(left, 0), min(left + size, 800)
                    if hi - lo < size // 2:
                        continue
                    a = alpha[:, lo - left:hi - left]
                    drawn = colour[:, lo - left:hi - left] * a + back[:, lo:hi] * (1 - a)
                    error = np.abs(drawn - band[:, lo:hi]).mean()
                    if best is None or error < best[0]:
                        best = (error, x)
        return best[1]


class Gamepad(GameTest):
    """A controller (SDL's virtual joystick, preloaded into the real program)
    plugged in during play, played with, and pulled out while held."""

    DPAD_UP, DPAD_DOWN = 11, 12  # SDL_GameControllerButton
    A, B, BACK = 0, 1, 4
    LEFTX, LEFTY = 0, 1  # SDL_GameControllerAxis

    def setUp(self):
        super().setUp()
        self.pipe_path = os.path.join(self.work, 'pad.pipe')
        os.mkfifo(self.pipe_path)

    def send(self, *lines):
        for line in lines:
            os.write(self.pipe, (line + '\n').encode())
            time.sleep(0.15)  # a few ticks each

    def press(self, button):
        self.send(f'button {button} 1', f'button {button} 0')

    def test_plays_plugs_in_and_out(self):
        env = {'LD_PRELOAD': ARGS.pad, 'SEAHAUL_TEST_PAD': self.pipe_path,
               'ASAN_OPTIONS': 'verify_asan_link_order=0'}
        game = self.start(env=env)
        self.wait_title(game, 0)
        # The game reads the pipe from its first tick on, so this open
        # does not wait.
        self.pipe = os.open(self.pipe_path, os.O_WRONLY)
        self.addCleanup(os.close, self.pipe)

        self.send('plug')
        self.press(self.DPAD_DOWN)
        self.wait_title(game, 1, timeout=5)
        self.send(f'axis {self.LEFTY} -32768', f'axis {self.LEFTY} 0')
        self.wait_title(game, 0, timeout=5)
        self.send(f'axis {self.LEFTY} 16000', f'axis {self.LEFTY} 0')
        time.sleep(0.3)
        self.wait_title(game, 0, timeout=1)  # less than half way: no press

        self.press(self.A)
        game.wait_for(ready_showing, 10, 'READY after A')
        shot = game.wait_for(lambda s: not ready_showing(s) and sea_region(s, EGG_FLOOR).any(),
                             10, 'the eggs after the READY wave')
        start_x = fisher_centre(shot)
        self.send(f'axis {self.LEFTX} 32767')
        time.sleep(0.5)
        walked = fisher_centre(game.screenshot())
        self.assertGreater(walked - start_x, 30, 'the stick does not walk the fisher')
        # Pulled out with the stick held: the fisher stops.
        self.send('unplug')
        stopped = fisher_centre(game.screenshot())
        time.sleep(0.5)
        self.assertAlmostEqual(fisher_centre(game.screenshot()), stopped, delta=12)

        # Another one: B throws the net, Back leaves the round.
        self.send('plug')
        self.press(self.B)
        game.wait_for(lambda s: sea_region(s, OPEN_SEA).sum() > 500, 3, 'the net after B')
        self.press(self.BACK)
        self.wait_title(game, 0, timeout=5)
        self.quit_from_title(game)


def sim_trace(folder, recording, ticks=100000):
    """The simulator's replay of a recording in a folder of its own (no
    "HiScore.dat": the recording's best stands for it): its status and the
    states of its ticks."""
    work = xd.scratch_dir(folder, ARGS.repo)
    run = subprocess.run([ARGS.sim, '--ticks', str(ticks), '--trace', 'trace.jsonl', recording],
                         cwd=work, capture_output=True, text=True, timeout=300)
    with open(os.path.join(work, 'trace.jsonl')) as f:
        return run, [json.loads(line) for line in f]


def last_tick(recording):
    with open(recording) as f:
        ticks = [int(line.split()[0]) for line in f if line[:1].isdigit()]
    return ticks[-1] if ticks else 0


class Recording(GameTest):
    """--record writes the keys a game saw; the simulator and --replay play
    that same game again."""

    def play_a_round(self, game):
        """Walking, food and a net over three laid eggs: a haul that scores."""
        self.wait_title(game, 0)
        self.start_round(game)
        for _ in range(3):
            game.press('p')  # an egg at (300, 400)
        game.press('w')
        game.hold('Left', 0.6)  # from x 400 towards 300, 5 pixels a tick
        game.press('q')

    def test_record_a_round_then_replay_and_watch_it(self):
        best = 7
        game = self.start(hiscore=best, args=['--record', 'round.replay'])
        self.play_a_round(game)
        gameover = xd.composite(ARGS.repo, 'gameover.png')
        result = game.wait_for(lambda s: xd.matching_share(s, gameover) > 0.9, 120,
                               'the result screen', interval=0.2, while_moving=15)
        time.sleep(0.5)
        result = game.screenshot()
        self.server.ask_to_close(game.window)
        self.assertEqual(game.wait_exit(20), 0, game.stderr())
        recording = os.path.join(self.work, 'round.replay')
        kept = read_hiscore(self.work)
        self.assertGreater(kept, best, 'the haul did not score')
        with open(recording) as f:
            self.assertEqual(f.readline().split()[0], 'seed')
            self.assertEqual(f.readline(), f'best {best}\n')

        # The simulator plays the same game: the same score and best.
        run, trace = sim_trace(os.path.join(ARGS.work, 'record-sim'), recording)
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertEqual((trace[-1]['score'], trace[-1]['hiScore']), (kept, kept))
        self.assertEqual(len(trace), last_tick(recording) - 1)

        # Watching it shows the same result screen and leaves the file alone.
        before = os.stat(os.path.join(self.work, 'HiScore.dat'))
        time.sleep(0.05)
        watch = self.start(name='watch', args=['--replay', 'round.replay'])
        watch.wait_for(shows(result), 150, 'the recorded result screen', interval=0.2,
                       while_moving=15)
        self.assertEqual(watch.wait_exit(20), 0, watch.stderr())
        after = os.stat(os.path.join(self.work, 'HiScore.dat'))
        self.assertEqual((after.st_mtime_ns, after.st_size), (before.st_mtime_ns, before.st_size))
        self.assertEqual(read_hiscore(self.work), kept)

    def test_a_killed_game_still_replays(self):
        game = self.start(args=['--record', 'killed.replay'])
        self.play_a_round(game)
        game.stop()  # SIGKILL mid-round
        recording = os.path.join(self.work, 'killed.replay')
        stopped = last_tick(recording)
        self.assertGreater(stopped, 0)
        # With no close line it would run on; up to where it stopped is enough.
        run, trace = sim_trace(os.path.join(ARGS.work, 'killed-sim'), recording, stopped)
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertEqual(len(trace), stopped)

    def test_files_refused_before_any_window(self):
        with open(os.path.join(self.work, 'taken.replay'), 'w') as f:
            f.write('kept')
        with open(os.path.join(self.work, 'bad.replay'), 'w') as f:
            f.write('1 down Q\n2 jump Q\n')
        for args, named in ((['--record', 'taken.replay'], 'taken.replay'),
                            (['--record', 'no/such/dir/x.replay'], 'x.replay'),
                            (['--replay', 'missing.replay'], 'missing.replay'),
                            (['--replay', 'bad.replay'], 'line 2')):
            with self.subTest(args=args):
                run = subprocess.run([ARGS.game, *args], cwd=self.work, env=self.server.env(),
                                     capture_output=True, text=True, timeout=30)
                self.assertEqual(run.returncode, 2, run.stderr)
                self.assertEqual(len(run.stderr.splitlines()), 1, run.stderr)
                self.assertTrue(run.stderr.startswith('seahaul: '), run.stderr)
                self.assertIn(named, run.stderr)
                self.assertEqual(self.server.xdotool('search', '--name', '^seahaul$'), '')
        with open(os.path.join(self.work, 'taken.replay')) as f:
            self.assertEqual(f.read(), 'kept')


def varint(n):
    out = bytearray()
    while n >= 0x80:
        out.append(n & 0x7f | 0x80)
        n >>= 7
    out.append(n)
    return bytes(out)


def share_link(seed, best, toggles):
    """A share link as HACKING.md's "Share links" lays it out, written here
    from that text alone: the key changes (tick, scan code) after a version,
    the flags and the header, deflated raw, in base64url."""
    packed = bytes([1, 3]) + varint(seed) + varint((best << 1) ^ (best >> 31) & 0xffffffff)
    packed += varint(len(toggles))
    last = 0
    for tick, _ in toggles:
        packed += varint(tick - last)
        last = tick
    packed += bytes(key for _, key in toggles)
    deflate = zlib.compressobj(9, zlib.DEFLATED, -15)
    data = deflate.compress(packed) + deflate.flush()
    return ('https://example.org/seahaul/#watch='
            + base64.urlsafe_b64encode(data).decode().rstrip('='))


def recorded_seed(path):
    with open(path) as f:
        first = f.readline().split()
    return int(first[1]) if first[:1] == ['seed'] else None


class Sharing(GameTest):
    """A share link watched on the desktop, and the sea of the day."""

    # Z starts a round; three eggs, food, a walk and the net; then the space
    # bar (which the game never reads) on the result screen keeps the
    # watching open a while after the whistle.
    KEYS = [(1, 44), (2, 44), (120, 25), (121, 25), (123, 25), (124, 25), (130, 17),
            (131, 17), (140, 203), (160, 203), (170, 16), (171, 16), (2760, 57), (2761, 57)]
    DAY = 20261216

    def test_a_link_shows_the_result_of_its_round(self):
        script = f'seed {self.DAY}\nbest 1234\n' + ''.join(
            f'{tick} {"down" if i % 2 == 0 else "up"} {key}\n'
            for i, (tick, key) in enumerate(self.KEYS))
        folder = xd.scratch_dir(os.path.join(ARGS.work, 'share-reference'), ARGS.repo)
        with open(os.path.join(folder, 'keys.replay'), 'w') as f:
            f.write(script)
        tick = 2750
        subprocess.run([ARGS.sim, '--ticks', str(tick), '--trace', 'trace.jsonl',
                        '--frames', 'frames', '--every', str(tick), 'keys.replay'],
                       cwd=folder, check=True, capture_output=True, timeout=300)
        with open(os.path.join(folder, 'trace.jsonl')) as f:
            last = json.loads(f.readlines()[-1])
        self.assertEqual(last['scene'], 2, 'the script does not reach the result screen')
        self.assertGreater(last['score'], 0, 'the script hauls nothing')
        reference = xd.load(os.path.join(folder, 'frames', f'tick-{tick:06d}.png'))

        def result_with_caption(shot):
            # The picture of the result screen, and the day's name over its head.
            changed = xd.differs(shot, reference)
            return changed[60:].sum() <= 100 and changed[:60].sum() > 200

        watch = self.start(name='watch', args=['--replay', share_link(self.DAY, 1234, self.KEYS)])
        watch.wait_for(result_with_caption, 150, 'the result screen headed "Sea of 2026-12-16"',
                       interval=0.2, while_moving=15)
        self.assertEqual(watch.wait_exit(30), 0, watch.stderr())
        self.assertFalse(os.path.exists(os.path.join(self.work, 'HiScore.dat')))

    def test_daily_seed_is_the_day(self):
        seeds = []
        for run, day in enumerate(('2026-12-16', '2026-12-16', '2026-12-17')):
            game = self.start(name=f'daily{run}', env={'SEAHAUL_DATE': day},
                              args=['--daily', '--record', f'day{run}.replay'])
            self.wait_title(game, 0)
            self.server.ask_to_close(game.window)
            self.assertEqual(game.wait_exit(20), 0, game.stderr())
            seeds.append(recorded_seed(os.path.join(self.work, f'day{run}.replay')))
        self.assertEqual(seeds, [20261216, 20261216, 20261217])
        # Without --daily the clock seeds it, never with a day's seed.
        game = self.start(name='clock', args=['--record', 'clock.replay'])
        self.wait_title(game, 0)
        self.server.ask_to_close(game.window)
        self.assertEqual(game.wait_exit(20), 0, game.stderr())
        seed = recorded_seed(os.path.join(self.work, 'clock.replay'))
        self.assertFalse(19700101 <= seed <= 99991231 and seed % 100 and seed // 100 % 100 <= 12,
                         seed)

    def test_a_daily_recording_starts_afresh_back_on_the_title(self):
        # Every visit away from the title (here the Highscore entry's result
        # screen) starts the recording of the day's sea afresh once back
        # there with no key held: what it holds then is the title alone.
        game = self.start(name='afresh', env={'SEAHAUL_DATE': '2026-12-16'}, hiscore=55,
                          args=['--daily', '--record', 'afresh.replay'])
        self.wait_title(game, 0)
        game.press('Down')
        self.wait_title(game, 1, timeout=5)
        game.press('z')
        gameover = xd.composite(ARGS.repo, 'gameover.png')
        game.wait_for(lambda s: xd.matching_share(s, gameover) > 0.9, 30,
                      'the result screen', interval=0.2)
        game.press('z')
        self.wait_title(game, 1, timeout=10)
        self.server.ask_to_close(game.window)
        self.assertEqual(game.wait_exit(20), 0, game.stderr())
        with open(os.path.join(self.work, 'afresh.replay')) as f:
            lines = f.read().splitlines()
        self.assertEqual(lines[:2], ['seed 20261216', 'best 55'], lines)
        self.assertEqual(len(lines), 3, lines)
        self.assertTrue(lines[2].endswith(' close'), lines)

    def test_bad_links_and_dates_refused_before_any_window(self):
        good = share_link(self.DAY, 0, self.KEYS)
        cases = [
            # Cut anywhere: the base64 or the deflate data ends short.
            (['--replay', good[:-7]], {}, 'holds no recording'),
            (['--replay', good[:60] + '!' + good[61:]], {}, 'not base64url'),
            (['--replay', 'https://example.org/#watch='
              + base64.urlsafe_b64encode(b'not a recording').decode().rstrip('=')], {},
             'does not inflate'),
            (['--replay', 'https://example.org/#watch=' + 'A' * 70000], {}, 'longer than'),
            (['--replay', 'https://example.org/seahaul/'], {}, '#watch='),
            (['--daily'], {'SEAHAUL_DATE': '2026-02-30'}, 'SEAHAUL_DATE'),
        ]
        for args, env, named in cases:
            with self.subTest(named=named):
                run = subprocess.run([ARGS.game, *args], cwd=self.work,
                                     env=self.server.env(env), capture_output=True,
                                     text=True, timeout=30)
                self.assertEqual(run.returncode, 2, run.stderr)
                self.assertEqual(len(run.stderr.splitlines()), 1, run.stderr)
                self.assertTrue(run.stderr.startswith('seahaul: '), run.stderr)
                self.assertIn(named, run.stderr)
                self.assertEqual(self.server.xdotool('search', '--name', '^seahaul$'), '')
        for own in ('HiScore.dat', '.seahaul.lock'):
            self.assertFalse(os.path.exists(os.path.join(self.work, own)), own)


class Touch(GameTest):
    """A round played by touch alone (SDL's finger events, preloaded into the
    real program as the gamepad is) in a window wide enough for the buttons
    to sit in its bars, recorded, and replayed by the simulator to the same
    score."""

    screen = (1600, 900)
    SIZE = (1200, 600)
    PICTURE = (200, 0, 1000, 600)  # unscaled, between two 200 px bars

    def setUp(self):
        super().setUp()
        self.pipe_path = os.path.join(self.work, 'pad.pipe')
        os.mkfifo(self.pipe_path)

    def finger(self, what, x, y, finger=1):
        """A finger at (x, y) of the window."""
        os.write(self.pipe, f'finger {what} {finger} {x / self.SIZE[0]:.5f} '
                            f'{y / self.SIZE[1]:.5f}\n'.encode())

    def tap(self, x, y, hold=0.1):
        self.finger('down', x, y)
        time.sleep(hold)
        self.finger('up', x, y)
        time.sleep(0.15)

    def tap_picture(self, x, y):
        self.tap(self.PICTURE[0] + x, self.PICTURE[1] + y)

    def press(self, name, hold=0.1):
        self.tap(*self.buttons[name][:2], hold=hold)

    def picture(self, game):
        return self.crop(game.screenshot(self.SIZE))

    def crop(self, shot):
        left, top, right, bottom = self.PICTURE
        return np.ascontiguousarray(shot[top:bottom, left:right])

    def wait_picture(self, game, check, timeout, what):
        return self.crop(game.wait_for(lambda s: check(self.crop(s)), timeout, what,
                                       size=self.SIZE))

    def test_round_by_touch_recorded_then_replayed(self):
        best = 7
        env = {'LD_PRELOAD': ARGS.pad, 'SEAHAUL_TEST_PAD': self.pipe_path,
               'ASAN_OPTIONS': 'verify_asan_link_order=0'}
        game = self.start(env=env, hiscore=best, args=['--record', 'touch.replay'])
        self.server.xdotool('windowmove', '--sync', game.window, 0, 0)
        self.server.xdotool('windowsize', '--sync', game.window, *self.SIZE)
        self.wait_picture(game, shows(title_picture(0)), 60, 'the title')
        self.pipe = os.open(self.pipe_path, os.O_WRONLY)
        self.addCleanup(os.close, self.pipe)

        # No buttons until a finger lands (here on a bar, away from where
        # they come); then they sit in the bars and the picture is whole.
        self.assertIsNone(game_screen.touch_buttons(game.screenshot(self.SIZE), self.PICTURE))
        self.tap(100, 40)
        shot = game.wait_for(lambda s: game_screen.touch_buttons(s, self.PICTURE), 5,
                             'the touch controls', size=self.SIZE)
        xd.save(shot, os.path.join(self.work, 'touch-controls.png'))
        self.buttons = game_screen.touch_buttons(shot, self.PICTURE)
        self.assertTrue(shows(title_picture(0))(self.crop(shot)), 'the buttons cover the title')
        for name in ('left', 'right', 'food', 'net'):
            self.assertGreaterEqual(min(self.buttons[name][2:]), 40, f'{name} is too small for a thumb')

        # The menu by tapping its items: Highscore, then any tap back, then
        # Start.
        gameover = xd.composite(ARGS.repo, 'gameover.png')
        self.tap_picture(400, 440)
        self.wait_picture(game, lambda s: xd.matching_share(s, gameover) > 0.9, 5,
                          'the Highscore screen')
        self.tap_picture(600, 100)
        self.wait_picture(game, shows(title_picture(1)), 5, 'the title again, at Highscore')
        self.tap_picture(400, 390)
        self.wait_picture(game, ready_showing, 10, 'READY')
        self.wait_picture(game, lambda s: not ready_showing(s) and sea_region(s, EGG_FLOOR).any(),
                          10, 'the eggs after the READY wave')

        # Walking both ways, then food, the net and walking between them,
        # until a haul scores.
        def hold(name, seconds):
            self.press(name, hold=seconds)
        for button, way in (('right', 1), ('left', -1)):
            before = fisher_centre(self.picture(game))
            hold(button, 0.3)
            self.assertGreater(way * (fisher_centre(self.picture(game)) - before), 20,
                               f'the {button} button does not walk the fisher')
        self.assertTrue(game_screen.haul_by_buttons(
            lambda: game_screen.look_at(self.picture(game), ARGS.repo), hold), 'no haul scored')

        self.wait_picture(game, lambda s: xd.matching_share(s, gameover) > 0.9, 120,
                          'the result screen')
        self.tap_picture(100, 100)
        self.wait_picture(game, shows(title_picture(0)), 5, 'the title after the result')
        self.tap_picture(400, 490)  # Exit
        self.assertEqual(game.wait_exit(20), 0, game.stderr())

        kept = read_hiscore(self.work)
        self.assertGreater(kept, best, 'the haul was not kept as the best')
        recording = os.path.join(self.work, 'touch.replay')
        with open(recording) as f:
            pressed = {word for line in f if line[:1].isdigit() for word in line.split()[2:]}
        self.assertLessEqual({'Left', 'Right', 'W', 'Q', 'Up', 'Down', 'Z'}, pressed)
        run, trace = sim_trace(os.path.join(ARGS.work, 'touch-sim'), recording)
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertEqual((trace[-1]['score'], trace[-1]['hiScore']), (kept, kept))
class PlayerSettings(GameTest):
    """The keys the player chose: the game and its recording see the game's
    keys, so the simulator replays the round as it was played."""

    def test_rebound_keys_are_recorded_as_the_games_keys(self):
        config = os.path.join(self.work, 'config', 'seahaul')
        os.makedirs(config, exist_ok=True)
        with open(os.path.join(config, 'settings.ini'), 'w') as f:
            f.write('; mine\n[keys]\nnet = A\nfood = S\n')
        game = self.start(args=['--record', 'rebound.replay'])
        self.wait_title(game, 0)
        self.start_round(game)
        for _ in range(3):
            game.press('p')  # eggs, to be caught
        game.press('w')  # the food's old key: nothing
        game.press('q')  # the net's old key: nothing
        time.sleep(0.3)
        game.press('s')  # the food
        game.hold('Left', 0.6)
        game.press('a')  # the net
        game.press('minus')  # the player's: never recorded
        time.sleep(2)
        self.server.ask_to_close(game.window)
        self.assertEqual(game.wait_exit(20), 0, game.stderr())
        recording = os.path.join(self.work, 'rebound.replay')
        with open(recording) as f:
            lines = [line.split() for line in f if not line.startswith(('seed', 'best', '#'))]
        downs = [line[2:] for line in lines if len(line) > 2 and line[1] == 'down']
        self.assertEqual(sum(keys.count('Q') for keys in downs), 1, downs)
        self.assertEqual(sum(keys.count('W') for keys in downs), 1, downs)
        # Held over several ticks, the volume key is still no key of the
        # game's: only the game's keys by their names are recorded.
        self.assertEqual({key for keys in downs for key in keys},
                         {'P', 'W', 'Left', 'Q', 'Z'}, downs)

        # The simulator sees the food dropped and the net thrown, once each.
        run, trace = sim_trace(os.path.join(ARGS.work, 'rebound-sim'), recording)
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertTrue(any(t['pellets'] for t in trace), 'no food in the replay')
        thrown = [t['tick'] for t in trace if t['net']['state'] != 0]
        self.assertTrue(thrown, 'no net in the replay')

        # The volume key was kept, and the player's own line too.
        with open(os.path.join(config, 'settings.ini')) as f:
            kept = f.read()
        self.assertIn('music = 90', kept)
        self.assertIn('; mine', kept)
        self.assertIn('net = A', kept)


def options(parser):
    harness.program_options(parser)
    parser.add_argument('--pad', type=harness.path,
                        help='the virtual gamepad library (virtual_pad.cpp)')


def start(args, evidence):
    global ARGS, EVIDENCE
    ARGS, EVIDENCE = args, evidence
    xd.Game.sanitized = args.sanitized


if __name__ == '__main__':
    harness.main([TitleMenu, Play, FullRound, Closing, Sound, Focus, Window, Fullscreen,
                  HeldKeys, Gamepad, Recording, Sharing, Touch, PlayerSettings], options, start)
