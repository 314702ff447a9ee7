"""Drives the real seahaul program in a virtual X display of its own, the way a
player would: real key presses through the X server, screenshots of the window,
the window manager's close message.

Needs Xvfb, xdotool, libX11 and Debian's python3-pil and python3-numpy, so run
it with /usr/bin/python3.
"""

import ctypes
import functools
import os
import shutil
import signal
import subprocess
import time

try:
    import numpy as np
    from PIL import Image
except ImportError as missing:  # pragma: no cover - a setup problem, said once
    raise SystemExit(f'{missing}: install Debian\'s python3-numpy and python3-pil '
                     f'and run this with /usr/bin/python3')

WIDTH, HEIGHT = 800, 600

# A tick is 1/30 s; a key held for a few ticks is a press every backend sees.
KEY_HOLD = 0.12
# The game polls the keyboard once a tick: a key let go and pressed again
# before the next poll looks held throughout, and the second press is lost.
KEY_GAP = 0.1


# --- a little Xlib, through ctypes -------------------------------------------

class _XImage(ctypes.Structure):
    _fields_ = [('width', ctypes.c_int), ('height', ctypes.c_int),
                ('xoffset', ctypes.c_int), ('format', ctypes.c_int),
                ('data', ctypes.c_void_p), ('byte_order', ctypes.c_int),
                ('bitmap_unit', ctypes.c_int), ('bitmap_bit_order', ctypes.c_int),
                ('bitmap_pad', ctypes.c_int), ('depth', ctypes.c_int),
                ('bytes_per_line', ctypes.c_int), ('bits_per_pixel', ctypes.c_int),
                ('red_mask', ctypes.c_ulong), ('green_mask', ctypes.c_ulong),
                ('blue_mask', ctypes.c_ulong), ('obdata', ctypes.c_void_p),
                ('create_image', ctypes.c_void_p),
                ('destroy_image', ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p))]


class _XWindowAttributes(ctypes.Structure):
    _fields_ = [('x', ctypes.c_int), ('y', ctypes.c_int),
                ('width', ctypes.c_int), ('height', ctypes.c_int),
                ('border_width', ctypes.c_int), ('depth', ctypes.c_int),
                ('visual', ctypes.c_void_p), ('root', ctypes.c_ulong),
                ('class_', ctypes.c_int), ('bit_gravity', ctypes.c_int),
                ('win_gravity', ctypes.c_int), ('backing_store', ctypes.c_int),
                ('backing_planes', ctypes.c_ulong), ('backing_pixel', ctypes.c_ulong),
                ('save_under', ctypes.c_int), ('colormap', ctypes.c_ulong),
                ('map_installed', ctypes.c_int), ('map_state', ctypes.c_int),
                ('all_event_masks', ctypes.c_long), ('your_event_mask', ctypes.c_long),
                ('do_not_propagate_mask', ctypes.c_long), ('override_redirect', ctypes.c_int),
                ('screen', ctypes.c_void_p)]


_IS_VIEWABLE = 2  # XWindowAttributes.map_state


class _XClientMessageEvent(ctypes.Structure):
    _fields_ = [('type', ctypes.c_int), ('serial', ctypes.c_ulong),
                ('send_event', ctypes.c_int), ('display', ctypes.c_void_p),
                ('window', ctypes.c_ulong), ('message_type', ctypes.c_ulong),
                ('format', ctypes.c_int), ('data', ctypes.c_long * 5)]


class _XEvent(ctypes.Union):
    _fields_ = [('client', _XClientMessageEvent), ('pad', ctypes.c_long * 24)]


def _xlib():
    x = ctypes.CDLL('libX11.so.6')
    x.XOpenDisplay.restype = ctypes.c_void_p
    x.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x.XCloseDisplay.argtypes = [ctypes.c_void_p]
    x.XDefaultRootWindow.restype = ctypes.c_ulong
    x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x.XGetWindowAttributes.argtypes = [ctypes.c_void_p, ctypes.c_ulong,
                                       ctypes.POINTER(_XWindowAttributes)]
    x.XGetImage.restype = ctypes.POINTER(_XImage)
    x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                            ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
    x.XInternAtom.restype = ctypes.c_ulong
    x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                             ctypes.POINTER(_XEvent)]
    x.XFlush.argtypes = [ctypes.c_void_p]
    x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    x.XStringToKeysym.restype = ctypes.c_ulong
    x.XStringToKeysym.argtypes = [ctypes.c_char_p]
    x.XKeysymToKeycode.restype = ctypes.c_ubyte
    x.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    # A window that vanished between the search and the request must not end
    # the test program: Xlib's default handler would exit it.
    handler = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)
    x._ignore_errors = handler(lambda display, error: 0)
    x.XSetErrorHandler(x._ignore_errors)
    return x


_X = None
_XTEST = None


def _xtest():
    t = ctypes.CDLL('libXtst.so.6')
    t.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
    return t


# --- the X server --------------------------------------------------------------

class XServer:
    """An Xvfb of its own on a free display number, so tests run side by side
    and need no display from outside."""

    def __init__(self, log_dir, screen=(1024, 768)):
        global _X
        if _X is None:
            _X = _xlib()
        self._log_dir = log_dir
        self.size = screen
        self._window_manager = None
        read, write = os.pipe()
        self._log = open(os.path.join(log_dir, 'xvfb.log'), 'wb')
        self._process = subprocess.Popen(
            ['Xvfb', '-displayfd', str(write), '-screen', '0', f'{screen[0]}x{screen[1]}x24',
             '-nolisten', 'tcp', '-noreset'],
            pass_fds=(write,), stdout=self._log, stderr=subprocess.STDOUT)
        os.close(write)
        number = b''
        deadline = time.monotonic() + 30
        with os.fdopen(read, 'rb') as pipe:
            while not number.endswith(b'\n') and time.monotonic() < deadline:
                chunk = pipe.read(1)
                if not chunk:
                    break
                number += chunk
        if not number.strip():
            self.stop()
            raise RuntimeError('Xvfb did not start; see xvfb.log')
        self.display = ':' + number.decode().strip()
        self._dpy = _X.XOpenDisplay(self.display.encode())
        if not self._dpy:
            self.stop()
            raise RuntimeError(f'cannot connect to Xvfb on {self.display}')

    def env(self, extra=None):
        env = dict(os.environ)
        env['DISPLAY'] = self.display
        env.pop('WAYLAND_DISPLAY', None)
        env.pop('XAUTHORITY', None)
        # The player's settings are the test's own, never the machine's.
        env['XDG_CONFIG_HOME'] = os.path.join(os.path.abspath(self._log_dir), 'config')
        env.update(extra or {})
        return env

    def xdotool(self, *args, timeout=15):
        run = subprocess.run(['xdotool', *map(str, args)], env=self.env(),
                             capture_output=True, text=True, timeout=timeout)
        return run.stdout.strip()

    def start_window_manager(self):
        """Debian's openbox on this display: without a window manager nothing
        answers a window's wish for fullscreen."""
        log = open(os.path.join(self._log_dir, 'openbox.log'), 'wb')
        self._window_manager = subprocess.Popen(['openbox', '--sm-disable'], env=self.env(),
                                                stdout=log, stderr=subprocess.STDOUT)
        log.close()
        deadline = time.monotonic() + 30
        while time.monotonic() < deadline:
            check = subprocess.run(['xprop', '-root', '_NET_SUPPORTING_WM_CHECK'], env=self.env(),
                                   capture_output=True, text=True, timeout=10).stdout
            if 'window id' in check:
                return
            time.sleep(0.1)
        raise RuntimeError('openbox did not start; see openbox.log')

    def window_size(self, window):
        # Asked while a window manager takes the window in, xdotool can
        # answer nothing; it answers a moment later.
        for _ in range(20):
            shell = self.xdotool('getwindowgeometry', '--shell', window)
            fields = dict(line.split('=', 1) for line in shell.splitlines() if '=' in line)
            if 'WIDTH' in fields and 'HEIGHT' in fields:
                return int(fields['WIDTH']), int(fields['HEIGHT'])
            time.sleep(0.1)
        raise AssertionError(f'no size for window {window}')

    def viewable(self, window):
        """Whether the window exists and is on the screen (mapped, with its
        parents)."""
        attributes = _XWindowAttributes()
        if not _X.XGetWindowAttributes(self._dpy, window, ctypes.byref(attributes)):
            return False
        return attributes.map_state == _IS_VIEWABLE

    def screen_picture(self):
        """The whole screen, whatever window is on it, as screenshot() gives
        a window's."""
        return self.screenshot(_X.XDefaultRootWindow(self._dpy), self.size)

    def keep_evidence(self, folder):
        """The whole screen as it is now, and the X server's (and window
        manager's) logs, into folder."""
        picture = self.screen_picture()
        if picture is not None:
            save(picture, os.path.join(folder, 'screen.png'))
        for log in ('xvfb.log', 'openbox.log'):
            path = os.path.join(self._log_dir, log)
            if os.path.exists(path):
                shutil.copy(path, folder)

    def key(self, name, down):
        """A key event straight from this process (XTest), for a test that
        needs to know when it happened to the millisecond."""
        global _XTEST
        if _XTEST is None:
            _XTEST = _xtest()
        code = _X.XKeysymToKeycode(self._dpy, _X.XStringToKeysym(name.encode()))
        _XTEST.XTestFakeKeyEvent(self._dpy, code, 1 if down else 0, 0)
        _X.XSync(self._dpy, 0)

    def screenshot(self, window, size=(WIDTH, HEIGHT)):
        """The window's pixels (by default its top left 800 x 600) as a
        height x width x 3 array of uint8, or None when the window is gone."""
        width, height = size
        image = _X.XGetImage(self._dpy, window, 0, 0, width, height, 0xFFFFFFFF, 2)
        if not image:
            return None
        try:
            im = image.contents
            if im.bits_per_pixel != 32 or im.red_mask != 0xFF0000:
                raise RuntimeError('expected a 24-bit TrueColor screen')
            raw = ctypes.string_at(im.data, im.bytes_per_line * im.height)
            pixels = np.frombuffer(raw, np.uint8).reshape(im.height, im.bytes_per_line // 4, 4)
            return np.ascontiguousarray(pixels[:, :width, 2::-1])
        finally:
            image.contents.destroy_image(ctypes.cast(image, ctypes.c_void_p))

    def ask_to_close(self, window):
        """What a window manager sends when the player clicks the close box."""
        event = _XEvent()
        event.client.type = 33  # ClientMessage
        event.client.window = window
        event.client.message_type = _X.XInternAtom(self._dpy, b'WM_PROTOCOLS', 0)
        event.client.format = 32
        event.client.data[0] = _X.XInternAtom(self._dpy, b'WM_DELETE_WINDOW', 0)
        event.client.data[1] = 0  # CurrentTime
        _X.XSendEvent(self._dpy, window, 0, 0, ctypes.byref(event))
        _X.XSync(self._dpy, 0)

    def kill(self):
        """The server goes away, as when a desktop session ends. The driver
        lets go of it first: Xlib would end this program too."""
        if getattr(self, '_dpy', None):
            _X.XCloseDisplay(self._dpy)
            self._dpy = None
        self._process.terminate()

    def stop(self):
        if self._window_manager is not None and self._window_manager.poll() is None:
            self._window_manager.terminate()
            self._window_manager.wait(10)
        if getattr(self, '_dpy', None):
            _X.XCloseDisplay(self._dpy)
            self._dpy = None
        if self._process.poll() is None:
            self._process.terminate()
            try:
                self._process.wait(10)
            except subprocess.TimeoutExpired:
                self._process.kill()
                self._process.wait()
        self._log.close()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.stop()


# --- the game --------------------------------------------------------------------

def scratch_dir(path, repo, hiscore=None):
    """A fresh working folder with the repo's Image/ and Music/ beside the game,
    so "HiScore.dat" is this test's own."""
    shutil.rmtree(path, ignore_errors=True)
    os.makedirs(path)
    for folder in ('Image', 'Music'):
        os.symlink(os.path.join(repo, folder), os.path.join(path, folder))
    if hiscore is not None:
        write_hiscore(path, hiscore)
    return path


def write_hiscore(folder, value):
    with open(os.path.join(folder, 'HiScore.dat'), 'wb') as f:
        f.write(int(value).to_bytes(4, 'little', signed=True))


class Game:
    """One run of the seahaul program in a folder, on an X server."""

    # Set for a sanitized build. SDL unloads Mesa's GL driver at its quit, and
    # LeakSanitizer then reports the blocks that only the driver's globals
    # held (they were unmapped with it) as leaks of an unknown module, with
    # no frame to suppress by. Leak checking of the game's own code is done
    # by the headless tests; address and undefined-behaviour checks stay on.
    sanitized = False

    def __init__(self, server, program, workdir, env=None, name='game', argv_prefix=(),
                 args=()):
        self.server = server
        self.workdir = workdir
        self.name = name
        self.stdout_path = os.path.join(workdir, f'{name}.stdout')
        self.stderr_path = os.path.join(workdir, f'{name}.stderr')
        env = dict(env or {})
        if Game.sanitized:
            options = env.get('ASAN_OPTIONS', os.environ.get('ASAN_OPTIONS', ''))
            env['ASAN_OPTIONS'] = (options + ':' if options else '') + 'detect_leaks=0'
        with open(self.stdout_path, 'wb') as out, open(self.stderr_path, 'wb') as err:
            self.process = subprocess.Popen(
                [*argv_prefix, program, *args], cwd=workdir, env=server.env(env),
                stdout=out, stderr=err)
        # What the test saw last, kept for the evidence of a failure.
        self.last_picture = None
        self._window = None

    @property
    def window(self):
        """The game's window, waited for the first time. SDL can put a window
        up in place of its first one (to draw with OpenGL), and the search may
        have caught the first in the moment it showed: on a busy machine that
        moment can last long enough. A window gone from the screen while the
        game runs is looked for again, so the test follows the one the player
        sees."""
        if self._window is None:
            self._window = self._find_window()
        elif not self.server.viewable(self._window) and self.process.poll() is None:
            replacement = self._search()
            if replacement is not None:
                self._window = replacement
        return self._window

    def _search(self):
        """The visible window named seahaul, or None."""
        found = self.server.xdotool('search', '--onlyvisible', '--name', '^seahaul$')
        return int(found.split()[0]) if found else None

    def _find_window(self, timeout=60):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if self.process.poll() is not None:
                raise AssertionError(f'the game ended before it showed a window '
                                     f'(status {self.process.returncode}): {self.stderr()}')
            found = self._search()
            if found is not None:
                return found
            time.sleep(0.05)
        raise AssertionError('no window named seahaul appeared')

    def press(self, key, hold=KEY_HOLD):
        self.server.xdotool('keydown', key)
        time.sleep(hold)
        self.server.xdotool('keyup', key)
        time.sleep(KEY_GAP)

    def hold(self, key, seconds):
        self.press(key, hold=seconds)

    def screenshot(self, size=(WIDTH, HEIGHT)):
        shot = self.server.screenshot(self.window, size)
        if shot is not None:
            self.last_picture = shot
        return shot

    def size(self):
        try:
            return self.server.window_size(self.window)
        except AssertionError:
            # Replaced between the look at the window and the question: the
            # second look finds the new one.
            return self.server.window_size(self.window)

    def wait_for(self, check, timeout, what, interval=0.05, size=(WIDTH, HEIGHT),
                 while_moving=None):
        """Screenshots (of the given size) until check(picture) is true;
        returns that picture. With while_moving, a game still changing its
        picture gets that many more seconds from its last change, up to four
        times the timeout: on a crowded machine its ticks run late, and a
        whole round takes longer than its 90 s, but it is not stuck."""
        start = time.monotonic()
        deadline = start + timeout
        shot = None
        while time.monotonic() < deadline:
            last, shot = shot, self.screenshot(size)
            if shot is not None and check(shot):
                return shot
            if (while_moving and shot is not None and last is not None
                    and not np.array_equal(shot, last)):
                deadline = min(max(deadline, time.monotonic() + while_moving),
                               start + 4 * timeout)
            if self.process.poll() is not None:
                break
            time.sleep(interval)
        # The last picture itself is kept with the test's evidence.
        seen = ('no picture from the window at the end' if shot is None
                else 'last picture: with the evidence')
        if self.process.poll() is not None:
            seen += f'; the game ended with status {self.process.returncode}'
        raise AssertionError(f'{what} did not show within {timeout} s ({seen})')

    def wait_exit(self, timeout):
        try:
            return self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            return None

    def stderr(self):
        with open(self.stderr_path, 'rb') as f:
            return f.read().decode(errors='replace')

    def keep_evidence(self, folder):
        """Into folder: the last picture the test saw, what the game wrote,
        and how it ended, or that it was still running; with the window the
        test followed and the ones on the screen now."""
        if self.last_picture is not None:
            save(self.last_picture, os.path.join(folder, f'{self.name}.last-picture.png'))
        for path in (self.stdout_path, self.stderr_path):
            shutil.copy(path, folder)
        status = self.process.poll()
        if status is None:
            ended = 'still running when the test ended (then killed)'
        elif status < 0:
            ended = f'killed by signal {-status}'
        else:
            ended = f'exit status {status}'
        if self._window is None:
            followed = 'none found'
        else:
            place = 'on the screen' if self.server.viewable(self._window) else 'gone'
            followed = f'{self._window} ({place})'
        on_screen = self.server.xdotool('search', '--onlyvisible', '--name', '^seahaul$').split()
        with open(os.path.join(folder, f'{self.name}.status'), 'w') as f:
            f.write(f'{ended}\n'
                    f'window followed: {followed}\n'
                    f'windows named seahaul on the screen: {" ".join(on_screen) or "none"}\n')

    def stop(self):
        if self.process.poll() is None:
            os.kill(self.process.pid, signal.SIGKILL)
            self.process.wait()


# --- pictures ----------------------------------------------------------------------

_images = {}


def image(repo, name):
    key = (repo, name)
    if key not in _images:
        with Image.open(os.path.join(repo, 'Image', name)) as im:
            _images[key] = im.convert('RGBA')
    return _images[key]


@functools.lru_cache(maxsize=64)
def composite(repo, base, *layers):
    """base with each (picture, (x, y)) laid over it as the game blends them
    (shared between calls: do not change it)."""
    picture = image(repo, base).copy()
    for name, at in layers:
        picture.alpha_composite(image(repo, name), at)
    return np.asarray(picture.convert('RGB'))


def tile(repo, name, width, height, index):
    sheet = image(repo, name)
    across = sheet.width // width
    x, y = (index % across) * width, (index // across) * height
    return sheet.crop((x, y, x + width, y + height))


def load(path):
    with Image.open(path) as im:
        return np.asarray(im.convert('RGB'))


def save(pixels, path):
    Image.fromarray(pixels).save(path)


def differs(a, b, tolerance=12):
    """Per pixel: does any channel differ by more than tolerance?"""
    return np.abs(a.astype(np.int16) - b.astype(np.int16)).max(axis=2) > tolerance


def box(pixels, left, top, right, bottom):
    return pixels[top:bottom, left:right]


def matching_share(a, b, tolerance=12):
    return 1.0 - differs(a, b, tolerance).mean()
