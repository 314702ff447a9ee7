#!/usr/bin/python3
"""seahaul with damaged pictures and sounds, no font, and "HiScore.dat" in its
bad states: the game keeps going and loses nothing.

    /usr/bin/python3 tests/faults/faults_test.py --game BUILD/seahaul --sim BUILD/seahaul-sim \
        --repo REPO --work SCRATCH GROUP

GROUP is one of the TestCase classes below (DamagedAssets, NoFont, HiScoreFile,
SimulatorInputs, GameInputs, LostDisplay), or GROUP.test_method; the options
are tests/support/harness.py's.
The real program runs in an X server of its own (tests/e2e/xdriver.py);
seahaul-sim runs the same game code headless where a whole round is needed.
"""

import json
import os
import shutil
import stat
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'support'))
import harness  # noqa: E402

harness.require('xvfb', 'xdotool', 'python3-pil', 'python3-numpy')

import xdriver as xd  # noqa: E402

ARGS = None

# The catalogue: each file and the entry (or tile sheet) it fills.
PICTURES = {
    'egg2.png': 'eggTiles', 'loligyo2.png': 'youngFishTiles', 'maguro2.png': 'tunaTiles',
    'same_senpai2.png': 'sharkTiles', 'ami.png': 'netTiles', 'player2.png': 'playerTiles',
    'back.png': 'backImage', 'food.png': 'foodImage', 'title.png': 'titleImage',
    'start.png': 'startImage', 'highscore.png': 'highscoreImage', 'exit.png': 'exitImage',
    'cursor.png': 'cursorImage', 'gameover.png': 'gameoverImage',
}
SOUNDS = {
    'title.ogg': 'titleMusic', 'Mablot.ogg': 'playMusic', 'pipi-.ogg': 'whistleSound',
    'pyui.ogg': 'foodSound', 'aminage.ogg': 'throwSound', 'mizuage.ogg': 'haulSound',
    'muin.ogg': 'sharkSound', 'hakusyu.ogg': 'applauseSound', 'kettei.ogg': 'confirmSound',
}
FILES = [('Image', f, e) for f, e in PICTURES.items()] + [('Music', f, e) for f, e in SOUNDS.items()]


def other_format(folder):
    """Bytes of a real file of the other kind: a picture gets sound, a sound
    gets a picture."""
    if folder == 'Image':
        return read(os.path.join(ARGS.repo, 'Music', 'pyui.ogg'))
    return read(os.path.join(ARGS.repo, 'Image', 'food.png'))


def read(path):
    with open(path, 'rb') as f:
        return f.read()


# How a file can be damaged: a function from (folder, original bytes) to the
# new bytes, or None for a missing file.
DAMAGE = {
    'missing': lambda folder, data: None,
    'empty': lambda folder, data: b'',
    'cut inside its header': lambda folder, data: data[:40],
    'cut in half': lambda folder, data: data[:len(data) // 2],
    'not its format': lambda folder, data: other_format(folder),
    'text': lambda folder, data: b'this is not a picture nor a sound\n' * 20,
}


def too_large(path, folder, data):
    """A picture whose header claims 50,000 x 50,000 pixels in 70 bytes; a
    sound padded past 64 MiB (sparse, so the disk holds little)."""
    if folder == 'Image':
        write(path, b'BM' + le32(70) + le32(0) + le32(54) + le32(40) + le32(50000)
              + le32(50000) + b'\x01\x00\x18\x00' + bytes(40))
    else:
        write(path, data)
        os.truncate(path, (64 << 20) + 1)


# Damage that is no file of bytes: a function from (path, folder, original
# bytes) that puts something in the file's place. Each must fail at once, not
# block the game or eat its memory.
SPECIAL = {
    'a FIFO': lambda path, folder, data: os.mkfifo(path),
    'a link to /dev/zero': lambda path, folder, data: os.symlink('/dev/zero', path),
    'too large': too_large,
}


def damaged_copy(folder, damage):
    """Image/ and Music/ copied into folder, with damage[(dir, file)] applied."""
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    for sub in ('Image', 'Music'):
        shutil.copytree(os.path.join(ARGS.repo, sub), os.path.join(folder, sub))
    for (sub, name), how in damage.items():
        path = os.path.join(folder, sub, name)
        original = read(path)
        os.remove(path)
        if how in SPECIAL:
            SPECIAL[how](path, sub, original)
            continue
        data = DAMAGE[how](sub, original)
        if data is not None:
            with open(path, 'wb') as f:
                f.write(data)
    return folder


def run_sim(folder, script, ticks, *options, env=None, user=None, program=None):
    """seahaul-sim in folder; its exit, and its trace (from standard output,
    so a read-only folder can be tried too). A script of None runs the
    keys.replay already there."""
    if script is not None:
        with open(os.path.join(folder, 'keys.replay'), 'w') as f:
            f.write(script)
    command = [program or ARGS.sim, '--ticks', str(ticks), '--trace', '-', *options,
               'keys.replay']
    run = subprocess.run((user or []) + command, cwd=folder, capture_output=True, text=True,
                         timeout=300, env={**os.environ, **(env or {})})
    trace = [json.loads(line) for line in run.stdout.splitlines() if line.startswith('{')]
    return run, trace


def keys(*events):
    """A replay script from (tick, 'down'|'up', key) events."""
    return ''.join(f'{t} {a} {k}\n' for t, a, k in events)


def tap(tick, key):
    return [(tick, 'down', key), (tick + 1, 'up', key)]


# Visits every picture and sound of the catalogue: the Highscore screen, a
# round with walking, food, the net, an egg grown to a shark, and the round's
# end with its whistle and result.
EVERYTHING = keys(
    *tap(1, 'Down'), *tap(3, 'Z'),       # Highscore: the result screen
    *tap(10, 'Escape'), *tap(12, 'Up'),  # back to the title, cursor on Start
    *tap(14, 'Z'),                       # a round; READY on tick 16
    *tap(18, 'O'), *tap(22, 'O'), *tap(26, 'O'),  # a floor egg grows to a shark
    (30, 'down', 'Left'), (50, 'up', 'Left'),
    *tap(52, 'P'), *tap(54, 'W'), *tap(56, 'Q'),
    *tap(200, 'W'), (210, 'down', 'Right'), (230, 'up', 'Right'),
)
EVERYTHING_TICKS = 2800


def forget(trace, entries):
    """The trace as it would read if the given entries had failed to load:
    their names become null, and the sound calls of unloaded sounds (which
    are never playing, so looping music is asked for every tick) drop out."""
    def names(value):
        if isinstance(value, str) and value.split(':')[0] in entries:
            return None
        if isinstance(value, list):
            return [names(v) for v in value]
        if isinstance(value, dict):
            return {k: names(v) for k, v in value.items()}
        return value

    out = []
    for line in trace:
        line = names(line)
        line['sounds'] = [s for s in line['sounds'] if s is not None]
        line['stopped'] = [s for s in line['stopped'] if s is not None]
        out.append(line)
    return out


def named_entries(trace):
    seen = set()

    def walk(value):
        if isinstance(value, str):
            seen.add(value.split(':')[0])
        elif isinstance(value, list):
            for v in value:
                walk(v)
        elif isinstance(value, dict):
            for k, v in value.items():
                if k in ('sprite', 'draws', 'sounds', 'stopped', 'player', 'net', 'fish'):
                    walk(v)

    for line in trace:
        walk(line)
    return seen


class FaultTest(unittest.TestCase):
    def setUp(self):
        self.work = os.path.join(ARGS.work, self.id().split('.')[-1])
        shutil.rmtree(self.work, ignore_errors=True)
        os.makedirs(self.work)
        self.servers = []
        self.games = []

    def tearDown(self):
        for game in self.games:
            game.stop()
        for server in self.servers:
            server.stop()

    def server(self):
        if not self.servers:
            self.servers.append(xd.XServer(self.work))
        return self.servers[0]

    def start(self, folder, env=None, name='game', program=None, user=()):
        game = xd.Game(self.server(), program or ARGS.game, folder, env=env, name=name,
                       argv_prefix=user)
        self.games.append(game)
        return game

    def exit_from_title(self, game, moves_down=2):
        for key in ['Down'] * moves_down + ['z']:
            game.press(key)
        self.assertEqual(game.wait_exit(20), 0, game.stderr())


class DamagedAssets(FaultTest):
    def test_simulated_game_loses_only_the_damaged_entries(self):
        intact = damaged_copy(os.path.join(self.work, 'intact'), {})
        run, baseline = run_sim(intact, EVERYTHING, EVERYTHING_TICKS, '--draws')
        self.assertEqual(run.returncode, 0, run.stderr)
        everything = set(PICTURES.values()) | set(SOUNDS.values())
        self.assertEqual(everything - named_entries(baseline), set(),
                         'the script does not show every entry')

        # Each kind of damage to every other file, then to the rest: every file
        # meets every damage, and each run keeps half its files intact.
        for how in [*DAMAGE, *SPECIAL]:
            for half in (0, 1):
                with self.subTest(damage=how, half=half):
                    hit = {(sub, f): how for i, (sub, f, _) in enumerate(FILES) if i % 2 == half}
                    lost = {e for i, (_, _, e) in enumerate(FILES) if i % 2 == half}
                    folder = damaged_copy(os.path.join(self.work, f'{how}-{half}'.replace(' ', '-')),
                                          hit)
                    run, trace = run_sim(folder, EVERYTHING, EVERYTHING_TICKS, '--draws')
                    self.assertEqual(run.returncode, 0, run.stderr)
                    shortened = set()
                    if how == 'cut in half':
                        # A sound cut short may still decode as the part that is
                        # there, and so ends sooner; a picture cut short never
                        # loads.
                        shortened = lost & set(SOUNDS.values()) & named_entries(trace)
                        lost -= shortened
                    self.assertEqual(named_entries(trace) & lost, set())
                    self.assertEqual(len(trace), len(baseline))
                    expected = forget(baseline, lost | shortened)
                    actual = forget(trace, lost | shortened)
                    for want, got in zip(expected, actual):
                        self.assertEqual(got, want, f'tick {want["tick"]} differs')

    def test_window_game_runs_with_everything_damaged(self):
        # Every file damaged, the kinds taken in turn; the real window, the
        # real sound mixer (on the dummy device) and a blind walk through the
        # menus and a round.
        kinds = [*DAMAGE, *SPECIAL]
        hit = {(sub, f): kinds[i % len(kinds)] for i, (sub, f, _) in enumerate(FILES)}
        folder = damaged_copy(os.path.join(self.work, 'all-damaged'), hit)
        game = self.start(folder, env={'SDL_AUDIODRIVER': 'dummy'})
        time.sleep(1.0)
        for key in ('Down', 'z'):         # Highscore
            game.press(key)
        time.sleep(0.5)
        for key in ('Escape', 'Up', 'z'):  # a round
            game.press(key)
        time.sleep(2.5)                    # the READY wave
        for key in ('w', 'q', 'Right', 'p', 'o'):
            game.press(key)
        time.sleep(1.0)
        self.assertIsNone(game.process.poll(), game.stderr())
        game.press('Escape')
        self.exit_from_title(game)


class NoFont(FaultTest):
    """No font at all (fontconfig finds nothing): no text is drawn, the game
    goes on."""

    def setUp(self):
        super().setUp()
        self.config = os.path.join(self.work, 'empty-fonts.conf')
        with open(self.config, 'w') as f:
            f.write('<?xml version="1.0"?>\n<fontconfig>\n</fontconfig>\n')

    def text_pixels(self, shot):
        back = xd.composite(ARGS.repo, 'back.png')
        ready = xd.differs(xd.box(shot, 300, 300, 540, 345), xd.box(back, 300, 300, 540, 345))
        top = xd.differs(xd.box(shot, 0, 0, 800, 26), xd.box(back, 0, 0, 800, 26))
        return ready.sum(), top.sum()

    def test_simulated_round_without_text(self):
        script = keys(*tap(1, 'Z'), *tap(10, 'W'))
        for fonts, drawn in ((None, True), (self.config, False)):
            with self.subTest(fonts=fonts or 'system'):
                folder = xd.scratch_dir(os.path.join(self.work, 'sim-' + str(drawn)), ARGS.repo)
                env = {'FONTCONFIG_FILE': fonts} if fonts else {}
                # Tick 3 is the READY wave's tick.
                run, _ = run_sim(folder, script, 3, '--frames', 'frames', env=env)
                self.assertEqual(run.returncode, 0, run.stderr)
                ready, top = self.text_pixels(xd.load(os.path.join(folder, 'frames',
                                                                   'tick-000003.png')))
                self.assertEqual(ready > 100, drawn, f'READY pixels: {ready}')
                self.assertEqual(top > 100, drawn, f'TIME and SCORE pixels: {top}')
                run, trace = run_sim(folder, script, 400, env=env)
                self.assertEqual(run.returncode, 0, run.stderr)
                self.assertEqual(len(trace), 400)
                self.assertEqual(len(trace[-1]['fish']), 10)
                self.assertEqual(trace[-1]['roundClock'], 398)

    def test_window_round_without_text(self):
        folder = xd.scratch_dir(os.path.join(self.work, 'window'), ARGS.repo)
        game = self.start(folder, env={'FONTCONFIG_FILE': self.config,
                                       'SDL_AUDIODRIVER': 'dummy'})
        game.wait_for(lambda s: xd.matching_share(s, xd.composite(
            ARGS.repo, 'title.png', ('start.png', (280, 370)), ('highscore.png', (280, 420)),
            ('exit.png', (280, 470)), ('cursor.png', (230, 370)))) > 0.999, 60, 'the title')
        game.press('z')
        back = xd.composite(ARGS.repo, 'back.png')
        sea = (0, 130, 800, 560)
        # The sea shows, READY does not, and the eggs come as usual.
        shot = game.wait_for(lambda s: xd.matching_share(xd.box(s, *sea), xd.box(back, *sea))
                             > 0.999, 10, 'the sea')
        self.assertEqual(self.text_pixels(shot), (0, 0))
        game.wait_for(lambda s: xd.differs(xd.box(s, 0, 560, 800, 600),
                                           xd.box(back, 0, 560, 800, 600)).any(), 10, 'the eggs')
        game.press('Escape')
        self.exit_from_title(game)


# --- HiScore.dat -------------------------------------------------------------


def unprivileged():
    """A command prefix that runs a program as a user whom file permissions
    bind, or None when there is no way to. As root, chmod stops nothing."""
    if os.geteuid() != 0:
        return []
    if shutil.which('setpriv') is None:
        return None
    return ['setpriv', '--reuid=65534', '--regid=65534', '--clear-groups', '--']


def reachable_by_anyone(path):
    path = os.path.abspath(path)
    while True:
        if not os.stat(path).st_mode & stat.S_IXOTH:
            return False
        parent = os.path.dirname(path)
        if parent == path:
            return True
        path = parent


def open_folder(kind):
    """A scratch folder that an unprivileged user can reach and use, holding
    copies of the program and Image/ and Music/ (the build and the source may
    sit where that user cannot look). In the test's own folder when that
    user can reach it, so nothing is left in /tmp by a run that is killed."""
    base = ARGS.work if reachable_by_anyone(ARGS.work) else None
    folder = tempfile.mkdtemp(prefix=f'seahaul-{kind}-', dir=base)
    os.chmod(folder, 0o777)
    for sub in ('Image', 'Music'):
        shutil.copytree(os.path.join(ARGS.repo, sub), os.path.join(folder, sub))
    for program in (ARGS.game, ARGS.sim):
        shutil.copy2(program, folder)
    return folder


def le32(value):
    return int(value).to_bytes(4, 'little', signed=True)


# The states "HiScore.dat" can be found in at start-up: how to make each, the
# best the game shows for it, and whether it needs a user whom permissions
# bind.
LOAD_STATES = [
    ('missing', lambda path: None, 0, False),
    ('empty', lambda path: open(path, 'wb').close(), 0, False),
    ('short', lambda path: write(path, b'\x39\x30'), 12345, False),
    ('long', lambda path: write(path, le32(4321) + b'\xff\xff\xff\x7f'), 4321, False),
    ('negative', lambda path: write(path, le32(-5)), -5, False),
    ('a directory', lambda path: os.mkdir(path), 0, False),
    ('unreadable', lambda path: (write(path, le32(777)), os.chmod(path, 0)), 0, True),
    ('a FIFO', lambda path: os.mkfifo(path), 0, False),
]


def write(path, data):
    with open(path, 'wb') as f:
        f.write(data)


def snapshot(path):
    """What is at path, to tell that nothing changed. Never opens a FIFO."""
    if not os.path.lexists(path):
        return ('missing',)
    about = os.lstat(path)
    if stat.S_ISLNK(about.st_mode):
        return ('link', os.readlink(path))
    if stat.S_ISFIFO(about.st_mode):
        return ('fifo',)
    if stat.S_ISDIR(about.st_mode):
        return ('directory', sorted(os.listdir(path)))
    mode = stat.S_IMODE(about.st_mode)
    if not mode & stat.S_IRUSR:
        os.chmod(path, mode | stat.S_IRUSR)
        data = read(path)
        os.chmod(path, mode)
        return ('file', mode, data)
    return ('file', mode, read(path))


def leftovers(folder):
    """Regular files a save wrote and did not rename."""
    return [name for name in os.listdir(folder) if name.startswith('HiScore.dat.new')
            and stat.S_ISREG(os.lstat(os.path.join(folder, name)).st_mode)]


# A round whose net hauls one fish: 100 points.
HAUL = keys(*tap(1, 'Z'), (4, 'down', 'Left'), (24, 'up', 'Left'), *tap(26, 'P'), *tap(28, 'Q'))


class HiScoreFile(FaultTest):
    def highscore_picture(self, best):
        folder = xd.scratch_dir(os.path.join(self.work, f'reference-{best}'), ARGS.repo,
                                hiscore=best if best != 0 else None)
        run, _ = run_sim(folder, keys(*tap(1, 'Down'), *tap(3, 'Z')), 5, '--frames', 'frames')
        self.assertEqual(run.returncode, 0, run.stderr)
        return xd.load(os.path.join(folder, 'frames', 'tick-000005.png'))

    def test_window_game_shows_what_the_file_holds(self):
        as_user = unprivileged()
        for name, make, shown, needs_user in LOAD_STATES:
            with self.subTest(state=name):
                if needs_user and as_user is None:
                    self.skipTest('running as root without setpriv: permissions stop nothing')
                expected = self.highscore_picture(shown)
                if needs_user:
                    folder = open_folder(name.replace(' ', '-'))
                    self.addCleanup(shutil.rmtree, folder, True)
                    program, user = os.path.join(folder, os.path.basename(ARGS.game)), as_user
                else:
                    folder = xd.scratch_dir(os.path.join(self.work, name.replace(' ', '-')),
                                            ARGS.repo)
                    program, user = None, ()
                path = os.path.join(folder, 'HiScore.dat')
                make(path)
                before = snapshot(path)
                game = self.start(folder, env={'SDL_AUDIODRIVER': 'dummy'},
                                  name=name.replace(' ', '-'), program=program, user=user)
                game.wait_for(lambda s: xd.matching_share(s, xd.composite(ARGS.repo, 'title.png'))
                              > 0.9, 60, 'the title')
                game.press('Down')
                game.press('z')
                game.wait_for(lambda s: xd.differs(s, expected).sum() <= 100, 5,
                              f'the Highscore screen showing {shown}')
                game.press('Escape')
                self.exit_from_title(game, moves_down=1)
                self.assertEqual(snapshot(path), before, 'the file changed')

    def test_saving_a_new_best_in_every_shape_of_folder(self):
        # A round whose net hauls one fish: 100 points, a new best over 50.
        as_user = unprivileged()
        hs = lambda d: os.path.join(d, 'HiScore.dat')  # noqa: E731
        new = lambda d: os.path.join(d, 'HiScore.dat.new')  # noqa: E731
        best = lambda d, value=50, mode=0o644: (write(hs(d), le32(value)),  # noqa: E731
                                                os.chmod(hs(d), mode))
        cases = [
            # name, set-up of the folder, needs a user whom permissions bind,
            # what "HiScore.dat" holds afterwards
            ('a directory', lambda d: os.mkdir(hs(d)), False, ('directory', [])),
            ('a FIFO', lambda d: os.mkfifo(hs(d)), False, ('fifo',)),
            ('a link to another file',
             lambda d: os.symlink('elsewhere.dat', hs(d)), False, ('link', 'elsewhere.dat')),
            ('a leftover HiScore.dat.new directory', lambda d: (best(d), os.mkdir(new(d))), False,
             ('file', 0o644, le32(100))),
            ('HiScore.dat.new a link to another file',
             lambda d: (best(d), os.symlink(os.path.join(d, 'elsewhere.dat'), new(d))), False,
             ('file', 0o644, le32(100))),
            ('HiScore.dat.new a FIFO', lambda d: (best(d), os.mkfifo(new(d))), False,
             ('file', 0o644, le32(100))),
            ('a leftover from a crash',
             lambda d: (best(d), write(new(d), b'\x01\x02')), False, ('file', 0o644, le32(100))),
            # What the game could not read, or may not write, stays as it is.
            ('an unreadable best', lambda d: best(d, 100000000, 0), True,
             ('file', 0, le32(100000000))),
            ('a read-only best', lambda d: best(d, 50, 0o444), True, ('file', 0o444, le32(50))),
            ('a read-only folder',
             lambda d: (best(d), os.chmod(d, 0o555)), True, ('file', 0o644, le32(50))),
            # A folder that takes no new files, with a file this user may
            # write: written in place.
            ('a read-only folder with a writable best',
             lambda d: (best(d, 50, 0o666), os.chmod(d, 0o555)), True,
             ('file', 0o666, le32(100))),
        ]
        for name, prepare, needs_user, after in cases:
            with self.subTest(case=name):
                if needs_user and as_user is None:
                    self.skipTest('running as root without setpriv: permissions stop nothing')
                folder = open_folder(name.replace(' ', '-').replace('.', '-'))
                self.addCleanup(restore_and_remove, folder)
                os.umask(0o022)
                write(os.path.join(folder, 'elsewhere.dat'), le32(7))
                prepare(folder)
                self.haul_a_new_best(folder, as_user if needs_user else None)
                self.assertEqual(snapshot(hs(folder)), after)
                self.assertEqual(read(os.path.join(folder, 'elsewhere.dat')), le32(7),
                                 'a file outside "HiScore.dat" was written')
                self.assertEqual(leftovers(folder), [], 'a temporary file was left behind')
                if os.path.lexists(new(folder)):
                    self.assertFalse(stat.S_ISREG(os.lstat(new(folder)).st_mode))

    def haul_a_new_best(self, folder, user=None):
        """seahaul-sim in folder: a round of 100 points, then its result."""
        run, trace = run_sim(folder, HAUL, EVERYTHING_TICKS, user=user,
                             program=os.path.join(folder, os.path.basename(ARGS.sim)))
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertEqual(len(trace), EVERYTHING_TICKS)
        self.assertEqual(trace[-1]['score'], 100)
        # The new best is kept for the rest of the run either way.
        self.assertEqual(trace[-1]['hiScore'], 100)
        self.assertEqual(trace[-1]['scene'], 2)

    def test_a_full_disk_keeps_the_old_best(self):
        folder = open_folder('full')
        self.addCleanup(restore_and_remove, folder)
        disk = os.path.join(folder, 'disk')
        mount_small_tmpfs(self, disk, '64k')
        for sub in ('Image', 'Music'):
            os.symlink(os.path.join(folder, sub), os.path.join(disk, sub))
        write(os.path.join(disk, 'HiScore.dat'), le32(50))
        write(os.path.join(disk, 'keys.replay'), HAUL.encode())
        fill(disk)
        run, trace = run_sim(disk, None, EVERYTHING_TICKS,
                             program=os.path.join(folder, 'seahaul-sim'))
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertEqual(trace[-1]['hiScore'], 100)
        # Kept in memory for the run, and the player is told it was not saved.
        # (A sanitised build adds its list of suppressions after it.)
        self.assertEqual(run.stderr.splitlines()[0],
                         'seahaul-sim: the new best 100 could not be saved in HiScore.dat, '
                         'which keeps the one it had: No space left on device')
        self.assertEqual(snapshot(os.path.join(disk, 'HiScore.dat')), ('file', 0o644, le32(50)))
        self.assertEqual(leftovers(disk), [])

    def test_a_recordings_best_is_not_the_players(self):
        # A recording carries the best of the machine it was made on; the
        # round it replays must not overwrite this machine's own best.
        cases = [
            # header, options, what HiScore.dat holds before and after
            ('best 0\n', (), 99999999, 99999999),
            ('best 0\n', (), 50, 50),
            ('best 0\n', ('--save-best',), 50, 100),
            ('best 0\n', ('--save-best',), 99999999, 99999999),
            ('', (), 50, 100),
        ]
        for header, options, before, after in cases:
            with self.subTest(header=header, options=options, before=before):
                folder = xd.scratch_dir(os.path.join(self.work, 'borrowed'), ARGS.repo,
                                        hiscore=before)
                write(os.path.join(folder, 'HiScore.dat.new-a1B2c3'), b'\x01')
                run, trace = run_sim(folder, header + HAUL, EVERYTHING_TICKS, *options)
                self.assertEqual(run.returncode, 0, run.stderr)
                self.assertEqual(trace[-1]['score'], 100)
                self.assertEqual(read(os.path.join(folder, 'HiScore.dat')), le32(after))
                self.assertEqual(leftovers(folder), [])

    def test_simulator_keeps_out_of_a_folder_where_the_game_runs(self):
        # The game plays in build/ and the simulator is run there too: the
        # second writer of "HiScore.dat" is kept out, with one line.
        folder = xd.scratch_dir(os.path.join(self.work, 'shared'), ARGS.repo, hiscore=50)
        game = self.start(folder, env={'SDL_AUDIODRIVER': 'dummy'})
        game.wait_for(lambda s: xd.matching_share(s, xd.composite(ARGS.repo, 'title.png'))
                      > 0.9, 60, 'the title')
        run, trace = run_sim(folder, keys(*tap(1, 'Z')), 5)
        self.assertEqual((run.returncode, trace), (2, []))
        self.assertEqual(run.stderr, 'seahaul-sim: another copy of the game is already '
                                     'running in this folder\n')
        self.exit_from_title(game)
        run, trace = run_sim(folder, keys(*tap(1, 'Z')), 5)
        self.assertEqual(run.returncode, 0, run.stderr)

    def test_a_lock_file_this_user_may_not_write_still_locks(self):
        # root's lock file, 0644: another user locks it through a read-only
        # handle, so each keeps the other out.
        as_user = unprivileged()
        if not as_user:
            self.skipTest('needs root and setpriv to be two users')
        folder = open_folder('shared-lock')
        self.addCleanup(restore_and_remove, folder)
        lock = os.path.join(folder, '.seahaul.lock')
        write(lock, b'')
        os.chmod(lock, 0o644)
        sim = os.path.join(folder, os.path.basename(ARGS.sim))
        game = self.start(folder, env={'SDL_AUDIODRIVER': 'dummy'}, user=as_user,
                          program=os.path.join(folder, os.path.basename(ARGS.game)))
        game.wait_for(lambda s: xd.matching_share(s, xd.composite(ARGS.repo, 'title.png'))
                      > 0.9, 60, 'the title')
        for user in (None, as_user):
            with self.subTest(simulator_user='root' if user is None else 'nobody'):
                run, _ = run_sim(folder, keys(*tap(1, 'Z')), 5, user=user, program=sim)
                self.assertEqual(run.returncode, 2, run.stderr)
                self.assertIn('already running in this folder', run.stderr)
        self.exit_from_title(game)
        # And the other way round: root holds it, nobody is kept out.
        holder = subprocess.Popen(['flock', '--exclusive', lock, 'sleep', '60'])
        self.addCleanup(holder.wait)
        self.addCleanup(holder.kill)
        deadline = time.monotonic() + 10
        while subprocess.run(['flock', '--nonblock', lock, 'true']).returncode == 0:
            self.assertLess(time.monotonic(), deadline, 'flock never took the lock')
            time.sleep(0.05)
        run, _ = run_sim(folder, keys(*tap(1, 'Z')), 5, user=as_user, program=sim)
        self.assertEqual(run.returncode, 2, run.stderr)
        self.assertEqual(run.stderr.count('\n'), 1, run.stderr)


class SimulatorInputs(FaultTest):
    """seahaul-sim's own inputs and outputs at their worst: each run ends with
    exit 2 and one line on standard error, never with a hang, a crash or a
    silent success."""

    def sim(self, *args, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, prefix=()):
        # A sanitised build lists the leak suppressions it used on standard
        # error at exit; that is not the program's message.
        env = {**os.environ, 'LSAN_OPTIONS': 'print_suppressions=0:'
               + os.environ.get('LSAN_OPTIONS', '')}
        return subprocess.run([*prefix, ARGS.sim, *args], cwd=self.work, stdin=stdin,
                              stdout=stdout, stderr=subprocess.PIPE, text=True, timeout=120,
                              env=env)

    def assertOneLine(self, run, message):
        self.assertEqual(run.returncode, 2, run.stderr)
        self.assertEqual(run.stderr, f'seahaul-sim: {message}\n')

    def test_output_closed_or_full(self):
        closed = ('sh', '-c', 'exec "$0" "$@" >&-')
        with open('/dev/full', 'wb') as full:
            cases = [
                ('help, closed', ['--help'], {'prefix': closed},
                 'cannot write the help: Bad file descriptor'),
                ('help, full', ['--help'], {'stdout': full},
                 'cannot write the help: No space left on device'),
                ('trace, closed', ['--ticks', '3'], {'prefix': closed},
                 "cannot write the trace '-': Bad file descriptor"),
                ('trace, full', ['--ticks', '3'], {'stdout': full},
                 "cannot write the trace '-': No space left on device"),
            ]
            for name, args, how, message in cases:
                with self.subTest(case=name):
                    self.assertOneLine(self.sim(*args, **how), message)
        # The closed standard output was not taken over by the lock file.
        self.assertEqual(os.path.getsize(os.path.join(self.work, '.seahaul.lock')), 0)

    def test_endless_standard_input(self):
        endless = subprocess.Popen(['yes', '1 down Z'], stdout=subprocess.PIPE)
        self.addCleanup(endless.wait)
        self.addCleanup(endless.kill)
        self.assertOneLine(self.sim('--ticks', '3', '-', stdin=endless.stdout),
                           "the script '-' is longer than 64 MiB")

    def test_running_out_of_memory(self):
        if ARGS.sanitized:
            self.skipTest('AddressSanitizer needs more address space than the limit leaves')
        # 2.5 million lines of eight keys each: 20 million key events, which
        # do not fit into 256 MiB of address space.
        with open(os.path.join(self.work, 'huge.replay'), 'w') as f:
            f.write('1 down Z Z Z Z Z Z Z Z\n' * 2500000)
        run = self.sim('--ticks', '3', 'huge.replay',
                       prefix=('prlimit', f'--as={256 << 20}', '--'))
        self.assertOneLine(run, 'out of memory')

    def test_frames_into_a_full_disk(self):
        xd.scratch_dir(self.work, ARGS.repo)
        disk = os.path.join(self.work, 'disk')
        mount_small_tmpfs(self, disk, '1m')
        run = self.sim('--ticks', '30', '--frames', 'disk/frames', '--trace', 'trace.jsonl')
        self.assertEqual(run.returncode, 2, run.stderr)
        self.assertRegex(run.stderr,
                         r"^seahaul-sim: cannot write the frame 'disk/frames/tick-0000\d\d.png'\n$")
        frames = sorted(os.listdir(os.path.join(disk, 'frames')))
        self.assertLess(len(frames), 30)
        # Whatever was written whole is a whole picture; only the last one,
        # the one that failed, may be cut short.
        for name in frames[:-1]:
            xd.load(os.path.join(disk, 'frames', name))


class GameInputs(FaultTest):
    """The window game's own command line, files and streams at their worst:
    a refusal comes before any file is touched, with one line and a status
    that says so (2 for what the player gave, 1 for what kept the game from
    running), and a recording never lies about what it holds."""

    def game(self, *args, prefix=(), stdout=subprocess.DEVNULL, env=None, cwd=None):
        # No display: a case that wrongly got as far as the window ends at
        # once with its own complaint instead of playing on.
        environment = {k: v for k, v in os.environ.items() if k != 'DISPLAY'}
        environment['LSAN_OPTIONS'] = 'print_suppressions=0'
        # The player's settings are the test's own, never the machine's.
        environment['XDG_CONFIG_HOME'] = os.path.join(self.work, 'config')
        return subprocess.run([*prefix, ARGS.game, *args], cwd=cwd or self.work,
                              stdin=subprocess.DEVNULL,
                              stdout=stdout, stderr=subprocess.PIPE, text=True, timeout=60,
                              env={**environment, **(env or {})})

    def test_refused_before_anything_is_touched(self):
        folder = xd.scratch_dir(self.work, ARGS.repo, hiscore=1234)
        write(os.path.join(folder, 'taken.replay'), b'kept')
        write(os.path.join(folder, 'far.replay'), b'1 down Z\n4294967146 up Z\n')
        os.mkfifo(os.path.join(folder, 'fifo'))
        os.mkdir(os.path.join(folder, 'folder'))
        with open(os.path.join(folder, 'long.replay'), 'wb') as f:
            f.truncate((64 << 20) + 1)
        closed = ('sh', '-c', 'exec "$0" "$@" >&-')
        # A folder with no best yet, where a name of the best score's
        # spelled another way would once make the file.
        fresh = os.path.join(folder, 'fresh')
        os.makedirs(os.path.join(fresh, 'sub'))
        os.symlink('HiScore.dat', os.path.join(fresh, 'link.replay'))
        settings = os.path.join(self.work, 'config', 'seahaul')
        os.makedirs(settings)
        own = ({'cwd': fresh}, 2, "the game's own file")
        with open('/dev/full', 'wb') as full:
            cases = [
                # arguments, how, exit status, what the one line says
                (['--replay', '/dev/zero'], {}, 2, 'not a regular file'),
                (['--replay', 'folder'], {}, 2, 'not a regular file'),
                (['--replay', 'fifo'], {}, 2, 'not a regular file'),
                (['--replay', 'long.replay'], {}, 2, 'longer than 64 MiB'),
                (['--replay', 'far.replay'], {}, 2, "line 2: the tick '4294967146'"),
                (['--record', '/dev/full', '--force'], {}, 2, 'not a regular file'),
                (['--record', 'fifo', '--force'], {}, 2, 'not a regular file'),
                (['--record', 'HiScore.dat', '--force'], {}, 2, "the game's own file"),
                (['--record', './.seahaul.lock', '--force'], {}, 2, "the game's own file"),
                (['--record', os.path.join(fresh, 'HiScore.dat')], *own),
                (['--record', './HiScore.dat'], *own),
                (['--record', 'sub/../HiScore.dat'], *own),
                (['--record', 'HISCORE.DAT'], *own),
                (['--record', 'link.replay'], *own),
                (['--record', 'HiScore.dat.new'], *own),
                (['--record', 'HiScore.dat.new-a1B2c3'], *own),
                (['--record', os.path.join(settings, 'settings.ini')], *own),
                (['--record', os.path.join(settings, 'settings.ini.new-Zz9Yy8')], *own),
                (['--record', os.path.join(settings, 'settings.ini.lock')], *own),
                # No window: the recording it made goes again.
                (['--record', 'never.replay'], {}, 1, 'cannot open the window'),
                (['--help'], {'prefix': closed}, 2, 'cannot write the help'),
                (['--help'], {'stdout': full}, 2, 'cannot write the help'),
                (['--sc\nale\x1b[2J'], {}, 2, "'--sc\\x0aale\\x1b[2J'"),
                ([], {}, 1, 'cannot open the window'),
            ]
            for args, how, status, said in cases:
                with self.subTest(args=args):
                    run = self.game(*args, **how)
                    self.assertEqual(run.returncode, status, run.stderr)
                    self.assertEqual(run.stderr.count('\n'), 1, run.stderr)
                    self.assertTrue(run.stderr.startswith('seahaul: '), run.stderr)
                    self.assertNotIn('\x1b', run.stderr)
                    self.assertIn(said, run.stderr)
        self.assertEqual(read(os.path.join(folder, 'HiScore.dat')), le32(1234))
        self.assertEqual(read(os.path.join(folder, 'taken.replay')), b'kept')
        self.assertEqual(sorted(os.listdir(fresh)), ['.seahaul.lock', 'link.replay', 'sub'])
        self.assertEqual([n for n in os.listdir(settings) if n != 'settings.ini.lock'], [])
        self.assertFalse(os.path.exists(os.path.join(folder, 'never.replay')))

    def test_a_held_folder_is_checked_before_the_recording(self):
        folder = xd.scratch_dir(self.work, ARGS.repo, hiscore=1234)
        write(os.path.join(folder, 'taken.replay'), b'kept')
        lock = os.path.join(folder, '.seahaul.lock')
        cases = [
            # what is in the way, arguments
            ('another copy', ['--record', 'taken.replay', '--force']),
            ('another copy', ['--record', 'new.replay']),
            ('a lock file that is a link', ['--record', 'new.replay']),
        ]
        for way, args in cases:
            with self.subTest(way=way, args=args):
                if way == 'another copy':
                    write(lock, b'')
                    holder = subprocess.Popen(['flock', '--exclusive', lock, 'sleep', '60'])
                    deadline = time.monotonic() + 10
                    while subprocess.run(['flock', '--nonblock', lock, 'true']).returncode == 0:
                        self.assertLess(time.monotonic(), deadline, 'flock never took the lock')
                        time.sleep(0.05)
                else:
                    holder = None
                    os.remove(lock)
                    os.symlink('elsewhere', lock)
                try:
                    run = self.game(*args)
                finally:
                    if holder is not None:
                        holder.kill()
                        holder.wait()
                self.assertEqual(run.returncode, 1, run.stderr)
                self.assertEqual(run.stderr.count('\n'), 1, run.stderr)
                self.assertEqual(read(os.path.join(folder, 'taken.replay')), b'kept')
                self.assertFalse(os.path.exists(os.path.join(folder, 'new.replay')))

    def test_a_long_recording_is_read_in_little_memory(self):
        if ARGS.sanitized:
            self.skipTest('AddressSanitizer needs more address space than the limit leaves')
        # 60 MB of key lines, the last one bad: the whole file is read (the
        # message names its last line) within 200 MiB of address space, where
        # reading the whole text first (and copying it) ran out.
        folder = xd.scratch_dir(self.work, ARGS.repo)
        lines = 6000000
        with open(os.path.join(folder, 'long.replay'), 'w') as f:
            f.write('1 down Z\n' * (lines - 1) + '2 jump\n')
        run = self.game('--replay', 'long.replay',
                        prefix=('prlimit', f'--as={200 << 20}', '--'))
        self.assertEqual(run.returncode, 2, run.stderr)
        self.assertEqual(run.stderr, f'seahaul: script line {lines}: unknown action '
                                     f"'jump' (down, up or close)\n")

    def test_a_recording_that_cannot_be_written_stops_whole_and_says_so(self):
        # Files may grow to 200 bytes: the header and a few key lines fit,
        # then the recording can take no more, as on a full disk.
        folder = xd.scratch_dir(self.work, ARGS.repo)
        limited = ('/usr/bin/python3', '-c',
                   'import os, resource, signal, sys\n'
                   'signal.signal(signal.SIGXFSZ, signal.SIG_IGN)\n'
                   'resource.setrlimit(resource.RLIMIT_FSIZE, (200, 200))\n'
                   'os.execv(sys.argv[1], sys.argv[1:])\n')
        game = xd.Game(self.server(), ARGS.game, folder, env={'SDL_AUDIODRIVER': 'dummy'},
                       name='limited', argv_prefix=limited, args=('--record', 'r.replay'))
        self.games.append(game)
        title = xd.composite(ARGS.repo, 'title.png')
        game.wait_for(lambda s: xd.matching_share(s, title) > 0.9, 60, 'the title')
        for _ in range(10):
            game.press('Down')
        # The game goes on, with a line at the foot of the picture.
        notice = (0, 560, 400, 600)
        game.wait_for(lambda s: xd.differs(xd.box(s, *notice), xd.box(title, *notice)).sum()
                      > 200, 10, 'the notice that the recording stopped')
        game.press('Down')
        self.server().ask_to_close(game.window)
        self.assertEqual(game.wait_exit(20), 1, game.stderr())
        self.assertRegex(game.stderr(), r"^seahaul: the recording 'r.replay' is incomplete "
                                        r'from tick \d+: File too large\n$')
        text = read(os.path.join(folder, 'r.replay')).decode()
        self.assertTrue(text.startswith('seed '), text)
        self.assertTrue(text.endswith('\n'), text)
        self.assertNotIn('close', text)
        # What it holds replays: whole lines, the earliest ones.
        check = subprocess.run([ARGS.sim, '--ticks', '5', '--trace', os.devnull, 'r.replay'],
                               cwd=folder, capture_output=True, text=True, timeout=60)
        self.assertEqual(check.returncode, 0, check.stderr)


class LostDisplay(FaultTest):
    """The window game when its X server dies under it, or when it was
    started with its standard streams closed: it ends within seconds, frees
    the folder, and says how it ended."""

    def lock_is_free(self, folder):
        lock = os.path.join(folder, '.seahaul.lock')
        return subprocess.run(['flock', '--nonblock', lock, 'true']).returncode == 0

    def test_the_x_server_dies_under_the_game(self):
        folder = xd.scratch_dir(self.work, ARGS.repo)
        for attempt in range(20):
            with self.subTest(attempt=attempt):
                server = xd.XServer(self.work)
                try:
                    game = xd.Game(server, ARGS.game, folder, env={'SDL_AUDIODRIVER': 'dummy'},
                                   name=f'lost-{attempt}')
                    self.games.append(game)
                    self.assertTrue(game.window)  # waits until it shows
                    time.sleep(0.2 * (attempt % 5))  # at different points of its loop
                    server.kill()  # as a desktop session that ends
                    status = game.wait_exit(5)
                finally:
                    server.stop()
                self.assertIsNotNone(status, 'still running 5 s after its display died')
                self.assertNotEqual(status, 0)
                self.assertIn('seahaul: the display went away', game.stderr())
                self.assertTrue(self.lock_is_free(folder), 'the folder is still locked')

    def test_closed_standard_streams(self):
        folder = xd.scratch_dir(self.work, ARGS.repo)
        for streams in ('2>&-', '<&- 2>&-', '<&- >&- 2>&-'):
            with self.subTest(streams=streams):
                recording = os.path.join(folder, 'r.replay')
                if os.path.exists(recording):
                    os.remove(recording)
                game = xd.Game(self.server(), ARGS.game, folder, env={'SDL_AUDIODRIVER': 'dummy'},
                               name='closed', args=('--record', 'r.replay'),
                               argv_prefix=('sh', '-c', f'exec "$0" "$@" {streams}'))
                self.games.append(game)
                game.wait_for(lambda s: xd.matching_share(s, xd.composite(ARGS.repo, 'title.png'))
                              > 0.9, 60, 'the title')
                game.press('Down')
                game.process.terminate()
                self.assertEqual(game.wait_exit(5), 0, 'SIGTERM did not end the game')
                with open(recording) as f:
                    self.assertEqual(f.readline().split()[0], 'seed')
                run = subprocess.run([ARGS.sim, '--ticks', '5', '--trace', os.devnull, 'r.replay'],
                                     cwd=folder, capture_output=True, text=True, timeout=60)
                self.assertEqual(run.returncode, 0, run.stderr)
                self.assertEqual(os.path.getsize(os.path.join(folder, '.seahaul.lock')), 0)
                self.assertTrue(self.lock_is_free(folder))


def mount_small_tmpfs(test, path, size):
    """A file system of `size` at path, gone at the test's end; a skip that
    says why where none can be mounted."""
    os.makedirs(path, exist_ok=True)
    if os.geteuid() != 0:
        test.skipTest('mounting a small tmpfs needs root')
    run = subprocess.run(['mount', '-t', 'tmpfs', '-o', f'size={size},mode=0777', 'tmpfs',
                          path], capture_output=True, text=True)
    if run.returncode != 0:
        test.skipTest('cannot mount a small tmpfs here: ' + (run.stderr.strip() or 'no reason given'))
    test.addCleanup(subprocess.run, ['umount', '--lazy', path])


def fill(folder):
    """Takes every free byte of folder's file system."""
    with open(os.path.join(folder, 'filler'), 'wb', buffering=0) as f:
        try:
            while True:
                f.write(b'\0' * 4096)
        except OSError:
            pass


def restore_and_remove(folder):
    os.chmod(folder, 0o755)
    shutil.rmtree(folder, ignore_errors=True)


def start(args, evidence):
    global ARGS
    ARGS = args
    xd.Game.sanitized = args.sanitized


if __name__ == '__main__':
    harness.main([DamagedAssets, NoFont, HiScoreFile, SimulatorInputs, GameInputs, LostDisplay],
                 harness.program_options, start)
