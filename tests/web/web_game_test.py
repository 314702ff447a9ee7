#!/usr/bin/python3
"""seahaul's web release played in headless Chromium: the zip is unpacked and
served from a local port, Selenium presses real keys, and screenshots of the
page are judged as the desktop end-to-end tests judge the window's.

    /usr/bin/python3 tests/web/web_game_test.py --zip ZIP --repo REPO --work SCRATCH [GROUP]
    /usr/bin/python3 tests/web/web_game_test.py --zip ZIP --repo REPO --work SCRATCH --bench

GROUP is one of the TestCase classes below (Play, NoWebGL, Missing, Offline,
TouchPlay, TouchInput, Share, Settings), or GROUP.test_method; the common options are
tests/support/harness.py's. --bench measures instead of testing: what a first
visit transfers, the times from page load to the start panel (also on a
throttled link) and from the start key to the first picture and the title,
ticks per second over 20 s of walking, with and without WebGL, at 800 x 600
and on a phone-sized screen, and what the service worker costs and gives.
"""

import base64
import functools
import hashlib
import http.server
import io
import json
import os
import re
import shutil
import subprocess
import sys
import threading
import time
import unittest
import zipfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'support'))
import harness  # noqa: E402

# A fresh machine (CI) has no browser yet.
harness.require('chromium', 'chromium-driver', 'python3-selenium', 'python3-pil',
                'python3-numpy')

import numpy as np  # noqa: E402
from PIL import Image  # noqa: E402
from selenium import webdriver  # noqa: E402
from selenium.webdriver.chrome.service import Service  # noqa: E402
from selenium.webdriver.common.action_chains import ActionChains  # noqa: E402
from selenium.webdriver.common.by import By  # noqa: E402
from selenium.webdriver.common.keys import Keys  # noqa: E402

import screen_check  # noqa: E402
import xdriver as xd  # noqa: E402
from game_screen import EGG_FLOOR, FISHER_BAND, OPEN_SEA, centre  # noqa: E402
import game_screen  # noqa: E402

ARGS = None
EVIDENCE = None

# "ハイスコア N" on the result screen, in the game's 800 x 600 pixels.
BEST_LINE = (195, 245, 560, 280)

# Counts the game's pictures as the page gets them: each one the game
# presents is one upload of its 800 x 600 canvas into a WebGL texture or,
# where there is no WebGL, one putImageData of the window into the page's
# canvas (as large as the window, which the tests keep at 800 x 600).
COUNT_PICTURES = """
window.seahaulPictures = [];
// When the player first pressed a key or touched the page, and when the
// start panel showed, on the page's clock (from the start of its load).
window.seahaulTap = null;
for (const kind of ['keydown', 'pointerdown'])
  addEventListener(kind, () => { if (seahaulTap === null) seahaulTap = performance.now(); }, true);
window.seahaulStartShown = null;
addEventListener('DOMContentLoaded', () => {
  const panel = document.getElementById('start');
  if (!panel) return;
  new MutationObserver(() => {
    if (!panel.hidden && seahaulStartShown === null) seahaulStartShown = performance.now();
  }).observe(panel, {attributes: true});
});
// Whether each picture has anything but black in it (the first shown is the
// title: the game presents nothing before it).
window.seahaulPictureLit = [];
for (const kind of [WebGLRenderingContext, window.WebGL2RenderingContext]) {
  if (!kind) continue;
  const upload = kind.prototype.texSubImage2D;
  kind.prototype.texSubImage2D = function (...args) {
    if (args[4] === 800 && args[5] === 600) {
      // WebGL 1 takes a view of the pixels; WebGL 2 may take the heap and an
      // offset in its elements.
      const view = args[8];
      let pixels = null;
      if (view && view.buffer) {
        let start = view.byteOffset;
        if (args.length > 9) start += args[9] * view.BYTES_PER_ELEMENT;
        pixels = new Uint8Array(view.buffer, start, 800 * 600 * 4);
      }
      // SDL uploads BGRA and swaps in its shader.
      seahaulPicture(pixels, 800, 'bgra');
    }
    return upload.apply(this, args);
  };
}
if (window.CanvasRenderingContext2D) {
  const put = CanvasRenderingContext2D.prototype.putImageData;
  CanvasRenderingContext2D.prototype.putImageData = function (...args) {
    if (this.canvas && this.canvas.id === 'canvas' && args[0] && args[0].data)
      seahaulPicture(args[0].data, args[0].width, 'rgba');
    return put.apply(this, args);
  };
}

function seahaulPicture(pixels, width, order) {
  window.seahaulPictures.push(performance.now());
  let lit = null;
  if (pixels) {
    lit = false;
    for (let i = 0; i < 4096 && !lit; ++i) {
      const at = (Math.floor(i * pixels.length / 4096 / 4)) * 4;
      lit = pixels[at] > 16 || pixels[at + 1] > 16 || pixels[at + 2] > 16;
    }
  }
  window.seahaulPictureLit.push(lit);
  if (window.seahaulFilm) seahaulFilmPicture(pixels, width, order);
}

// A watch on one box of every picture the game presents, for motion too quick
// for screenshots, which a busy machine may take seconds apart. For each
// picture it notes the box's first row that differs from the reference (the
// empty sea there, blue, green, red), or null.
window.seahaulFilm = null;
window.seahaulWatchBox = (left, top, right, bottom, reference) => {
  const bytes = Uint8Array.from(atob(reference), c => c.charCodeAt(0));
  window.seahaulFilm = {left, top, right, bottom, bytes, tops: []};
};
function seahaulFilmPicture(pixels, width, order) {
  const film = window.seahaulFilm;
  if (!pixels || width !== 800) { film.tops.push('unreadable'); return; }
  const blue = order === 'bgra' ? 0 : 2, step = order === 'bgra' ? 1 : -1;
  const boxWidth = film.right - film.left;
  for (let y = film.top; y < film.bottom; ++y) {
    for (let x = film.left; x < film.right; ++x) {
      const at = (y * 800 + x) * 4, ref = ((y - film.top) * boxWidth + (x - film.left)) * 3;
      for (let c = 0; c < 3; ++c) {
        if (Math.abs(pixels[at + blue + step * c] - film.bytes[ref + c]) > 12) {
          film.tops.push(y - film.top);
          return;
        }
      }
    }
  }
  film.tops.push(null);
}
"""


def content_security_policy():
    """The policy the page is served with, as HACKING.md writes it for any
    server of the page ("The browser build")."""
    with open(os.path.join(ARGS.repo, 'HACKING.md'), encoding='utf-8') as f:
        return re.search(r'^ *Content-Security-Policy: (.+)$', f.read(), re.M).group(1)


class Quiet(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      '.wasm': 'application/wasm', '.js': 'text/javascript',
                      '.data': 'application/octet-stream'}

    # What was sent, (path, bytes), for the bench's count of a first visit.
    served = []

    def log_message(self, *args):
        pass

    def log_request(self, code='-', size='-'):
        # What the page asked the server for, and the answer (Site.requested).
        path = self.path.split('?')[0].lstrip('/')
        self.server.requested.append(path)
        self.server.answered.append((path, code))

    def end_headers(self):
        # Every answer, as a real server of the page sends it: no inline
        # script runs.
        self.send_header('Content-Security-Policy', self.server.policy)
        super().end_headers()

    def copyfile(self, source, outputfile):
        start = source.tell()
        super().copyfile(source, outputfile)
        Quiet.served.append((self.path, source.tell() - start))


class Site:
    """The zip unpacked into a fresh folder, served on a free local port."""

    def __init__(self, zip_path, work):
        self.root = os.path.join(work, 'site')
        shutil.rmtree(self.root, ignore_errors=True)
        with zipfile.ZipFile(zip_path) as z:
            z.extractall(self.root)
        handler = functools.partial(Quiet, directory=self.root)
        self.server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), handler)
        self.server.requested = self.requested = []
        self.server.answered = self.answered = []
        self.server.policy = self.policy = content_security_policy()
        self.url = 'http://127.0.0.1:%d/' % self.server.server_address[1]
        threading.Thread(target=self.server.serve_forever, daemon=True).start()

    def close(self):
        self.server.shutdown()
        self.server.server_close()


def browser(work, *extra):
    options = webdriver.ChromeOptions()
    options.binary_location = '/usr/bin/chromium'
    for flag in ('--headless=new', '--no-sandbox', '--disable-dev-shm-usage',
                 '--window-size=800,600', '--mute-audio',
                 # WebGL without a GPU: Chromium's own software rasteriser.
                 '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
                 '--user-data-dir=' + os.path.join(work, 'profile')) + extra:
        options.add_argument(flag)
    options.set_capability('goog:loggingPrefs', {'browser': 'ALL'})
    driver = webdriver.Chrome(service=Service('/usr/bin/chromedriver'), options=options)
    # The page exactly the game's size, so a screenshot is the game's picture
    # pixel for pixel.
    view(driver, 800, 600)
    driver.execute_cdp_cmd('Page.addScriptToEvaluateOnNewDocument', {'source': COUNT_PICTURES})
    return driver


def view(driver, width, height):
    driver.execute_cdp_cmd('Emulation.setDeviceMetricsOverride', {
        'width': width, 'height': height, 'deviceScaleFactor': 1, 'mobile': False})


def screenshot(driver):
    with Image.open(io.BytesIO(driver.get_screenshot_as_png())) as im:
        return np.asarray(im.convert('RGB'))


def sea_region(shot, region):
    return game_screen.sea_region(shot, region, ARGS.repo)


def ready_showing(shot):
    return game_screen.ready_showing(shot, ARGS.repo)


def title_showing(shot):
    path = os.path.join(ARGS.work, 'shot.png')
    Image.fromarray(shot).save(path)
    return screen_check.title(path, os.path.join(ARGS.repo, 'Image', 'title.png')) is None


class Page:
    """One browser on the served page."""

    def __init__(self, test, *flags, work=None):
        self.test = test
        self.driver = browser(work or ARGS.work, *flags)
        self.console = []

    def close(self):
        self.take_console()
        self.driver.quit()

    def take_console(self):
        self.console += self.driver.get_log('browser')
        return self.console

    def open(self, url):
        self.take_console()
        self.driver.get(url)

    def visible(self, element_id):
        return self.driver.execute_script(
            'const e = document.getElementById(arguments[0]);'
            'return !!e && !e.hidden && e.getBoundingClientRect().width > 0;', element_id)

    def wait(self, check, timeout, what, interval=0.05, while_playing=False):
        """check() until it gives something; with while_playing, the wait
        goes on while the game still presents new pictures (a crowded machine
        runs its clock slower than the wall's), up to four times timeout."""
        started = time.monotonic()
        deadline = started + timeout
        pictures = self.pictures() if while_playing else None
        while True:
            value = check()
            if value is not None and value is not False:
                return value
            if while_playing and time.monotonic() > deadline - 10:
                now = self.pictures()
                if now > pictures:
                    deadline = min(time.monotonic() + 10, started + 4 * timeout)
                pictures = now
            if time.monotonic() > deadline:
                shot = os.path.join(EVIDENCE.folder_for(self.test), 'failed-wait.png')
                self.driver.save_screenshot(shot)
                self.test.fail('no %s within %s s (last screenshot: %s)' % (what, timeout, shot))
            time.sleep(interval)

    def wait_for(self, judge, timeout, what, while_playing=False):
        def check():
            shot = screenshot(self.driver)
            return shot if judge(shot) else None
        return self.wait(check, timeout, what, while_playing=while_playing)

    def press(self, *keys, hold=0.15):
        for key in keys:
            ActionChains(self.driver).key_down(key).pause(hold).key_up(key).perform()
            time.sleep(0.2)

    def start(self):
        """From a fresh load: the data, the start prompt, a click, the title."""
        self.wait(lambda: self.visible('start'), 60, 'start prompt')
        # The Play button, not the panel's middle: the panel's other choices
        # sit there when a note makes it taller.
        ActionChains(self.driver).move_to_element(
            self.driver.find_element(By.ID, 'play')).click().perform()
        return self.wait_for(title_showing, 30, 'title screen')

    def walk_near_300(self):
        """Short steps, looking after each (a busy machine may hold a key
        down longer than asked), until the fisher stands near x = 300."""
        for _ in range(30):
            fisher = centre(sea_region(screenshot(self.driver), FISHER_BAND))[0]
            if 280 <= fisher <= 320:
                break
            self.press('\ue012' if fisher > 320 else '\ue014', hold=0.08)  # left / right
        self.test.assertTrue(280 <= fisher <= 320, 'the fisher is at %d, not near 300' % fisher)
        return fisher

    def throw_net(self, fisher):
        """P drops an egg under the fisher's reach and Q throws the net: the
        watched box's first changed row in every picture from the throw
        until the net is back out of the sea."""
        self.watch_box(round(fisher) - 80, round(fisher) + 80)
        self.press('p', 'q')

        def net_back_up():
            tops = self.watched_tops()
            thrown = next((i for i, t in enumerate(tops) if t is not None and t < 100), None)
            tops = [] if thrown is None else tops[thrown:]
            return tops if len(tops) > 40 and tops[-1] is None else None

        return self.wait(net_back_up, 10, 'the net back up')

    def watch_box(self, left, right):
        """Watches the open sea between columns left and right in every picture
        from now on (see seahaulWatchBox)."""
        box = (max(left, 0), OPEN_SEA[1], min(right, 800), OPEN_SEA[3])
        sea = xd.box(xd.composite(ARGS.repo, 'back.png'), *box)[..., ::-1]
        self.driver.execute_script('seahaulWatchBox(...arguments)', *box,
                                   base64.b64encode(np.ascontiguousarray(sea).tobytes()).decode())

    def watched_tops(self):
        """The watched box's first changed row in each picture since watch_box."""
        tops = self.driver.execute_script('return seahaulFilm.tops')
        self.test.assertNotIn('unreadable', tops)
        return tops

    def pictures(self):
        """How many pictures the game has presented so far."""
        return self.driver.execute_script('return window.seahaulPictures.length')

    def set_hidden(self, hidden):
        self.driver.execute_script(
            'const hidden = arguments[0];'
            'Object.defineProperty(document, "hidden", {get: () => hidden, configurable: true});'
            'Object.defineProperty(document, "visibilityState",'
            '  {get: () => hidden ? "hidden" : "visible", configurable: true});'
            'document.dispatchEvent(new Event("visibilitychange"));', hidden)

    def saved_best(self):
        """The best score the running game's files hold, or None."""
        data = self.driver.execute_script(
            'try { return Array.from(FS.readFile("HiScore.dat")); } catch (e) { return null; }')
        return None if data is None else int.from_bytes(bytes(data), 'little', signed=True)


class WebTest(unittest.TestCase):
    def setUp(self):
        os.makedirs(ARGS.work, exist_ok=True)
        # A fresh browser profile: nothing stored by an earlier run.
        shutil.rmtree(os.path.join(ARGS.work, 'profile'), ignore_errors=True)
        self.site = Site(ARGS.zip, ARGS.work)
        self.pages = []

    def tearDown(self):
        try:
            folder = EVIDENCE.folder_for(self)
            for number, page in enumerate(self.pages, 1):
                self.keep_evidence(page, os.path.join(folder, f'page-{number}'))
        finally:
            for page in self.pages:
                page.close()
            self.site.close()

    @staticmethod
    def keep_evidence(page, stem):
        """The page as it is now and everything its console said."""
        try:
            page.driver.save_screenshot(stem + '.png')
            page.take_console()
            problem = None
        except Exception as e:  # a browser that crashed says so, and no more
            problem = e
        with open(stem + '-console.txt', 'w') as f:
            for entry in page.console:
                at = time.strftime('%H:%M:%S', time.localtime(entry.get('timestamp', 0) / 1000))
                f.write('%s %s %s\n' % (at, entry.get('level'), entry.get('message')))
            if problem is not None:
                f.write('(the browser did not answer: %s)\n' % problem)

    def page(self, *flags):
        page = Page(self, *flags)
        self.pages.append(page)
        return page

    def assertNoConsoleErrors(self, page):
        errors = [e for e in page.take_console() if e.get('level') == 'SEVERE']
        self.assertEqual(errors, [], 'errors in the console')


class Play(WebTest):
    def test_plays_under_a_policy_that_forbids_inline_script(self):
        """Every test's server sends HACKING.md's Content-Security-Policy;
        here the page is seen to hold no inline script, the browser to
        refuse one, and the game to start under it."""
        with open(os.path.join(self.site.root, 'index.html'), encoding='utf-8') as f:
            markup = f.read()
        self.assertIsNone(re.search(r'<script\b[^>]*>\s*[^<\s]', markup), 'an inline script')
        self.assertNotRegex(markup, r'\son[a-z]+=', 'an inline event handler')
        self.assertIn("script-src 'self'", self.site.policy)
        self.assertNotIn('unsafe-inline', self.site.policy)
        page = self.page()
        page.open(self.site.url)
        page.start()
        driver = page.driver
        sent = driver.execute_async_script(
            'fetch(location.href).then(r => arguments[0](r.headers.get('
            '"Content-Security-Policy")))')
        self.assertEqual(sent, self.site.policy)
        driver.execute_script(
            'const s = document.createElement("script");'
            's.textContent = "window.seahaulInline = true";'
            'document.body.appendChild(s);')
        self.assertIsNone(driver.execute_script('return window.seahaulInline || null'),
                          'an inline script ran')
        # The browser says it refused that one; nothing else was refused.
        console = page.take_console()
        refused = [e for e in console if 'Content Security Policy' in e.get('message', '')]
        self.assertEqual(len(refused), 1, refused)
        self.assertEqual([e for e in console if e.get('level') == 'SEVERE' and e not in refused],
                         [])

    def test_round_best_score_reload_restart_and_exit(self):
        page = self.page()
        page.open(self.site.url)
        page.start()
        driver = page.driver
        self.assertIsNone(page.saved_best(), 'a best score before any round')

        # The page keeps the game's shape in a window of another shape: black
        # bars left and right, the title between them. (The full-screen
        # button, shown since the click that started the game, sits over the
        # right bar until the mouse rests.)
        page.wait(lambda: float(driver.find_element(By.ID, 'fullscreen')
                                .value_of_css_property('opacity')) == 0, 5,
                  'the full-screen button to rest')
        view(driver, 1000, 600)
        wide = page.wait_for(lambda s: s[:, 100:900].max() > 40, 5, 'the wide page')
        self.assertLess(wide[:, :95].max(), 20, 'no bar left of the game')
        self.assertLess(wide[:, 905:].max(), 20, 'no bar right of the game')
        view(driver, 800, 600)
        page.wait_for(title_showing, 5, 'title screen at the game size again')

        # The full-screen button shows when the mouse moves, takes the page
        # full screen, and leaves the keyboard with the game.
        ActionChains(driver).move_by_offset(5, 5).perform()
        button = driver.find_element(By.ID, 'fullscreen')
        page.wait(lambda: float(button.value_of_css_property('opacity')) > 0.5, 3,
                  'the full-screen button')
        button.click()
        page.wait(lambda: driver.execute_script('return !!document.fullscreenElement'), 3,
                  'full screen')
        self.assertNotEqual(driver.execute_script('return document.activeElement.id'),
                            'fullscreen', 'the button took the keyboard')
        driver.execute_script('document.exitFullscreen()')
        page.wait(lambda: driver.execute_script('return !document.fullscreenElement'), 3,
                  'the end of full screen')
        page.press('\ue015', '\ue013')  # Down, Up: keys hide the button again
        page.wait(lambda: float(button.value_of_css_property('opacity')) < 0.05, 3,
                  'the button hidden by the keys')

        # Space and the arrows never reach the browser's own handling (they
        # would scroll the page or press a focused button).
        driver.execute_script(
            'window.seahaulLeftToBrowser = [];'
            'addEventListener("keydown", e => {'
            '  if (!e.defaultPrevented) seahaulLeftToBrowser.push(e.key); });')
        page.press(' ', '\ue015')  # space, arrow down
        self.assertEqual(driver.execute_script('return seahaulLeftToBrowser'), [])
        self.assertEqual(driver.execute_script('return [scrollX, scrollY]'), [0, 0])
        page.press('\ue013')  # arrow up: the cursor back on Start

        # Z: READY over the sea with nothing on the floor, then the eggs.
        page.press('z')
        shot = page.wait_for(ready_showing, 10, 'READY over the sea')
        self.assertFalse(sea_region(shot, EGG_FLOOR).any(), 'eggs before the wave ended')
        shot = page.wait_for(lambda s: not ready_showing(s) and sea_region(s, EGG_FLOOR).any(),
                             10, 'the eggs after the READY wave')
        self.assertFalse(sea_region(shot, OPEN_SEA).any(), 'something in the open sea')

        # A hidden tab holds the game still, as a minimised window does: no
        # picture while hidden, the same sea when shown again. (The browser
        # is told the tab is hidden as it would be on switching tabs; a
        # headless one has no other tab to switch to.)
        page.set_hidden(True)
        time.sleep(0.3)
        held = page.pictures()
        time.sleep(1.5)
        self.assertEqual(page.pictures(), held, 'the game went on in a hidden tab')
        page.set_hidden(False)
        page.wait(lambda: page.pictures() > held + 10, 5, 'pictures after the tab shows again')

        # A few steps left, P (the egg key) drops an egg under the fisher's
        # reach, and Q throws the net, which sinks, hauls it in and rises.
        # Short steps, looking after each: a busy machine may hold a key
        # down longer than asked.
        fisher = page.walk_near_300()
        # The net's top edge, in every picture from the throw on: it goes
        # down for about a second, then back up and out of the sea. (Before
        # the net shows, the box holds only the egg, far below where the net
        # comes in; the egg stays below the net until it is caught.) Whether
        # it was over the egg shows in the best score at the end.
        tops = page.throw_net(fisher)
        seen = [t for t in tops if t is not None]
        deepest = seen.index(max(seen))
        self.assertGreater(seen[deepest] - seen[0], 250,
                           'the net does not sink: its top edge went %s' % tops)
        self.assertEqual(seen[:deepest + 1], sorted(seen[:deepest + 1]),
                         'the net does not sink steadily: %s' % tops)
        self.assertEqual(seen[deepest:], sorted(seen[deepest:], reverse=True),
                         'the net does not rise steadily: %s' % tops)

        # W drops a pellet straight below the fisher, which falls.
        page.watch_box(round(fisher) - 12, round(fisher) + 12)
        page.press('w')
        tops = page.wait(lambda: (lambda t: t if len(t) >= 10 else None)(
            [t for t in page.watched_tops() if t is not None]), 5, 'the pellet')
        self.assertEqual(tops, sorted(tops), 'the pellet does not fall: %s' % tops)
        self.assertGreater(tops[-1], tops[0] + 50, 'the pellet does not fall: %s' % tops)

        # The round runs out its 90 s; the haul is a new best score, saved.
        # A crowded machine runs the round's clock slower than the wall's.
        gameover = xd.composite(ARGS.repo, 'gameover.png')
        result = page.wait_for(lambda s: xd.matching_share(s, gameover) > 0.9, 120,
                               'the result screen', while_playing=True)
        time.sleep(0.5)
        result = screenshot(driver)
        # The result lines are Japanese, drawn with the font the page packs.
        inked = xd.differs(xd.box(result, *BEST_LINE), xd.box(gameover, *BEST_LINE)).sum()
        self.assertGreater(inked, 100, 'no result line drawn: no font?')
        best = page.saved_best()
        self.assertIsNotNone(best, 'no best score saved')
        self.assertGreater(best, 0)
        self.assertNoConsoleErrors(page)

        # A reload starts afresh and reads the best score back from the
        # browser's storage: the Highscore entry shows the same best.
        page.open(self.site.url)
        page.start()
        self.assertEqual(page.saved_best(), best)
        page.press('\ue015', 'z')
        shown = page.wait_for(lambda s: xd.matching_share(s, gameover) > 0.9, 5,
                              'the Highscore screen')
        self.assertLess(xd.differs(xd.box(shown, *BEST_LINE), xd.box(result, *BEST_LINE)).sum(),
                        20, 'the Highscore screen shows another best score')

        # Exit ends the game and leaves a page that says so; its button plays
        # again.
        page.press('\ue00c')  # Escape
        page.wait_for(title_showing, 5, 'the title after Escape')
        page.press('\ue015', '\ue015', 'z')
        page.wait(lambda: page.visible('ended'), 10, 'the page of the ended game')
        self.assertFalse(page.visible('canvas'))
        driver.find_element(By.ID, 'again').click()
        page.start()
        self.assertEqual(page.saved_best(), best)
        self.assertNoConsoleErrors(page)

        # The browser closed and started again on the same profile.
        self.pages.remove(page)
        page.close()
        again = self.page()
        again.open(self.site.url)
        again.start()
        self.assertEqual(again.saved_best(), best)
        self.assertNoConsoleErrors(again)


class NoWebGL(WebTest):
    """A browser that has WebGL switched off, or a graphics driver it
    distrusts: the game draws through a plain 2D canvas instead."""

    GAME_CANVAS_IS_2D = 'return !!document.getElementById("canvas").getContext("2d")'
    WEBGL_THERE = ('const c = document.createElement("canvas");'
                   'return !!(c.getContext("webgl") || c.getContext("webgl2"));')

    def test_a_round_plays_on_a_plain_canvas(self):
        # Either switch turns WebGL off; the second only needs to reach the
        # sea with the net thrown, the first plays the round out.
        for flag, whole_round in (('--disable-3d-apis', True), ('--disable-webgl', False)):
            with self.subTest(flag):
                page = self.page(flag)
                page.open(self.site.url)
                self.assertFalse(page.driver.execute_script(self.WEBGL_THERE),
                                 'WebGL is there in spite of %s' % flag)
                page.start()
                self.assertTrue(page.driver.execute_script(self.GAME_CANVAS_IS_2D),
                                'the game does not draw on a plain canvas')
                self.play(page, whole_round)
                self.assertNoConsoleErrors(page)
                # Done with: one browser at a time on a busy machine.
                self.pages.remove(page)
                page.close()

    def play(self, page, whole_round):
        driver = page.driver
        page.press('z')
        # Drawn by the processor, a picture can take long on a crowded
        # machine: the waits last while the game still presents.
        page.wait_for(ready_showing, 10, 'READY over the sea', while_playing=True)
        page.wait_for(lambda s: not ready_showing(s) and sea_region(s, EGG_FLOOR).any(),
                      10, 'the eggs after the READY wave', while_playing=True)
        fisher = page.walk_near_300()
        # Every picture of the net's way down and up, as the 2D canvas gets
        # it.
        seen = [t for t in page.throw_net(fisher) if t is not None]
        deepest = seen.index(max(seen))
        self.assertGreater(seen[deepest] - seen[0], 250, 'the net does not sink: %s' % seen)
        self.assertEqual(seen[:deepest + 1], sorted(seen[:deepest + 1]),
                         'the net does not sink steadily: %s' % seen)
        if not whole_round:
            return
        gameover = xd.composite(ARGS.repo, 'gameover.png')
        page.wait_for(lambda s: xd.matching_share(s, gameover) > 0.9, 120, 'the result screen',
                      while_playing=True)
        time.sleep(0.5)
        result = screenshot(driver)
        inked = xd.differs(xd.box(result, *BEST_LINE), xd.box(gameover, *BEST_LINE)).sum()
        self.assertGreater(inked, 100, 'no result line drawn: no font?')
        self.assertGreater(page.saved_best() or 0, 0, 'no best score saved')


class Missing(WebTest):
    def test_without_webgl_or_a_plain_canvas_the_page_says_so(self):
        page = self.page('--disable-3d-apis')
        # As in a browser that gives a page no drawing context of any kind.
        page.driver.execute_cdp_cmd('Page.addScriptToEvaluateOnNewDocument', {'source': '''
            HTMLCanvasElement.prototype.getContext = function () { return null; };'''})
        page.open(self.site.url)
        self.assertIn('WebGL unavailable', self.problem_text(page))
        self.assertFalse(page.visible('start'))

    def test_without_webassembly_the_page_says_so(self):
        page = self.page()
        # As in a browser that has none, or has it switched off.
        page.driver.execute_cdp_cmd('Page.addScriptToEvaluateOnNewDocument',
                                    {'source': 'delete window.WebAssembly;'})
        page.open(self.site.url)
        self.assertIn('WebAssembly', self.problem_text(page))
        self.assertFalse(page.visible('start'))

    def test_a_game_that_breaks_says_so(self):
        # WebGL is there for the page's check, but the game's canvas gets no
        # context of any kind (as when the browser runs out of them): SDL's
        # browser side fails on it.
        page = self.page()
        page.driver.execute_cdp_cmd('Page.addScriptToEvaluateOnNewDocument', {'source': '''
            const real = HTMLCanvasElement.prototype.getContext;
            HTMLCanvasElement.prototype.getContext = function (...args) {
              return this.id === 'canvas' ? null : real.apply(this, args);
            };'''})
        page.open(self.site.url)
        page.wait(lambda: page.visible('start'), 60, 'start prompt')
        ActionChains(page.driver).move_to_element(
            page.driver.find_element(By.ID, 'start')).click().perform()
        said = self.problem_text(page)
        self.assertIn('Reloading the page', said)
        self.assertNotIn('..', said)
        self.assertFalse(page.visible('canvas'))

    def problem_text(self, page):
        return page.wait(lambda: page.visible('problem') and
                         page.driver.find_element(By.ID, 'problem-text').text, 10,
                         'the message')


# Ways a browser keeps no storage for the page, as some private windows do.
NO_INDEXEDDB = {
    'open throws': '''
        IDBFactory.prototype.open = function () {
          throw new DOMException('The user denied permission to access the database.',
                                 'SecurityError');
        };''',
    'open fails later': '''
        IDBFactory.prototype.open = function () {
          const request = {result: undefined, error: null};
          setTimeout(() => {
            request.error = new DOMException('A mutation operation was attempted on a ' +
                                             'database that did not allow mutations.',
                                             'InvalidStateError');
            if (request.onerror) request.onerror({target: request, preventDefault() {}});
          });
          return request;
        };''',
    'no IndexedDB at all': "Object.defineProperty(window, 'indexedDB', {value: undefined});",
}

# Counts the page's requests that its storage be kept for good.
COUNT_PERSIST = '''
window.seahaulPersistAsked = 0;
const realPersist = StorageManager.prototype.persist;
StorageManager.prototype.persist = function () {
  ++window.seahaulPersistAsked;
  return realPersist.call(this);
};
'''

# What the page's service worker keeps: each file's SHA-256, or null where
# missing; or, where there is not exactly one kept release, their names.
KEPT_HASHES = '''
const [names, done] = [arguments[0], arguments[arguments.length - 1]];
(async () => {
  const hashes = {};
  const keys = (await caches.keys()).filter(k => k.startsWith('seahaul '));
  if (keys.length !== 1) return done({caches: keys});
  const cache = await caches.open(keys[0]);
  for (const name of names) {
    const kept = await cache.match(new URL(name, location.href).href);
    hashes[name] = kept ? Array.from(
        new Uint8Array(await crypto.subtle.digest('SHA-256', await kept.arrayBuffer())),
        b => b.toString(16).padStart(2, '0')).join('') : null;
  }
  done(hashes);
})().catch(e => done({error: String(e)}));
'''

# Damages the kept release: {file: 'missing' | 'cut short' | 'garbled'}.
DAMAGE_CACHE = '''
const [damage, done] = [arguments[0], arguments[arguments.length - 1]];
(async () => {
  const key = (await caches.keys()).find(k => k.startsWith('seahaul '));
  const cache = await caches.open(key);
  for (const [name, how] of Object.entries(damage)) {
    const url = new URL(name, location.href).href;
    const kept = await cache.match(url);
    let bytes = new Uint8Array(await kept.arrayBuffer());
    if (how === 'missing') await cache.delete(url);
    if (how === 'cut short') bytes = bytes.slice(0, bytes.length >> 1);
    if (how === 'garbled') bytes[bytes.length >> 1] ^= 0x20;
    if (how !== 'missing') await cache.put(url, new Response(bytes, {headers: kept.headers}));
  }
  done('damaged');
})().catch(e => done(String(e)));
'''


class Offline(WebTest):
    """Installing the page, playing it with no network, moving to a new
    release, a damaged cache, and a browser that keeps nothing."""

    def release_hashes(self):
        """Each served file's SHA-256, as the page's service worker should
        keep it."""
        hashes = {}
        for top, _, names in os.walk(self.site.root):
            for name in names:
                path = os.path.join(top, name)
                inside = os.path.relpath(path, self.site.root).replace(os.sep, '/')
                # The compressed copies a server sends in their place are not
                # the release's files the worker keeps.
                if inside != 'sw.js' and not inside.endswith(('.gz', '.br')):
                    with open(path, 'rb') as f:
                        hashes[inside] = hashlib.sha256(f.read()).hexdigest()
        return hashes

    def kept(self, page):
        """What the page's service worker keeps, once it is active."""
        page.wait(lambda: page.driver.execute_async_script('''
            const done = arguments[arguments.length - 1];
            navigator.serviceWorker.getRegistration().then(
                r => done(!!(r && r.active && r.active.state === 'activated')),
                () => done(false));'''), 90, 'the service worker active', interval=0.5)
        return page.driver.execute_async_script(KEPT_HASHES, sorted(self.release_hashes()))

    def loaded(self):
        """A page on the start prompt, its release kept by the service
        worker."""
        page = self.page()
        page.open(self.site.url)
        page.wait(lambda: page.visible('start'), 60, 'start prompt')
        self.assertEqual(self.kept(page), self.release_hashes())
        return page

    def test_installable_and_asks_to_keep_its_storage(self):
        page = self.page()
        driver = page.driver
        driver.execute_cdp_cmd('Page.addScriptToEvaluateOnNewDocument', {'source': COUNT_PERSIST})
        page.open(self.site.url)
        page.wait(lambda: page.visible('start'), 60, 'start prompt')
        manifest = driver.execute_cdp_cmd('Page.getAppManifest', {})
        self.assertEqual(manifest.get('errors'), [], manifest)
        # The browser looks at the manifest and its icons as they come in.
        deadline = time.monotonic() + 30
        while True:
            errors = driver.execute_cdp_cmd('Page.getInstallabilityErrors',
                                            {})['installabilityErrors']
            if not errors or time.monotonic() > deadline:
                break
            time.sleep(0.5)
        self.assertEqual(errors, [], 'the browser would not install the page')

        # Storage works here: nothing said about it, and the start asks that
        # it be kept.
        self.assertFalse(driver.find_element(By.CSS_SELECTOR, '#start .storage-note')
                         .is_displayed())
        page.start()
        self.assertGreaterEqual(driver.execute_script('return seahaulPersistAsked'), 1)
        self.assertNoConsoleErrors(page)

    def test_reload_with_no_network_plays(self):
        page = self.loaded()
        # No server, and nothing in the browser's HTTP cache either: only
        # the service worker can give the page its files.
        self.site.close()
        driver = page.driver
        driver.execute_cdp_cmd('Network.enable', {})
        driver.execute_cdp_cmd('Network.clearBrowserCache', {})
        driver.execute_cdp_cmd('Network.emulateNetworkConditions', {
            'offline': True, 'latency': 0, 'downloadThroughput': -1, 'uploadThroughput': -1})
        page.open(self.site.url)
        page.start()
        page.press('z')
        page.wait_for(ready_showing, 10, 'READY over the sea, offline')
        self.assertTrue(driver.execute_script('return !!navigator.serviceWorker.controller'))

    def test_a_new_release_is_served_on_the_next_visit(self):
        page = self.loaded()
        # A new release in which only the page changed, its worker written
        # as scripts/release.sh writes it.
        index = os.path.join(self.site.root, 'index.html')
        with open(index, encoding='utf-8') as f:
            text = f.read()
        with open(index, 'w', encoding='utf-8') as f:
            f.write(text.replace('<title>seahaul</title>', '<title>seahaul, again</title>'))
        subprocess.run(['/usr/bin/python3', os.path.join(ARGS.repo, 'scripts', 'web-worker.py'),
                        self.site.root], check=True, stdout=subprocess.DEVNULL)
        del self.site.requested[:]

        def new_page():
            return page.driver.title == 'seahaul, again'

        page.open(self.site.url)
        page.wait(lambda: new_page() or page.visible('start'), 60, 'a page')
        if not new_page():
            # A busy machine: the page's check gave up after its few seconds
            # and the kept release plays, as it does on a hanging network.
            # The new one, installed meanwhile, is served on the next visit.
            page.open(self.site.url)
        page.wait(new_page, 60, 'the new page')
        page.start()
        # The files that did not change came from what the browser kept.
        self.assertEqual({'seahaul.js', 'seahaul.wasm', 'seahaul.data'} &
                         set(self.site.requested), set())
        # The new release is kept, all of it, and only it.
        self.assertEqual(self.kept(page), self.release_hashes())
        self.assertNoConsoleErrors(page)

    def test_a_damaged_cache_is_fetched_again(self):
        page = self.loaded()
        damage = {'seahaul.wasm': 'missing', 'seahaul.data': 'cut short', 'index.html': 'garbled'}
        self.assertEqual(page.driver.execute_async_script(DAMAGE_CACHE, damage), 'damaged')
        del self.site.requested[:]

        page.open(self.site.url)
        page.start()
        page.press('z')
        page.wait_for(ready_showing, 10, 'READY over the sea')
        self.assertEqual(set(damage) - set(self.site.requested), set(),
                         'damaged files not fetched again')
        self.assertEqual(self.kept(page), self.release_hashes())
        self.assertNoConsoleErrors(page)

    def test_with_no_storage_the_game_plays_and_says_the_best_is_not_kept(self):
        page = self.page()
        driver = page.driver
        for case, script in NO_INDEXEDDB.items():
            with self.subTest(case):
                added = driver.execute_cdp_cmd('Page.addScriptToEvaluateOnNewDocument',
                                               {'source': script})
                try:
                    page.open(self.site.url)
                    page.wait(lambda: page.visible('start'), 60, 'start prompt')
                    note = driver.find_element(By.CSS_SELECTOR, '#start .storage-note')
                    self.assertTrue(note.is_displayed(),
                                    'the page does not say the best will not be kept')
                    self.assertIn('best score', note.text)
                    page.start()
                    page.press('z')
                    page.wait_for(ready_showing, 10, 'READY over the sea')
                    page.press('\ue00c')  # Escape
                    page.wait_for(title_showing, 5, 'the title after Escape')
                    # Exit: the page of the ended game says it again.
                    page.press('\ue015', '\ue015', 'z')
                    page.wait(lambda: page.visible('ended'), 10, 'the page of the ended game')
                    self.assertTrue(driver.find_element(By.CSS_SELECTOR, '#ended .storage-note')
                                    .is_displayed(), 'the ended page does not say it')
                    self.assertNoConsoleErrors(page)
                finally:
                    driver.execute_cdp_cmd('Page.removeScriptToEvaluateOnNewDocument',
                                           {'identifier': added['identifier']})

# The game's last picture as the page got it, whatever the page's shape: a
# copy of each 800 x 600 upload (BGRA), handed over as RGB.
KEEP_PICTURE = """
window.seahaulLastPicture = null;
for (const kind of [WebGLRenderingContext, window.WebGL2RenderingContext]) {
  if (!kind) continue;
  const upload = kind.prototype.texSubImage2D;
  kind.prototype.texSubImage2D = function (...args) {
    const view = args[8];
    if (args[4] === 800 && args[5] === 600 && view && view.buffer) {
      let start = view.byteOffset;
      if (args.length > 9) start += args[9] * view.BYTES_PER_ELEMENT;
      if (!window.seahaulLastPicture) window.seahaulLastPicture = new Uint8Array(800 * 600 * 4);
      window.seahaulLastPicture.set(new Uint8Array(view.buffer, start, 800 * 600 * 4));
    }
    return upload.apply(this, args);
  };
}
// Per region, how many pixels of each column differ from the empty sea (as
// game_screen.look_at counts them): a few numbers where a whole picture
// would take a busy machine a second to hand over.
window.seahaulSea = null;
window.seahaulSetSea = (bgr) => {
  window.seahaulSea = Uint8Array.from(atob(bgr), c => c.charCodeAt(0));
};
window.seahaulLook = (regions) => {
  const p = window.seahaulLastPicture, sea = window.seahaulSea;
  if (!p || !sea) return null;
  const looks = {};
  for (const [name, [left, top, right, bottom]] of Object.entries(regions)) {
    const counts = new Array(right - left).fill(0);
    for (let y = top; y < bottom; ++y) {
      for (let x = left; x < right; ++x) {
        const i = (y * 800 + x) * 4, j = (y * 800 + x) * 3;
        if (Math.abs(p[i] - sea[j]) > 12 || Math.abs(p[i + 1] - sea[j + 1]) > 12 ||
            Math.abs(p[i + 2] - sea[j + 2]) > 12)
          counts[x - left] += 1;
      }
    }
    looks[name] = counts;
  }
  return looks;
};
window.seahaulPictureRgb = () => {
  const p = window.seahaulLastPicture;
  if (!p) return null;
  const rgb = new Uint8Array(800 * 600 * 3);
  for (let i = 0, j = 0; i < p.length; i += 4, j += 3) {
    rgb[j] = p[i + 2]; rgb[j + 1] = p[i + 1]; rgb[j + 2] = p[i];
  }
  let text = '';
  for (let i = 0; i < rgb.length; i += 0x8000)
    text += String.fromCharCode.apply(null, rgb.subarray(i, i + 0x8000));
  return btoa(text);
};
"""

SIDEWAYS = (844, 390)
UPRIGHT = (390, 844)
PIXEL_RATIO = 2


def picture_place(width, height):
    """Where the game's picture sits in a phone's screen of that many device
    pixels while its touch controls show: as large as fits with its shape,
    centred between bars when sideways, at the top when upright."""
    w, h = width, width * 600 // 800
    if h > height:
        w, h = height * 800 // 600, height
    left = (width - w) // 2
    top = 0 if width * 3 < height * 4 else (height - h) // 2
    return left, top, left + w, top + h


class Phone(Page):
    """A page on a touch phone of the given size in CSS pixels (device
    pixels twice that), where sound may start only from a finished tap."""

    def __init__(self, test, size):
        super().__init__(test, '--autoplay-policy=user-gesture-required')
        self.driver.execute_cdp_cmd('Page.addScriptToEvaluateOnNewDocument',
                                    {'source': KEEP_PICTURE})
        self.driver.execute_cdp_cmd('Emulation.setTouchEmulationEnabled',
                                    {'enabled': True, 'maxTouchPoints': 5})
        self.turn(size)
        self.buttons = None

    def turn(self, size):
        self.size = size
        self.driver.execute_cdp_cmd('Emulation.setDeviceMetricsOverride', {
            'width': size[0], 'height': size[1], 'deviceScaleFactor': PIXEL_RATIO,
            'mobile': True})

    def touch(self, kind, *points):
        """Fingers (id, (x, y) in CSS pixels): touchStart puts them down,
        touchMove moves them, touchEnd lifts them (all with none named),
        touchCancel takes them all away as the system does."""
        self.driver.execute_cdp_cmd('Input.dispatchTouchEvent', {
            'type': kind, 'touchPoints': [{'x': x, 'y': y, 'id': i} for i, (x, y) in points]})

    def tap(self, at, hold=0.08, finger=1):
        self.touch('touchStart', (finger, at))
        time.sleep(hold)
        self.touch('touchEnd', (finger, at))
        time.sleep(0.15)

    def hold(self, button, seconds):
        self.tap(self.buttons[button], hold=seconds)

    def place(self):
        return picture_place(self.size[0] * PIXEL_RATIO, self.size[1] * PIXEL_RATIO)

    def on_picture(self, x, y):
        """A point of the game's 800 x 600 picture, in CSS pixels."""
        left, top, right, bottom = self.place()
        return ((left + x * (right - left) / 800) / PIXEL_RATIO,
                (top + y * (bottom - top) / 600) / PIXEL_RATIO)

    def picture(self):
        """The game's picture now, 800 x 600 RGB."""
        data = self.driver.execute_script('return seahaulPictureRgb()')
        if data is None:
            return np.zeros((600, 800, 3), np.uint8)
        return np.frombuffer(base64.b64decode(data), np.uint8).reshape(600, 800, 3)

    def wait_picture(self, judge, timeout, what, while_playing=False):
        return self.wait(lambda: (lambda p: p if judge(p) else None)(self.picture()),
                         timeout, what, interval=0.2, while_playing=while_playing)

    def find_buttons(self):
        """The touch controls on the screen now, beside the picture, by
        name: their centres in CSS pixels; None when they are not all
        there."""
        found = game_screen.touch_buttons(screenshot(self.driver), self.place())
        if found is None:
            return None
        return {name: (x / PIXEL_RATIO, y / PIXEL_RATIO) for name, (x, y, _, _) in found.items()}

    def start_by_touch(self):
        """The start panel's button, tapped: not on the finger landing, on
        the finished tap, with sound let in; the title, buttons beside it."""
        self.wait(lambda: self.visible('start'), 60, 'start prompt')
        at = self.driver.execute_script(
            'const r = document.getElementById("play").getBoundingClientRect();'
            'return [r.x + r.width / 2, r.y + r.height / 2];')
        self.touch('touchStart', (1, at))
        time.sleep(0.3)
        self.test.assertTrue(self.visible('start'), 'started on the finger landing')
        self.touch('touchEnd')
        self.wait_picture(title_showing, 30, 'title screen')
        self.test.assertEqual(self.driver.execute_script(
            'return Module.SDL2 && Module.SDL2.audioContext && Module.SDL2.audioContext.state'),
            'running', 'no sound after the tap')
        self.buttons = self.wait(self.find_buttons, 5, 'the touch controls')

    def look(self):
        """game_screen.LOOKS of the game's picture now, counted in the page."""
        if not self.driver.execute_script('return !!seahaulSea'):
            sea = xd.composite(ARGS.repo, 'back.png')[..., ::-1]  # as uploaded: BGR
            self.driver.execute_script('seahaulSetSea(arguments[0])',
                                       base64.b64encode(np.ascontiguousarray(sea).tobytes()).decode())
        return self.wait(lambda: self.driver.execute_script(
            'return seahaulLook(arguments[0])', game_screen.LOOKS), 5, 'a picture to look at')

    def fisher(self):
        counts = np.asarray(self.look()['fisher'], dtype=float)
        return (counts * np.arange(len(counts))).sum() / max(counts.sum(), 1)

    def keep_screenshot(self, name):
        """Keeps a screenshot to look at, in WORK/looks/."""
        folder = os.path.join(ARGS.work, 'looks')
        os.makedirs(folder, exist_ok=True)
        self.driver.save_screenshot(os.path.join(folder, name + '.png'))


def round_started(picture):
    return not ready_showing(picture) and sea_region(picture, EGG_FLOOR).any()


class TouchTest(WebTest):
    def assertNoConsoleErrors(self, page):
        # SDL's browser side asks to cancel the default of every touch that
        # ends, one the system took away included; Chromium says it ignored
        # that. No error of the game's.
        page.console = [e for e in page.take_console()
                        if 'cancel a touchcancel event' not in e.get('message', '')]
        super().assertNoConsoleErrors(page)

    def phone(self, size):
        page = Phone(self, size)
        self.pages.append(page)
        page.open(self.site.url)
        page.start_by_touch()
        return page

    def assertBesideThePicture(self, page, name):
        """The touch controls in the bars (sideways) or under the picture
        (upright), and the picture whole: nothing drawn over it."""
        page.keep_screenshot(name)
        shot = screenshot(page.driver)
        left, top, right, bottom = page.place()
        self.assertIsNotNone(game_screen.touch_buttons(shot, page.place()), 'no touch controls')
        for button, (x, y) in page.find_buttons().items():
            x, y = x * PIXEL_RATIO, y * PIXEL_RATIO
            self.assertFalse(left <= x < right and top <= y < bottom, f'{button} over the picture')
        shown = Image.fromarray(np.ascontiguousarray(shot[top:bottom, left:right]))
        shown = np.asarray(shown.resize((800, 600), Image.BILINEAR), dtype=int)
        difference = np.abs(shown - page.picture().astype(int)).mean()
        self.assertLess(difference, 6, 'the picture on the screen is not the game\'s whole picture')

    def assertStopsWalking(self, page, what):
        """The fisher comes to a stop soon (a touch may take a few ticks to
        arrive on a busy machine), away from the pier's ends where a held key
        would stop him too."""
        deadline = time.monotonic() + 1.5
        while True:
            at = page.fisher()
            time.sleep(0.25)
            now = page.fisher()
            if abs(now - at) <= 3:
                break
            self.assertLess(time.monotonic(), deadline, what)
        self.assertTrue(30 < now < 770, f'{what}: the fisher went to the end, at {now}')

    def start_round(self, page):
        page.tap(page.on_picture(400, 390))  # Start
        page.wait_picture(ready_showing, 10, 'READY')
        page.wait_picture(round_started, 10, 'the eggs after the READY wave')


class TouchPlay(TouchTest):
    """A whole round on a phone held sideways, and one held upright, played
    by touch alone."""

    def test_sideways(self):
        self.round_by_touch(SIDEWAYS, 'sideways')

    def test_upright(self):
        self.round_by_touch(UPRIGHT, 'upright')

    def round_by_touch(self, size, name):
        page = self.phone(size)
        self.assertBesideThePicture(page, name + '-title')

        # The menu by tapping: Highscore shows the result screen, a tap
        # anywhere leaves it, Start starts a round.
        gameover = xd.composite(ARGS.repo, 'gameover.png')
        page.tap(page.on_picture(400, 440))
        page.wait_picture(lambda p: xd.matching_share(p, gameover) > 0.9, 5, 'the Highscore screen')
        page.tap(page.on_picture(700, 100))
        page.wait_picture(title_showing, 5, 'the title again')
        self.start_round(page)
        self.assertBesideThePicture(page, name + '-round')

        # Walk both ways, then walk, feed and throw until a haul scores.
        for button, way in (('right', 1), ('left', -1)):
            before = page.fisher()
            page.hold(button, 0.3)
            self.assertGreater(way * (page.fisher() - before), 20,
                               f'the {button} button does not walk the fisher')
        self.assertTrue(game_screen.haul_by_buttons(page.look, page.hold), 'no haul scored')

        # The round runs out; its score is saved as the best, and a tap
        # leaves the result screen. Exit, tapped, ends the game.
        page.wait_picture(lambda p: xd.matching_share(p, gameover) > 0.9, 120, 'the result screen',
                          while_playing=True)
        self.assertBesideThePicture(page, name + '-result')
        page.wait(lambda: (page.saved_best() or 0) > 0, 5, 'the best score saved')
        page.tap(page.on_picture(400, 300))
        page.wait_picture(title_showing, 5, 'the title after the result')
        page.tap(page.on_picture(400, 490))
        page.wait(lambda: page.visible('ended'), 10, 'the page of the ended game')
        self.assertNoConsoleErrors(page)


class TouchInput(TouchTest):
    """Two fingers at once, keys and touches taking turns, and touches the
    game must survive."""

    def test_walking_while_food_drops(self):
        page = self.phone(SIDEWAYS)
        self.start_round(page)
        page.watch_box(0, 800)
        start = page.fisher()
        page.touch('touchStart', (1, page.buttons['right']))
        page.wait(lambda: page.fisher() > start + 20, 3, 'the fisher walking')
        at_food = page.fisher()
        page.touch('touchStart', (2, page.buttons['food']))
        time.sleep(0.4)
        page.touch('touchEnd', (2, page.buttons['food']))
        at_lift = page.fisher()
        self.assertGreater(at_lift, at_food + 20, 'the fisher stopped for the food')
        # The food finger up, the walking one still down: the fisher walks on.
        page.wait(lambda: page.fisher() > at_lift + 20, 3, 'the fisher walking on')
        page.touch('touchEnd')
        # The pellet, from where it shows until it sinks out of the box
        # (above the eggs it might feed).
        tops = page.watched_tops()
        tops = tops[next((i for i, t in enumerate(tops) if t is not None), len(tops)):]
        tops = tops[:next((i for i, t in enumerate(tops) if t is None), len(tops))]
        self.assertGreaterEqual(len(tops), 5, 'no pellet dropped while walking')
        self.assertEqual(tops, sorted(tops), 'the pellet does not fall: %s' % tops)
        self.assertStopsWalking(page, 'the fisher walks on unheld')

    def test_a_key_hides_the_buttons_and_a_touch_brings_them_back(self):
        page = self.phone(UPRIGHT)
        page.press('x')
        page.wait(lambda: page.find_buttons() is None, 3, 'the buttons gone after a key')
        # The picture back in the middle of the screen, the buttons gone.
        page.keep_screenshot('upright-after-a-key')
        shot = screenshot(page.driver)
        left, top, right, bottom = page.place()
        height = bottom - top
        middle = (shot.shape[0] - height) // 2
        self.assertLess(shot[:middle - 2].max(), 20, 'something above the centred picture')
        self.assertLess(shot[middle + height + 2:].max(), 20, 'something below the centred picture')
        # A touch brings them back and does nothing else.
        page.tap((20, 20))
        page.wait(page.find_buttons, 3, 'the buttons after a touch')
        time.sleep(0.5)
        self.assertTrue(title_showing(page.picture()), 'the touch that brought them did more')

    def test_bad_touches_leave_no_key_down(self):
        page = self.phone(SIDEWAYS)
        self.start_round(page)
        buttons = page.buttons


        # Touches on the bars away from the buttons do nothing (the sea is
        # quiet: nothing fed, no net thrown yet).
        width, height = SIDEWAYS
        for at in ((20, 150), (80, height - 10), (width - 20, height - 10), (width - 90, 120)):
            page.tap(at)
        self.assertStopsWalking(page, 'walking after taps on the bars')
        self.assertLess(sum(page.look()['sea']), 30, 'a tap on a bar dropped food or threw the net')

        # Ten fingers at once, on the buttons (all but back), the bars and
        # the picture.
        spots = [buttons[b] for b in ('left', 'right', 'food', 'net')] + [
            (5, 150), (width - 5, height - 5), (80, 90), (width - 80, 90),
            page.on_picture(200, 300), page.on_picture(600, 300)]
        page.touch('touchStart', *enumerate(spots, 1))
        time.sleep(0.3)
        page.touch('touchEnd')
        self.assertStopsWalking(page, 'walking after ten fingers lifted')

        # Turned upright in the middle of a press, and back: the press ends,
        # the round goes on.
        page.touch('touchStart', (1, buttons['right']))
        start = page.fisher()
        page.wait(lambda: page.fisher() > start + 10, 3, 'the fisher walking')
        page.turn(UPRIGHT)
        pictures = page.pictures()
        self.assertStopsWalking(page, 'walking after the turn')
        page.touch('touchEnd')
        page.turn(SIDEWAYS)
        page.wait(lambda: page.pictures() > pictures + 10, 5, 'pictures after the turns')
        page.buttons = page.wait(page.find_buttons, 5, 'the buttons after the turns')
        self.assertBesideThePicture(page, 'sideways-after-turns')

        # A touch the system takes away (touchcancel).
        page.touch('touchStart', (1, page.buttons['left']))
        start = page.fisher()
        page.wait(lambda: page.fisher() < start - 10, 3, 'the fisher walking')
        page.touch('touchCancel')
        self.assertStopsWalking(page, 'walking after a cancelled touch')

        # The round still plays, and back goes to the title.
        page.hold('back', 0.05)
        page.wait_picture(title_showing, 5, 'the title after back')
        self.assertNoConsoleErrors(page)

    def test_the_sea_caption_heads_the_upright_picture(self):
        """Held upright, the buttons shown, the picture sits at the top of the
        screen: a sea of the day's caption is drawn at its head, not where
        the head of a picture centred on the screen would be (near its
        foot)."""
        page = Phone(self, UPRIGHT)
        self.pages.append(page)
        page.open(self.site.url + '#sea=20261216')
        page.start_by_touch()
        gameover = xd.composite(ARGS.repo, 'gameover.png')
        page.tap(page.on_picture(400, 440))  # Highscore: the result screen
        page.wait_picture(lambda p: xd.matching_share(p, gameover) > 0.9, 5,
                          'the Highscore screen')
        time.sleep(0.5)
        page.keep_screenshot('sea-caption-upright')
        shot = screenshot(page.driver)
        left, top, right, bottom = page.place()
        shown = Image.fromarray(np.ascontiguousarray(shot[top:bottom, left:right]))
        shown = np.asarray(shown.resize((800, 600), Image.BILINEAR), dtype=int)
        # The rows of the picture's middle columns (the fish swim and the net
        # hangs beside them) where the screen shows more than the game drew:
        # the caption's, at the head; none at the foot, where the head of a
        # picture centred on this screen would put it.
        middle = (slice(None), slice(300, 500))
        drawn_over = np.abs(shown[middle] - page.picture()[middle].astype(int)).max(axis=2) > 60
        rows = drawn_over.sum(axis=1) > 10
        self.assertGreater(rows[:75].sum(), 5, 'no caption at the picture\'s head')
        self.assertEqual(rows[525:].sum(), 0, 'a caption at the picture\'s foot')
        self.assertNoConsoleErrors(page)

    def test_the_gear_opens_the_options(self):
        """The gear among the buttons opens the options screen; a tap on a
        row changes it once (the touch SDL also reports as the mouse does
        not count again); the gear or back closes it, and no tap on it
        reaches the game. A round is held while it shows."""
        page = self.phone(SIDEWAYS)

        def pictures_over(seconds):
            before = page.pictures()
            time.sleep(seconds)
            return page.pictures() - before

        def music():
            text = page.driver.execute_script(
                'try { return new TextDecoder().decode(FS.readFile("settings.ini")); }'
                'catch (e) { return ""; }')
            found = re.search(r'^\s*music\s*=\s*(\d+)', text, re.M)
            return None if found is None else int(found.group(1))

        # Over the title (a still picture).
        gear = page.buttons['options']
        page.tap(gear)
        # The panel (560 x 520 of the picture's pixels for a finger) in the
        # picture's middle, its rows 40 high under a heading: the music's
        # row first.
        music_row = page.on_picture(400, (600 - 520) // 2 + 40 + 20)
        page.tap(music_row)  # from full, round to silent
        page.tap(music_row)  # and up by ten
        page.wait(lambda: music() == 10, 5, 'music at 10 after two taps')
        page.keep_screenshot('options-by-touch')
        # Only the gear and back show meanwhile: the others do nothing.
        self.assertIsNone(page.find_buttons(), 'walking buttons under the options')
        # Held upright, the panel sits larger in the strip under the picture;
        # the canvas takes each new shape while the game is held.
        page.turn(UPRIGHT)
        time.sleep(1.5)
        page.keep_screenshot('options-by-touch-upright')
        page.turn(SIDEWAYS)
        time.sleep(1.5)
        page.tap(gear)  # where it was before the turns
        page.wait(page.find_buttons, 5, 'all the buttons again')
        # A tap left over for the menu would start a round within a few ticks.
        time.sleep(1.5)
        self.assertTrue(title_showing(page.picture()), 'a tap on the options reached the menu')
        self.assertEqual(music(), 10)

        # Over a round, which holds still until back closes the screen, and
        # goes on: back there is not the game's Escape.
        self.start_round(page)
        page.tap(gear)
        page.wait(lambda: pictures_over(1) == 0, 5, 'the round held under the options')
        page.tap(page.buttons['back'])
        page.wait(lambda: pictures_over(0.5) > 3, 5, 'the round going on')
        time.sleep(1)
        self.assertFalse(title_showing(page.picture()), 'back on the options left the round')
        self.assertNoConsoleErrors(page)


def bench_browser(*flags):
    """A browser with a fresh profile: nothing kept from an earlier visit."""
    shutil.rmtree(os.path.join(ARGS.work, 'profile'), ignore_errors=True)
    return browser(ARGS.work, '--autoplay-policy=no-user-gesture-required', *flags)


def bench_wait(driver, script, timeout=120):
    deadline = time.monotonic() + timeout
    while True:
        value = driver.execute_script(script)
        if value is not None and value is not False:
            return value
        if time.monotonic() > deadline:
            raise RuntimeError('timed out: ' + script)
        time.sleep(0.005)


def bench_first_visit(site, throttled=False):
    """A first visit and its start: the seconds from the page's load to the
    start panel, from the start key to the first picture and to the first
    that is not black (the title), and the bytes the server sent."""
    driver = bench_browser()
    try:
        if throttled:
            # A 10 Mbit/s link with 40 ms each way.
            driver.execute_cdp_cmd('Network.enable', {})
            driver.execute_cdp_cmd('Network.emulateNetworkConditions', {
                'offline': False, 'latency': 40,
                'downloadThroughput': 10e6 / 8, 'uploadThroughput': 10e6 / 8})
        Quiet.served.clear()
        driver.get(site.url)
        shown = bench_wait(driver, 'return window.seahaulStartShown')
        ActionChains(driver).key_down('x').key_up('x').perform()
        bench_wait(driver, 'return window.seahaulPictureLit.indexOf(true) >= 0', 60)
        time.sleep(1)
        tap, pictures, lit = driver.execute_script(
            'return [seahaulTap, seahaulPictures, seahaulPictureLit]')
        title = pictures[lit.index(True)]
        sent = sum(size for _, size in Quiet.served)
        return shown / 1000, (pictures[0] - tap) / 1000, (title - tap) / 1000, sent
    finally:
        driver.quit()


def bench_walking(site, width, height, phone=False, *flags):
    """Ticks per second while the fisher walks to and fro for 20 s, the gaps
    between pictures, and the page's main thread busy per second (scripts,
    and all its tasks with drawing)."""
    driver = bench_browser(*flags)
    try:
        driver.execute_cdp_cmd('Emulation.setDeviceMetricsOverride', {
            'width': width, 'height': height, 'deviceScaleFactor': 3 if phone else 1,
            'mobile': phone})
        driver.get(site.url)
        bench_wait(driver, 'return window.seahaulStartShown')
        ActionChains(driver).key_down('x').key_up('x').perform()
        bench_wait(driver, 'return window.seahaulPictureLit.indexOf(true) >= 0', 60)
        # A picture the same as the one before is not presented again, so
        # pictures count ticks only while every tick changes the picture:
        # a round with the fisher walking to and fro, 5 pixels a tick.
        time.sleep(2)
        ActionChains(driver).key_down('z').pause(0.1).key_up('z').perform()
        time.sleep(5)  # past the READY wave
        # From x = 400: right 2 s (to 700), then 4 s each way between 100
        # and 700, never reaching an end of the pier.
        ActionChains(driver).key_down(Keys.ARROW_RIGHT).perform()
        time.sleep(1)
        driver.execute_cdp_cmd('Performance.enable', {})
        before = {m['name']: m['value'] for m in
                  driver.execute_cdp_cmd('Performance.getMetrics', {})['metrics']}
        stamps = driver.execute_script('return window.seahaulPictures.length')
        held = Keys.ARROW_RIGHT
        for seconds in (1, 4, 4, 4, 4, 4):
            time.sleep(seconds)
            other = Keys.ARROW_LEFT if held == Keys.ARROW_RIGHT else Keys.ARROW_RIGHT
            # The next key goes down before the last comes up: no tick
            # without a walking key.
            ActionChains(driver).key_down(other).key_up(held).perform()
            held = other
        after = {m['name']: m['value'] for m in
                 driver.execute_cdp_cmd('Performance.getMetrics', {})['metrics']}
        times = driver.execute_script('return window.seahaulPictures')[stamps:]
        ActionChains(driver).key_up(held).perform()
        wall = after['Timestamp'] - before['Timestamp']
        times = [t for t in times if t - times[0] <= 20000.0]
        span = (times[-1] - times[0]) / 1000.0
        gaps = np.diff(np.array(times))
        busy = {k: (after[k] - before[k]) / wall for k in ('ScriptDuration', 'TaskDuration')}
        return (len(times) - 1) / span, gaps, busy
    finally:
        driver.quit()


def bench_touch_walking(site, size):
    """Ticks per second while fingers walk the fisher to and fro for 20 s on a
    phone, its touch controls showing (the canvas then has the screen's shape,
    at about the picture's pixels)."""
    shutil.rmtree(os.path.join(ARGS.work, 'profile'), ignore_errors=True)
    page = Phone(unittest.TestCase(), size)
    try:
        page.open(site.url)
        page.start_by_touch()
        page.tap(page.on_picture(400, 390))  # Start
        time.sleep(5)  # past the READY wave
        side = {'right': 'left', 'left': 'right'}
        held = 'right'
        page.touch('touchStart', (1, page.buttons[held]))
        time.sleep(1)
        stamps = page.pictures()
        finger = 1
        for seconds in (1, 4, 4, 4, 4, 4):
            time.sleep(seconds)
            # The other finger lands before the first lifts: no tick without
            # a walking button. (A touchEnd names the fingers that lift.)
            other = 3 - finger
            page.touch('touchStart', (finger, page.buttons[held]),
                       (other, page.buttons[side[held]]))
            page.touch('touchEnd', (finger, page.buttons[held]))
            finger, held = other, side[held]
        times = page.driver.execute_script('return window.seahaulPictures')[stamps:]
        page.touch('touchEnd')
        canvas = page.driver.execute_script(
            'const c = document.getElementById("canvas"); return [c.width, c.height];')
        times = [t for t in times if t - times[0] <= 20000.0]
        gaps = np.diff(np.array(times))
        return (len(times) - 1) / ((times[-1] - times[0]) / 1000.0), gaps, canvas
    finally:
        page.close()


def bench():
    """Prints the numbers BENCHMARKS.md keeps."""
    os.makedirs(ARGS.work, exist_ok=True)
    site = Site(ARGS.zip, ARGS.work)
    try:
        with zipfile.ZipFile(ARGS.zip) as z:
            sizes = {i.filename: i.file_size for i in z.infolist()}
        print('zip: %.2f MB; %s' % (os.path.getsize(ARGS.zip) / 1e6, ', '.join(
            '%s %.3f MB' % (name, sizes[name] / 1e6)
            for name in ('seahaul.data', 'seahaul.wasm', 'seahaul.js', 'index.html')
            if name in sizes)))
        print('uptime: %s' % open('/proc/loadavg').read().strip())
        for run in range(3):
            shown, first, title, sent = bench_first_visit(site)
            print('first visit %d: %.2f MB sent; page load to start panel %.2f s; '
                  'start key to first picture %.3f s, to the title %.3f s'
                  % (run + 1, sent / 1e6, shown, first, title))
        for run in range(2):
            shown, _, _, _ = bench_first_visit(site, throttled=True)
            print('10 Mbit/s, 40 ms: page load to start panel %.2f s' % shown)
        for name, width, height, phone, flags in (
                ('800 x 600', 800, 600, False, ()),
                ('phone sideways 844 x 390 (3 pixels a point)', 844, 390, True, ()),
                ('800 x 600, no WebGL', 800, 600, False, ('--disable-3d-apis',)),
                ('phone sideways, no WebGL', 844, 390, True, ('--disable-3d-apis',))):
            rate, gaps, busy = bench_walking(site, width, height, phone, *flags)
            print('%s: %.2f ticks per second over 20 s of walking; gaps median %.1f ms, '
                  'longest %.1f ms, %d over 50 ms; main thread busy %.0f %% (scripts %.0f %%)'
                  % (name, rate, np.median(gaps), gaps.max(), int((gaps > 50).sum()),
                     100 * busy['TaskDuration'], 100 * busy['ScriptDuration']))
        for name, size in (('phone sideways by touch', SIDEWAYS),
                           ('phone upright by touch', UPRIGHT)):
            rate, gaps, canvas = bench_touch_walking(site, size)
            print('%s (canvas %d x %d): %.2f ticks per second over 20 s of walking; '
                  'gaps median %.1f ms, longest %.1f ms, %d over 50 ms'
                  % (name, canvas[0], canvas[1], rate, np.median(gaps), gaps.max(),
                     int((gaps > 50).sum())))
        print('uptime: %s' % open('/proc/loadavg').read().strip())
    finally:
        site.close()
    bench_kept()


def bench_kept():
    """What the service worker costs and gives: its install after a first
    visit, and reloads served by it, with it bypassed, and with no network."""
    site = Site(ARGS.zip, ARGS.work)
    shutil.rmtree(os.path.join(ARGS.work, 'profile'), ignore_errors=True)
    driver = browser(ARGS.work)

    def load_to_start_prompt():
        loaded = time.monotonic()
        driver.get(site.url)
        while not driver.execute_script('return !document.getElementById("start").hidden'):
            time.sleep(0.01)
        return time.monotonic() - loaded

    def downloaded(answered):
        return sum(os.path.getsize(os.path.join(site.root, path or 'index.html'))
                   for path, code in answered if code == 200)

    try:
        load_to_start_prompt()
        first = len(site.answered)
        while not driver.execute_async_script('''
                const done = arguments[arguments.length - 1];
                navigator.serviceWorker.getRegistration().then(
                    r => done(!!(r && r.active && r.active.state === 'activated')));'''):
            time.sleep(0.1)
        install = site.answered[first:]
        print('service worker install after the first visit: %d requests (%d answered '
              '"not modified"), %.2f MB downloaded'
              % (len(install), sum(code == 304 for _, code in install),
                 downloaded(install) / 1e6))
        driver.execute_cdp_cmd('Network.enable', {})
        for what, setup in (
                ('served by the service worker', {}),
                ('with the service worker bypassed (HTTP cache)',
                 {'Network.setBypassServiceWorker': {'bypass': True}}),
                ('served by the service worker, no network',
                 {'Network.setBypassServiceWorker': {'bypass': False},
                  'Network.emulateNetworkConditions': {
                      'offline': True, 'latency': 0, 'downloadThroughput': -1,
                      'uploadThroughput': -1}})):
            for command, parameters in setup.items():
                driver.execute_cdp_cmd(command, parameters)
            times = [load_to_start_prompt() for _ in range(7)]
            print('reload to start prompt, %s: median of 7 %.2f s (%.2f to %.2f)'
                  % (what, np.median(times), min(times), max(times)))
    finally:
        driver.quit()
        site.close()


class Share(WebTest):
    """A round shared as a link and as a recording, watched in another
    browser; damaged links; the sea of the day."""

    def game(self, page, what):
        # >>> 0: the seed is unsigned, and WebAssembly hands it over signed.
        return page.driver.execute_script('return Module._seahaul_%s() >>> 0' % what)

    def watcher(self, name):
        """A browser with a profile of its own, nothing stored in it."""
        work = os.path.join(ARGS.work, name)
        shutil.rmtree(work, ignore_errors=True)
        os.makedirs(work)
        page = Page(self, work=work)
        self.pages.append(page)
        return page

    def result_picture(self, page):
        """The result screen, once the game shows it, above the share bar
        and below the banner."""
        page.wait(lambda: self.game(page, 'on_result_screen') == 1, 400, 'the result screen',
                  interval=0.5)
        time.sleep(1)
        return screenshot(page.driver)[60:500]

    def test_share_a_round_and_watch_it(self):
        page = self.page()
        downloads = os.path.join(ARGS.work, 'downloads')
        shutil.rmtree(downloads, ignore_errors=True)
        os.makedirs(downloads)
        page.driver.execute_cdp_cmd('Page.setDownloadBehavior',
                                    {'behavior': 'allow', 'downloadPath': downloads})
        page.open(self.site.url)
        page.start()
        page.press('z')
        page.wait_for(ready_showing, 20, 'READY')
        page.wait_for(lambda s: not ready_showing(s), 30, 'the round after READY')
        page.press('p', 'p', 'p', 'w')
        ActionChains(page.driver).key_down(Keys.LEFT).pause(0.6).key_up(Keys.LEFT).perform()
        page.press('q', 'w', 'w')
        result = self.result_picture(page)
        score = self.game(page, 'score')
        self.assertTrue(page.visible('share-bar'), 'no share bar on the result screen')
        # The link closes the round at the next tick, so a watcher sees the
        # result screen as long as the player did: long enough here for the
        # watcher below to find it and take its picture on a busy machine.
        time.sleep(3)

        page.driver.find_element(By.ID, 'share').click()
        link = page.wait(lambda: page.driver.find_element(By.ID, 'share-link')
                         .get_attribute('value') or None, 30, 'the share link')
        text = page.driver.find_element(By.ID, 'share-text').text
        self.assertRegex(text, r'^seahaul — %s — best haul \d+ fish' % format(score, ','))
        self.assertTrue(link.startswith(self.site.url + '#watch='), link)
        self.assertLessEqual(len(link), 2000)
        page.driver.find_element(By.ID, 'download').click()
        recording = page.wait(lambda: [f for f in os.listdir(downloads)
                                       if f.endswith('.replay')] or None,
                              30, 'the downloaded recording')[0]
        recording = os.path.join(downloads, recording)

        # The downloaded recording gives the same score in the simulator.
        sim_work = xd.scratch_dir(os.path.join(ARGS.work, 'sim'), ARGS.repo)
        run = subprocess.run([ARGS.sim, '--ticks', '200000', '--trace', 'trace.jsonl', recording],
                             cwd=sim_work, capture_output=True, text=True, timeout=300)
        self.assertEqual(run.returncode, 0, run.stderr)
        with open(os.path.join(sim_work, 'trace.jsonl')) as f:
            last = json.loads(f.readlines()[-1])
        self.assertEqual((last['scene'], last['score']), (2, score))

        # Watched in a fresh profile: the same result screen and score, and
        # nothing stored.
        watch = self.watcher('watcher')
        watch.open(link)
        watch.wait(lambda: watch.visible('start'), 60, 'the start panel')
        self.assertEqual(watch.driver.find_element(By.ID, 'play').text, 'Watch the shared round')
        watch.driver.find_element(By.ID, 'play').click()
        watch.wait(lambda: watch.visible('banner'), 30, 'the banner')
        watch.press('q', 'w', Keys.RIGHT)  # the game's keys do nothing here
        watched = self.result_picture(watch)
        self.assertLessEqual(int(xd.differs(watched, result).sum()), 100,
                             'the watched result screen differs')
        ended = watch.wait(lambda: watch.visible('watched') and
                           watch.driver.find_element(By.ID, 'watched-text').text, 60,
                           'the end of the watching')
        self.assertEqual(ended, 'Watching a shared round — score %s' % format(score, ','))
        self.assertTrue(watch.visible('play-sea') and watch.visible('watched-play'))
        stored = watch.driver.execute_script(
            'return FS.readdir("/saved").filter(n => n !== "." && n !== "..")'
            '.concat(FS.analyzePath("HiScore.dat").exists ? ["HiScore.dat"] : [])')
        self.assertEqual(stored, [])
        databases = watch.driver.execute_async_script(
            'const done = arguments[0];'
            'const open = indexedDB.open("/saved");'
            'open.onsuccess = () => { const db = open.result;'
            '  if (!db.objectStoreNames.contains("FILE_DATA")) { done([]); return; }'
            '  const all = db.transaction("FILE_DATA").objectStore("FILE_DATA").getAllKeys();'
            '  all.onsuccess = () => done(all.result.map(String)); };'
            'open.onerror = () => done(["cannot open"]);')
        self.assertEqual([k for k in databases if 'HiScore' in k], [])

        # "Play this sea yourself": a normal game of the same seed.
        seed = int(re.search(r'^seed (\d+)$', open(recording).read(), re.M).group(1))
        watch.driver.find_element(By.ID, 'play-sea').click()
        watch.wait(lambda: watch.visible('start'), 60, 'the start panel again')
        watch.start()
        self.assertEqual(self.game(watch, 'seed'), seed)
        self.assertNoConsoleErrors(watch)

    def test_damaged_links_say_so_with_a_play_button(self):
        junk = base64.urlsafe_b64encode(b'this is not a recording at all').decode().rstrip('=')
        good = 'Y2R-cOkKZ8fNaYwsjEBw4YKODgA'  # seed 20261216, the Highscore entry
        # Deflated data with bytes after its end: the browser's own message
        # ends in a full stop.
        trailing = base64.urlsafe_b64encode(base64.urlsafe_b64decode(good + '=') + b'junk')
        cases = {'truncated': good[:-5], 'wrong base64': good[:6] + '*' + good[7:],
                 'base64 of junk': junk, 'absurd length': 'A' * 70000,
                 'trailing junk': trailing.decode().rstrip('='),
                 # Right down, up and down at tick 150: the page once played
                 # it as up, the desktop as down; both refuse it now.
                 'a key changed thrice in a tick': 'Y2RlZ2NknMLIwPCLUUfnLBCcYAQA'}
        page = self.page()
        for name, fragment in cases.items():
            with self.subTest(name):
                page.open('about:blank')
                page.open(self.site.url + '#watch=' + fragment)
                page.wait(lambda: page.visible('damaged'), 60, 'the damaged link message')
                self.assertTrue(page.visible('damaged-play'))
                said = page.driver.find_element(By.ID, 'damaged-text').text
                self.assertIn('does not hold a round', said)
                self.assertNotIn('..', said)
        page.driver.find_element(By.ID, 'damaged-play').click()
        page.wait(lambda: page.visible('start'), 60, 'the start panel after Play')
        self.assertEqual(page.driver.execute_script('return location.hash'), '')

    def test_watch_a_recording_file(self):
        """A .replay file picked on the start panel, as seahaul --record
        writes one: the Highscore entry of a sea of the day, then its end."""
        path = os.path.join(ARGS.work, 'picked.replay')
        with open(path, 'w') as f:
            f.write('seed 20261216\nbest 1234500\n1 down Down\n2 up Down\n3 down Z\n4 up Z\n'
                    '40 close\n')
        page = self.page()
        page.open(self.site.url)
        page.wait(lambda: page.visible('watch-pick'), 60, 'Watch a recording')
        driver = page.driver
        root = driver.execute_cdp_cmd('DOM.getDocument', {})['root']['nodeId']
        node = driver.execute_cdp_cmd('DOM.querySelector',
                                      {'nodeId': root, 'selector': '#watch-file'})['nodeId']
        driver.execute_cdp_cmd('DOM.setFileInputFiles', {'nodeId': node, 'files': [path]})
        page.wait(lambda: driver.find_element(By.ID, 'play').text == 'Watch the recording', 30,
                  'the start panel ready to watch')
        driver.find_element(By.ID, 'play').click()
        page.wait(lambda: page.visible('banner'), 30, 'the banner')
        ended = page.wait(lambda: page.visible('watched') and
                          driver.find_element(By.ID, 'watched-text').text, 60,
                          'the end of the watching')
        self.assertEqual(ended, 'Watching a shared round — score 0')
        self.assertEqual(self.game(page, 'seed'), 20261216)
        self.assertNoConsoleErrors(page)

    def test_todays_sea(self):
        page = self.page()
        page.open(self.site.url)
        page.wait(lambda: page.visible('today'), 60, "Today's sea")
        page.driver.find_element(By.ID, 'today').click()
        page.wait_for(title_showing, 30, 'title screen')
        today = time.strftime('%Y%m%d', time.gmtime())
        self.assertEqual(str(self.game(page, 'seed')), today)
        self.assertNoConsoleErrors(page)


class Settings(WebTest):
    """The player's settings on the page: settings.ini in the game's folder,
    kept in IndexedDB; the page's words in the browser's language and the
    game's in the file's, or the browser's while the file names none; the
    gear that opens the game's options."""

    def settings_text(self, page):
        """The running page's settings.ini, or None."""
        return page.driver.execute_script(
            'try { return new TextDecoder().decode(FS.readFile("settings.ini")); }'
            'catch (e) { return null; }')

    def music(self, page):
        found = re.search(r'^\s*music\s*=\s*(\d+)', self.settings_text(page) or '', re.M)
        return None if found is None else int(found.group(1))

    def test_volume_survives_reload_and_the_gear_opens_the_options(self):
        page = self.page()
        page.open(self.site.url)
        page.start()
        driver = page.driver
        self.assertIsNone(self.settings_text(page), 'a settings file before any change')

        # The player's volume key: down by 10, saved at once.
        page.press('-')
        page.wait(lambda: self.music(page) == 90, 5, 'music at 90 in settings.ini')

        # A key made up by a script, with the keyCode this SDL reads,
        # reaches the game as a real one does: here the volume's.
        driver.execute_script(
            'for (const type of ["keydown", "keyup"]) {'
            '  const e = new KeyboardEvent(type, {key: "-", code: "Minus", bubbles: true});'
            '  Object.defineProperty(e, "keyCode", {value: 189});'
            '  Object.defineProperty(e, "which", {value: 189});'
            '  document.getElementById("canvas").dispatchEvent(e); }')
        page.wait(lambda: self.music(page) == 80, 5, 'music at 80 from a made-up key')

        # The gear shows with the full-screen button when the mouse moves,
        # and asks the game to open its options, making up no key, and
        # leaving the keyboard with the game.
        driver.execute_script(
            'window.seahaulKeys = [];'
            'for (const kind of ["keydown", "keyup"])'
            '  addEventListener(kind, e => seahaulKeys.push([e.type, e.key, e.keyCode]));')
        ActionChains(driver).move_by_offset(5, 5).perform()
        gear = driver.find_element(By.ID, 'options')
        shown_before = screenshot(driver)
        page.wait(lambda: float(gear.value_of_css_property('opacity')) > 0.5, 3, 'the gear')
        gear.click()
        self.assertEqual(driver.execute_script('return seahaulKeys'), [])
        self.assertNotEqual(driver.execute_script('return document.activeElement.id'),
                            'options', 'the gear took the keyboard')
        # The options screen shows, and stays, over the title. (The title is
        # a still picture; that a round is held under the options is
        # TouchInput's and platformOptionsScreen's to show.)
        def held_over(before):
            first = screenshot(driver)
            time.sleep(1)
            second = screenshot(driver)
            return (xd.differs(first, second).sum() == 0 and
                    xd.differs(first, before).sum() > 5000)
        page.wait(lambda: held_over(shown_before), 10, 'the options screen over a held game')
        page.press('\ue00c')  # Escape closes it
        page.wait_for(title_showing, 5, 'the title again')

        # A reload reads it back from the browser's storage before the game
        # starts.
        page.open(self.site.url)
        page.wait(lambda: page.visible('start'), 60, 'start prompt')
        self.assertEqual(self.music(page), 80)
        page.start()
        self.assertEqual(self.music(page), 80)
        self.assertNoConsoleErrors(page)

    def test_settings_that_cannot_be_saved_are_said(self):
        """A settings file the game cannot write is said on the page, as a
        best score the browser cannot keep is, and only that."""
        page = self.page()
        page.open(self.site.url)
        page.start()
        driver = page.driver
        # The game's folder read-only under the running game (its lock is
        # taken): the next save of the settings fails.
        driver.execute_script('FS.chmod(FS.cwd(), 0o555)')
        page.press('-')
        page.wait(lambda: driver.execute_script('return !!Module.fileNotSaved'), 5,
                  'the failed save told to the page')
        # Exit, from the menu: the page of the ended game says it.
        page.press('\ue015', '\ue015', 'z')
        page.wait(lambda: page.visible('ended'), 10, 'the page of the ended game')
        note = driver.find_element(By.CSS_SELECTOR, '#ended .settings-note')
        self.assertTrue(note.is_displayed(), 'the page does not say the settings are not kept')
        self.assertRegex(note.text, r'^Your settings could not be saved \(.+[^.]\): '
                                    r'they hold until the page is closed\.$')
        self.assertFalse(driver.find_element(By.CSS_SELECTOR, '#ended .storage-note')
                         .is_displayed(), 'a best score said to be lost')
        # The game said it in the console too; nothing else went wrong.
        console = page.take_console()
        self.assertTrue(any('cannot save the settings' in e.get('message', '') for e in console))
        self.assertEqual([e for e in console if e.get('level') == 'SEVERE'
                          and 'cannot save the settings' not in e.get('message', '')], [])

    def test_languages_of_page_and_result_lines(self):
        # The browser's language; a settings file put in before the start;
        # the page's Play button and the game's lines that follow.
        cases = [('en-US', None, 'Play', 'en'),
                 ('ja-JP', None, 'プレイ', 'ja'),
                 ('fr-FR', None, 'Play', 'en'),
                 ('ja', '[game]\nlanguage = en\n', 'プレイ', 'en')]
        gameover = xd.composite(ARGS.repo, 'gameover.png')
        lines = {}
        for browser_language, file, play, game in cases:
            with self.subTest(browser=browser_language, file=file):
                page = self.page()
                driver = page.driver
                agent = driver.execute_script('return navigator.userAgent')
                driver.execute_cdp_cmd('Emulation.setUserAgentOverride', {
                    'userAgent': agent, 'acceptLanguage': browser_language})
                page.open(self.site.url)
                self.assertEqual(driver.execute_script('return navigator.language'),
                                 browser_language)
                page.wait(lambda: page.visible('start'), 60, 'start prompt')
                self.assertEqual(driver.find_element(By.ID, 'play').text, play)
                self.assertEqual(driver.execute_script('return document.documentElement.lang'),
                                 'ja' if play == 'プレイ' else 'en')
                if file is not None:
                    driver.execute_script('FS.writeFile("settings.ini", arguments[0])', file)
                page.start()
                # Highscore, from the title: the result screen's best line.
                page.press('\ue015', 'z')
                shown = page.wait_for(lambda s: xd.matching_share(s, gameover) > 0.9, 10,
                                      'the Highscore screen')
                time.sleep(0.5)
                line = xd.box(screenshot(driver), *BEST_LINE)
                self.assertGreater(xd.differs(line, xd.box(gameover, *BEST_LINE)).sum(), 100,
                                   'no best line drawn')
                lines.setdefault(game, []).append(line)
                self.assertNoConsoleErrors(page)
                self.pages.remove(page)
                page.close()
        for game, drawn in lines.items():
            for other in drawn[1:]:
                self.assertLess(xd.differs(drawn[0], other).sum(), 20,
                                'two %s lines differ' % game)
        self.assertGreater(xd.differs(lines['en'][0], lines['ja'][0]).sum(), 100,
                           'the English line is drawn as the Japanese one')


def options(parser):
    parser.add_argument('--zip', required=True, type=harness.path)
    parser.add_argument('--sim', type=harness.path,
                        help='the Linux seahaul-sim, for the Share group')
    parser.add_argument('--bench', action='store_true',
                        help='measure instead of testing (BENCHMARKS.md)')


def start(args, evidence):
    global ARGS, EVIDENCE
    ARGS, EVIDENCE = args, evidence
    if args.bench:
        bench()
        sys.exit(0)


if __name__ == '__main__':
    harness.main([Play, NoWebGL, Missing, Offline, TouchPlay, TouchInput, Share, Settings],
                 options,
                 start)
