#!/usr/bin/python3
"""seahaul's web release played in headless Chromium: the zip is unpacked and
served from a local port, Selenium presses real keys, and screenshots of the
page are judged as the desktop end-to-end tests judge the window's.

    /usr/bin/python3 tests/web/web_game_test.py --zip ZIP --repo REPO --work SCRATCH [GROUP]
    /usr/bin/python3 tests/web/web_game_test.py --zip ZIP --repo REPO --work SCRATCH --bench

GROUP is one of the TestCase classes below (Play, NoWebGL, Missing). --bench measures
instead of testing: what a first visit transfers, the times from page load to
the start panel (also on a throttled link) and from the start key to the
first picture and the title, and ticks per second over 20 s of walking, with
and without WebGL, at 800 x 600 and on a phone-sized screen.
"""

import argparse
import base64
import functools
import http.server
import io
import os
import shutil
import sys
import threading
import time
import unittest
import zipfile

import subprocess

HERE = os.path.dirname(os.path.abspath(__file__))

# A fresh machine (CI) has no browser yet: Debian's, through the same apt
# helper as everything else.
subprocess.run(['bash', '-c', 'source "$0" && install_missing chromium chromium-driver '
                'python3-selenium python3-pil python3-numpy',
                os.path.join(HERE, '..', '..', 'scripts', 'apt.sh')], check=True)

import numpy as np  # noqa: E402
from PIL import Image  # noqa: E402
from selenium import webdriver  # noqa: E402
from selenium.webdriver.chrome.service import Service  # noqa: E402
from selenium.webdriver.common.action_chains import ActionChains  # noqa: E402
from selenium.webdriver.common.by import By  # noqa: E402
from selenium.webdriver.common.keys import Keys  # noqa: E402
sys.path.insert(0, os.path.join(HERE, '..', 'e2e'))
sys.path.insert(0, os.path.join(HERE, '..', 'release'))
import screen_check  # noqa: E402
import xdriver as xd  # noqa: E402
from evidence import Evidence  # noqa: E402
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
// Whether each picture has anything but black in it (the first is black).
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


class Quiet(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      '.wasm': 'application/wasm', '.js': 'text/javascript',
                      '.data': 'application/octet-stream'}

    # What was sent, (path, bytes), for the bench's count of a first visit.
    served = []

    def log_message(self, *args):
        pass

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

    def __init__(self, test, *flags):
        self.test = test
        self.driver = browser(ARGS.work, *flags)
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

    def wait(self, check, timeout, what, interval=0.05):
        deadline = time.monotonic() + timeout
        while True:
            value = check()
            if value is not None and value is not False:
                return value
            if time.monotonic() > deadline:
                shot = os.path.join(EVIDENCE.folder_for(self.test), 'failed-wait.png')
                self.driver.save_screenshot(shot)
                self.test.fail('no %s within %s s (last screenshot: %s)' % (what, timeout, shot))
            time.sleep(interval)

    def wait_for(self, judge, timeout, what):
        def check():
            shot = screenshot(self.driver)
            return shot if judge(shot) else None
        return self.wait(check, timeout, what)

    def press(self, *keys, hold=0.15):
        for key in keys:
            ActionChains(self.driver).key_down(key).pause(hold).key_up(key).perform()
            time.sleep(0.2)

    def start(self):
        """From a fresh load: the data, the start prompt, a click, the title."""
        self.wait(lambda: self.visible('start'), 60, 'start prompt')
        ActionChains(self.driver).move_to_element(
            self.driver.find_element(By.ID, 'start')).click().perform()
        return self.wait_for(title_showing, 30, 'title screen')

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
        for _ in range(30):
            fisher = centre(sea_region(screenshot(driver), FISHER_BAND))[0]
            if 280 <= fisher <= 320:
                break
            page.press('\ue012' if fisher > 320 else '\ue014', hold=0.08)  # left / right
        self.assertTrue(280 <= fisher <= 320, 'the fisher is at %d, not near 300' % fisher)
        # The net's top edge, in every picture from the throw on: it goes
        # down for about a second, then back up and out of the sea. (Before
        # the net shows, the box holds only the egg, far below where the net
        # comes in; the egg stays below the net until it is caught.) Whether
        # it was over the egg shows in the best score at the end.
        page.watch_box(round(fisher) - 80, round(fisher) + 80)
        page.press('p', 'q')

        def net_back_up():
            tops = page.watched_tops()
            thrown = next((i for i, t in enumerate(tops) if t is not None and t < 100), None)
            tops = [] if thrown is None else tops[thrown:]
            return tops if len(tops) > 40 and tops[-1] is None else None

        tops = page.wait(net_back_up, 10, 'the net back up')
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
        gameover = xd.composite(ARGS.repo, 'gameover.png')
        result = page.wait_for(lambda s: xd.matching_share(s, gameover) > 0.9, 120,
                               'the result screen')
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
        page.wait_for(ready_showing, 10, 'READY over the sea')
        page.wait_for(lambda s: not ready_showing(s) and sea_region(s, EGG_FLOOR).any(),
                      10, 'the eggs after the READY wave')
        for _ in range(30):
            fisher = centre(sea_region(screenshot(driver), FISHER_BAND))[0]
            if 280 <= fisher <= 320:
                break
            page.press('\ue012' if fisher > 320 else '\ue014', hold=0.08)  # left / right
        self.assertTrue(280 <= fisher <= 320, 'the fisher is at %d, not near 300' % fisher)
        # Every picture of the net's way down and up, as the 2D canvas gets
        # it.
        page.watch_box(round(fisher) - 80, round(fisher) + 80)
        page.press('p', 'q')

        def net_back_up():
            tops = page.watched_tops()
            thrown = next((i for i, t in enumerate(tops) if t is not None and t < 100), None)
            tops = [] if thrown is None else tops[thrown:]
            return tops if len(tops) > 40 and tops[-1] is None else None

        seen = [t for t in page.wait(net_back_up, 10, 'the net back up') if t is not None]
        deepest = seen.index(max(seen))
        self.assertGreater(seen[deepest] - seen[0], 250, 'the net does not sink: %s' % seen)
        self.assertEqual(seen[:deepest + 1], sorted(seen[:deepest + 1]),
                         'the net does not sink steadily: %s' % seen)
        if not whole_round:
            return
        gameover = xd.composite(ARGS.repo, 'gameover.png')
        page.wait_for(lambda s: xd.matching_share(s, gameover) > 0.9, 120, 'the result screen')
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
        self.assertIn('Reloading the page', self.problem_text(page))
        self.assertFalse(page.visible('canvas'))

    def problem_text(self, page):
        return page.wait(lambda: page.visible('problem') and
                         page.driver.find_element(By.ID, 'problem-text').text, 10,
                         'the message')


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
        print('uptime: %s' % open('/proc/loadavg').read().strip())
    finally:
        site.close()


def main():
    global ARGS, EVIDENCE
    parser = argparse.ArgumentParser()
    parser.add_argument('--zip', required=True)
    parser.add_argument('--repo', required=True)
    parser.add_argument('--work', required=True)
    parser.add_argument('--bench', action='store_true')
    parser.add_argument('--evidence', help='where a failing test leaves its screenshots and '
                        'console logs (default: WORK/evidence)')
    ARGS, rest = parser.parse_known_args()
    ARGS.work = os.path.abspath(ARGS.work)
    if ARGS.bench:
        bench()
        return
    EVIDENCE = Evidence(ARGS.evidence or os.path.join(ARGS.work, 'evidence'))
    result = unittest.main(argv=[sys.argv[0]] + rest, verbosity=2, exit=False).result
    EVIDENCE.report(result)
    sys.exit(0 if result.wasSuccessful() else 1)


if __name__ == '__main__':
    main()
