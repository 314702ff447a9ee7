#!/usr/bin/python3
"""The board of the day on the page, in headless Chromium: rounds of today's
sea played by keys on a phone-sized page and put on a real seahaul-board
(SQLite) that serves the release; the board's panel and Watch; a round kept
while the network is cut and sent once when it is back; names the board
refuses; a board that answers badly; and a release with no board.

    /usr/bin/python3 tests/web/board_page_test.py --zip ZIP --board SEAHAUL_BOARD \\
        --repo REPO --work SCRATCH [GROUP]
    /usr/bin/python3 tests/web/board_page_test.py ... --bench

GROUP is one of OnTheBoard, BadAnswers, NoBoard (or GROUP.test_method); the
common options are tests/support/harness.py's, the page's helpers
web_game_test.py's. --bench measures instead (BENCHMARKS.md, "The board on
the page"): the board's share of the first visit, and the time from a tap on
"Today's board" to its list on a slow line.
"""

import http.client
import json
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import threading
import time
import unittest
import zipfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import web_game_test as web  # noqa: E402  (also finds tests/support)
import harness  # noqa: E402

from selenium.webdriver.common.action_chains import ActionChains  # noqa: E402
from selenium.webdriver.common.by import By  # noqa: E402
from selenium.webdriver.common.keys import Keys  # noqa: E402

ARGS = None

# Upright and sideways, in CSS pixels.
UPRIGHT = (390, 844)
SIDEWAYS = (844, 390)

# The page waits this long for the board in these tests, not its own 15 s:
# a request the board leaves hanging is given up on quickly.
PATIENCE_MS = 1500


def today():
    return time.strftime('%Y-%m-%d', time.gmtime())


def free_port():
    with socket.socket() as s:
        s.bind(('127.0.0.1', 0))
        return s.getsockname()[1]


def release(work, address):
    """The zip unpacked into a fresh folder, its board.json naming `address`
    (scripts/web-board.sh)."""
    root = os.path.join(work, 'site')
    shutil.rmtree(root, ignore_errors=True)
    with zipfile.ZipFile(ARGS.zip) as z:
        z.extractall(root)
    subprocess.run([os.path.join(ARGS.repo, 'scripts', 'web-board.sh'), root, address],
                   check=True)
    return root


class RealBoard:
    """seahaul-board serving the release and a SQLite board, today being
    the browser's UTC day."""

    def __init__(self, work, site):
        self.port = free_port()
        self.url = 'http://127.0.0.1:%d/' % self.port
        db = os.path.join(work, 'board.sqlite')
        for stale in (db, db + '-wal', db + '-shm'):
            if os.path.exists(stale):
                os.remove(stale)
        self.log = open(os.path.join(work, 'board.log'), 'w+')
        self.process = subprocess.Popen(
            [ARGS.board, 'serve', '--db', db, '--port', str(self.port), '--site', site,
             '--data', ARGS.repo, '--submits-per-minute', '1000',
             '--reads-per-minute', '100000'],
            stdout=self.log, stderr=self.log, env=dict(os.environ, SEAHAUL_DATE=today()))
        deadline = time.monotonic() + 60
        while 'serving on' not in open(self.log.name).read():
            if self.process.poll() is not None or time.monotonic() > deadline:
                raise AssertionError('seahaul-board did not start:\n' + open(self.log.name).read())
            time.sleep(0.05)

    def get(self, path):
        connection = http.client.HTTPConnection('127.0.0.1', self.port, timeout=30)
        try:
            connection.request('GET', path)
            response = connection.getresponse()
            return response.status, json.loads(response.read())
        finally:
            connection.close()

    def post(self, body):
        connection = http.client.HTTPConnection('127.0.0.1', self.port, timeout=30)
        try:
            connection.request('POST', '/api/rounds', json.dumps(body),
                               {'Content-Type': 'application/json'})
            response = connection.getresponse()
            return response.status, json.loads(response.read())
        finally:
            connection.close()

    def close(self):
        if self.process.poll() is None:
            self.process.terminate()
            self.process.wait(timeout=30)
        self.log.close()


class Misbehaving(web.Quiet):
    """The release as a static server gives it, with a board under /api/
    that answers every round as the server's `answer` says: 500, 429, a
    body that is no JSON, or nothing for 30 s."""

    def do_GET(self):
        if self.path.startswith('/api/board'):
            self.reply(200, json.dumps({'day': today(), 'of': 0, 'entries': []}).encode())
        else:
            super().do_GET()

    def do_POST(self):
        self.rfile.read(int(self.headers.get('Content-Length') or 0))
        self.server.posts += 1
        answer = self.server.answer
        if answer == 'hang':
            self.server.release.wait(30)
            return
        if answer == 500:
            self.reply(500, b'{"error": "the board failed to answer"}')
        elif answer == 429:
            self.reply(429, b'{"error": "too many requests; try again in 40 s"}',
                       {'Retry-After': '40'})
        else:
            self.reply(201, b'{"id": 1, "rank": 1, "of')

    def reply(self, status, body, headers=None):
        self.send_response(status)
        self.send_header('Content-Type', 'application/json')
        self.send_header('Content-Length', str(len(body)))
        for name, value in (headers or {}).items():
            self.send_header(name, value)
        self.end_headers()
        self.wfile.write(body)


class MisbehavingSite(web.Site):
    def __init__(self, root):
        handler = lambda *a, **k: Misbehaving(*a, directory=root, **k)  # noqa: E731
        import http.server
        self.root = root
        self.server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), handler)
        self.server.requested = self.requested = []
        self.server.answered = self.answered = []
        self.server.policy = self.policy = web.content_security_policy()
        self.server.answer = 500
        self.server.posts = 0
        self.server.release = threading.Event()
        self.url = 'http://127.0.0.1:%d/' % self.server.server_address[1]
        threading.Thread(target=self.server.serve_forever, daemon=True).start()

    def close(self):
        self.server.release.set()
        super().close()


class BoardTest(web.WebTest):
    """A test's pages and servers; its site comes from each group."""

    def setUp(self):
        os.makedirs(ARGS.work, exist_ok=True)
        shutil.rmtree(os.path.join(ARGS.work, 'profile'), ignore_errors=True)
        self.pages = []
        self.site = self.make_site()

    def phone(self, size=UPRIGHT):
        page = self.page()
        page.driver.execute_cdp_cmd('Emulation.setDeviceMetricsOverride', {
            'width': size[0], 'height': size[1], 'deviceScaleFactor': 2, 'mobile': True})
        page.driver.execute_cdp_cmd('Page.addScriptToEvaluateOnNewDocument', {
            'source': 'window.seahaulBoardPatienceMs = %d;' % PATIENCE_MS})
        page.driver.execute_cdp_cmd('Network.enable', {})
        return page

    @staticmethod
    def game(page, what):
        return page.driver.execute_script('return Module._seahaul_%s() >>> 0' % what)

    @staticmethod
    def text(page, element_id):
        return page.driver.execute_script(
            'return document.getElementById(arguments[0]).textContent', element_id)

    def play_todays_round(self, page, after_start=None):
        """Today's sea from the start panel: a round played by keys (walking,
        food and the net, never a debug key) to its result screen."""
        page.wait(lambda: page.visible('today'), 60, "Today's sea")
        page.driver.find_element(By.ID, 'today').click()
        page.wait(lambda: str(self.game(page, 'seed')) == today().replace('-', ''), 30,
                  "today's seed")
        # Z on the title until the round has begun.
        for _ in range(60):
            if self.game(page, 'board_round'):
                break
            page.press('z')
            time.sleep(0.5)
        self.assertEqual(self.game(page, 'board_round'), 1, 'no round started')
        if after_start:
            after_start()
        time.sleep(4)  # READY
        page.press('w', 'w')
        ActionChains(page.driver).key_down(Keys.LEFT).pause(0.6).key_up(Keys.LEFT).perform()
        page.press('q', 'w')
        ActionChains(page.driver).key_down(Keys.RIGHT).pause(0.4).key_up(Keys.RIGHT).perform()
        page.press('q')
        page.wait(lambda: self.game(page, 'on_result_screen') == 1, 400, 'the result screen',
                  interval=0.5, while_playing=True)
        page.wait(lambda: page.visible('board-put'), 10, "the board's button")
        return self.game(page, 'score'), self.game(page, 'biggest_haul')

    def send(self, page, name):
        """The board's button, the name, Send: what the bar says then."""
        driver = page.driver
        if page.visible('board-put'):
            driver.find_element(By.ID, 'board-put').click()
        page.wait(lambda: page.visible('board-name'), 10, 'the name field')
        field = driver.find_element(By.ID, 'board-name')
        driver.execute_script('arguments[0].value = arguments[1]', field, name)
        driver.find_element(By.ID, 'board-send').click()
        return page.wait(lambda: (lambda t: t if t and t != 'Sending…' else None)(
            page.visible('board-said') and self.text(page, 'board-said')), 30, 'an answer')

    def outbox(self, page):
        return page.driver.execute_async_script('''
            const done = arguments[0];
            const open = indexedDB.open('seahaul-board', 1);
            open.onsuccess = () => {
              const all = open.result.transaction('outbox').objectStore('outbox').getAll();
              all.onsuccess = () => { done(all.result.length); open.result.close(); };
            };
            open.onerror = () => done(-1);''')


class OnTheBoard(BoardTest):
    """A real seahaul-board serving the release from the same origin."""

    def make_site(self):
        self.board = RealBoard(ARGS.work, release(ARGS.work, '/'))
        return self.board

    def test_a_round_goes_on_the_board_and_is_watched(self):
        page = self.phone()
        page.open(self.board.url)
        score, haul = self.play_todays_round(page)

        # The page refuses a name where the board does, in its words, and
        # sends the one it takes; the name is shown as text, never markup.
        names = ['ab\u202ecd', 'seventeen letters', '<script>alert(1)']
        for name in names[:-1]:
            status, answer = self.board.post({'link': 'x', 'name': name, 'score': 0})
            self.assertEqual(status, 422)
            self.assertTrue(answer['error'].startswith('the name'), answer)
            self.assertEqual(self.send(page, name),
                             'Please choose another name: %s.' % answer['error'])
        said = self.send(page, names[-1])
        self.assertRegex(said, r'^#1 of 1 today Watch it$')
        watch = page.driver.find_element(By.ID, 'board-watch').get_attribute('href')
        self.assertTrue(watch.startswith(self.board.url + '#watch='), watch)
        status, listed = self.board.get('/api/board?day=' + today())
        self.assertEqual([(e['name'], e['score'], e['biggestHaul']) for e in listed['entries']],
                         [(names[-1], score, haul)])
        self.assertIn('name = <script>alert(1)', page.driver.execute_script(
            'return FS.readFile("settings.ini", {encoding: "utf8"})'))

        # Next visit: the name is still kept, and the board lists the round.
        page.open(self.board.url)
        page.wait(lambda: page.visible('start') and page.visible('board-open'), 60,
                  "the start panel with the board's button")
        self.assertIn('name = <script>alert(1)', page.driver.execute_script(
            'return FS.readFile("settings.ini", {encoding: "utf8"})'))
        page.driver.find_element(By.ID, 'board-open').click()
        rows = page.wait(lambda: self.rows(page), 10, "the board's list")
        self.assertEqual(len(rows), 1)
        self.assertEqual(rows[0].find_element(By.CLASS_NAME, 'name').text, names[-1])
        self.assertIn('mine', rows[0].get_attribute('class'))
        self.assertEqual(page.driver.execute_script(
            'return document.querySelectorAll("#board script, #board-list *:not(li):not(span)'
            ':not(button)").length'), 0)
        self.assert_made_for_a_thumb(page)
        page.driver.find_element(By.ID, 'board-other-day').click()
        page.wait(lambda: self.text(page, 'board-status') ==
                  'No rounds on this board yet.', 10, "yesterday's empty board")
        page.driver.find_element(By.ID, 'board-other-day').click()
        rows = page.wait(lambda: self.rows(page), 10, "today's list again")

        # Watch: the round, played in the page, to the same result.
        rows[0].find_element(By.TAG_NAME, 'button').click()
        page.wait(lambda: page.visible('banner'), 30, 'the banner')
        title = 'Watching #1 — %s' % names[-1]
        self.assertTrue(self.text(page, 'banner').startswith(title + ' — score'))
        page.wait(lambda: self.game(page, 'on_result_screen') == 1, 400,
                  'the watched result screen', interval=0.5, while_playing=True)
        self.assertEqual((self.game(page, 'score'), self.game(page, 'biggest_haul')),
                         (score, haul))
        ended = page.wait(lambda: page.visible('watched') and self.text(page, 'watched-text'),
                          60, 'the end of the watching')
        self.assertEqual(ended, '%s — score %s' % (title, format(score, ',')))
        self.assertNoConsoleErrors(page)

    def test_a_shared_round_is_on_the_board_first(self):
        # A link holds the whole round, and the board keeps a play under the
        # name it first came with: with a name kept, Share puts the round on
        # the board before it makes the link.
        page = self.phone()
        page.open(self.board.url)
        score, _ = self.play_todays_round(page, after_start=lambda: page.driver.execute_script(
            '''const bytes = new TextEncoder().encode('うみ\\0');
               const at = Module._malloc(bytes.length);
               Module.HEAPU8.set(bytes, at);
               Module._seahaul_keep_board_name(at);
               Module._free(at);'''))
        page.driver.find_element(By.ID, 'share').click()
        link = page.wait(lambda: page.visible('share-link') and page.driver.find_element(
            By.ID, 'share-link').get_attribute('value'), 30, 'the share link')
        status, listed = self.board.get('/api/board?day=' + today())
        self.assertEqual([(e['name'], e['score']) for e in listed['entries']], [('うみ', score)])
        page.wait(lambda: self.text(page, 'board-said').startswith('#1 of 1 today'), 10,
                  'the rank on the bar')
        # Whoever posts the shared link later gets the player's entry.
        status, answer = self.board.post({'link': link.split('#watch=')[1], 'name': 'other',
                                          'score': score})
        self.assertEqual((status, answer['name'], answer['stored']), (200, 'うみ', False))
        self.assertNoConsoleErrors(page)

    @staticmethod
    def rows(page):
        return page.driver.find_elements(By.CSS_SELECTOR, '#board-list li') or None

    def assert_made_for_a_thumb(self, page):
        """Upright and sideways: nothing wider than the screen, buttons a
        thumb can hit, Back on the screen."""
        for size in (UPRIGHT, SIDEWAYS):
            page.driver.execute_cdp_cmd('Emulation.setDeviceMetricsOverride', {
                'width': size[0], 'height': size[1], 'deviceScaleFactor': 2, 'mobile': True})
            time.sleep(0.3)
            fit = page.driver.execute_script('''
                const panel = document.getElementById('board');
                const back = document.getElementById('board-close').getBoundingClientRect();
                return {wide: Math.max(panel.scrollWidth, document.documentElement.scrollWidth),
                        least: Math.min(...Array.from(panel.querySelectorAll('button'),
                                                      b => b.getBoundingClientRect().height)),
                        back: back.bottom <= innerHeight && back.right <= innerWidth};''')
            with self.subTest(size=size):
                self.assertLessEqual(fit['wide'], size[0])
                self.assertGreaterEqual(fit['least'], 44)
                self.assertTrue(fit['back'])
        page.driver.execute_cdp_cmd('Emulation.setDeviceMetricsOverride', {
            'width': UPRIGHT[0], 'height': UPRIGHT[1], 'deviceScaleFactor': 2, 'mobile': True})

    def test_a_round_finished_offline_is_sent_once_when_back(self):
        page = self.phone()
        page.open(self.board.url)
        offline = {'offline': True, 'latency': 0, 'downloadThroughput': -1,
                   'uploadThroughput': -1}
        self.play_todays_round(page, after_start=lambda: page.driver.execute_cdp_cmd(
            'Network.emulateNetworkConditions', offline))
        said = self.send(page, 'うみ')
        self.assertEqual(said, 'No connection to the board: the round is kept and sent when '
                               'the board answers. Waiting to send 1 round to the board.')
        self.assertEqual(self.outbox(page), 1)
        self.assertTrue(page.visible('download'))

        # The next visit, still offline (the service worker has the page):
        # the round waits, and the game starts.
        page.open(self.board.url)
        page.wait(lambda: page.visible('start'), 60, 'the start panel offline')
        self.assertEqual(page.wait(lambda: page.visible('board-waiting') and
                                   self.text(page, 'board-waiting'), 30, 'the waiting round'),
                         'Waiting to send 1 round to the board')
        page.driver.find_element(By.ID, 'board-open').click()
        page.wait(lambda: 'cannot be fetched' in self.text(page, 'board-status'), 10,
                  'the board cannot be fetched')
        page.driver.find_element(By.ID, 'board-close').click()

        # The network back: sent, by the page that sees it come back or by
        # the next visit, and on the board once.
        page.driver.execute_cdp_cmd('Network.emulateNetworkConditions', dict(offline, offline=False))
        page.open(self.board.url)
        page.wait(lambda: page.visible('board-open') and self.outbox(page) == 0, 30,
                  'the kept round sent')
        page.wait(lambda: 'Waiting' not in self.text(page, 'board-waiting'), 10,
                  'the waiting line gone')
        page.open(self.board.url)
        page.wait(lambda: page.visible('board-open'), 60, "the board's button")
        time.sleep(2)
        status, listed = self.board.get('/api/board?day=' + today())
        self.assertEqual(listed['of'], 1)
        self.assertEqual([e['name'] for e in listed['entries']], ['うみ'])


class BadAnswers(BoardTest):
    """A board that fails, refuses for a while, answers nonsense or hangs:
    each said plainly, and the round stays kept."""

    def make_site(self):
        return MisbehavingSite(release(ARGS.work, '/'))

    def test_each_bad_answer_is_said_and_the_round_kept(self):
        downloads = os.path.join(ARGS.work, 'downloads')
        shutil.rmtree(downloads, ignore_errors=True)
        os.makedirs(downloads)
        page = self.phone()
        page.driver.execute_cdp_cmd('Page.setDownloadBehavior',
                                    {'behavior': 'allow', 'downloadPath': downloads})
        page.open(self.site.url)
        self.play_todays_round(page)
        cases = [
            (500, 'The board could not take it just now (the board failed to answer)'),
            (429, 'The board is busy (too many requests; try again in 40 s)'),
            ('broken', "The board's answer could not be read"),
            ('hang', 'The board did not answer in time'),
        ]
        kept = (': the round is kept and sent when the board answers. '
                'Waiting to send 1 round to the board.')
        for number, (answer, says) in enumerate(cases):
            with self.subTest(answer=answer):
                self.site.server.answer = answer
                posts = self.site.server.posts
                started = time.monotonic()
                if number > 0:
                    self.assertEqual(page.driver.find_element(By.ID, 'board-put').text,
                                     'Try again')
                    page.driver.find_element(By.ID, 'board-put').click()
                    said = page.wait(lambda: (lambda t: t if t != 'Sending…' else None)(
                        self.text(page, 'board-said')), 30, 'an answer')
                else:
                    said = self.send(page, 'うみ')
                self.assertEqual(said, says + kept)
                self.assertEqual(self.site.server.posts, posts + 1)
                self.assertEqual(self.outbox(page), 1)
                self.assertLess(time.monotonic() - started, 20)
        page.driver.find_element(By.ID, 'download').click()
        page.wait(lambda: [f for f in os.listdir(downloads) if f.endswith('.replay')] or None,
                  30, 'the downloaded recording')


class NoBoard(BoardTest):
    """The release as it is zipped, for a static host: board.json names no
    board."""

    def make_site(self):
        return web.Site(ARGS.zip, ARGS.work)

    def test_no_board_buttons_and_the_game_plays(self):
        page = self.phone()
        page.open(self.site.url)
        page.wait(lambda: page.visible('start'), 60, 'start prompt')
        time.sleep(1)
        self.assertFalse(page.visible('board-open'))
        page.driver.find_element(By.ID, 'play').click()
        page.wait(lambda: page.visible('canvas') and self.game(page, 'score') == 0, 30,
                  'the game')
        # From the title, the Highscore screen: the share bar, no board.
        time.sleep(3)
        page.press(Keys.DOWN, 'z')
        page.wait(lambda: page.visible('share-bar'), 30, 'the share bar')
        self.assertFalse(page.visible('board-put'))
        self.assertEqual([p for p in self.site.requested if 'api/' in p], [])
        self.assertNoConsoleErrors(page)


def bench():
    """The board's share of the first visit, and the time to the board's
    list on a 10 Mbit/s line with 40 ms each way."""
    work = ARGS.work
    site = release(work, '/')
    own = ['page/board.js', 'board.json']
    sizes = {}
    for name in own:
        path = os.path.join(site, name)
        sizes[name] = (os.path.getsize(path),
                       len(subprocess.run(['brotli', '-q', '11', '-c', path],
                                          capture_output=True, check=True).stdout))
    board = RealBoard(work, site)
    # A full board: 25 rounds of today's sea played through the simulator
    # (tests/board/board_rounds.py), each put on the board as the page would.
    sys.path.insert(0, os.path.join(ARGS.repo, 'tests', 'board'))
    import board_rounds
    import random
    rounds = board_rounds.Rounds(ARGS.repo, ARGS.build, os.path.join(work, 'rounds'))
    rng = random.Random(33)
    on_board = 0
    while on_board < 25:
        lines = board_rounds.random_play(rng)
        played = rounds.play(lines, today())
        if played is None:
            continue
        tick, score, _ = played
        link = rounds.link(rounds.recording(lines, today(), tick + 5))
        status, answer = board.post({'link': link, 'name': 'player %d' % on_board,
                                     'score': score})
        if status != 201:
            raise AssertionError('the board refused a bench round: %s' % answer)
        on_board += 1

    class Bench(unittest.TestCase):
        def runTest(self):
            pass
    test = Bench()
    page = web.Page(test)
    try:
        driver = page.driver
        driver.execute_cdp_cmd('Network.enable', {})
        driver.execute_cdp_cmd('Network.setCacheDisabled', {'cacheDisabled': True})
        board.log.flush()
        logged_before = os.path.getsize(board.log.name)
        driver.get(board.url)
        page.wait(lambda: page.visible('board-open'), 120, "the board's button")
        time.sleep(12)  # the service worker keeps the release meanwhile
        # What the server sent, the service worker's own requests too (the
        # licences and icons it keeps), which the page's timing never sees.
        with open(board.log.name) as log:
            log.seek(logged_before)
            sent = [line.split() for line in log if line.rstrip().endswith('B')]
        sent_bytes = sum(int(words[-1][:-1]) for words in sent)
        moved = driver.execute_script('''
            return performance.getEntriesByType('resource').concat(
                performance.getEntriesByType('navigation'))
              .reduce((sum, e) => sum + (e.transferSize || 0), 0);''')
        board_bytes = driver.execute_script('''
            return performance.getEntriesByType('resource')
              .filter(e => /board\\.js|board\\.json/.test(e.name))
              .reduce((sum, e) => sum + (e.transferSize || 0), 0);''')
        driver.execute_cdp_cmd('Network.emulateNetworkConditions', {
            'offline': False, 'latency': 40, 'downloadThroughput': 10e6 / 8,
            'uploadThroughput': 10e6 / 8})
        times = []
        for _ in range(5):
            times.append(driver.execute_async_script('''
                const done = arguments[0];
                const list = document.getElementById('board-list');
                const status = document.getElementById('board-status');
                const began = performance.now();
                const seen = new MutationObserver(() => {
                  if (list.children.length || /No rounds|cannot/.test(status.textContent)) {
                    seen.disconnect();
                    done(performance.now() - began);
                  }
                });
                seen.observe(document.getElementById('board'), {childList: true, subtree: true,
                                                                 characterData: true});
                document.getElementById('board-open').click();'''))
            driver.find_element(By.ID, 'board-close').click()
            time.sleep(0.5)
        times.sort()
        print('board files (raw, brotli bytes): %s' % sizes)
        print('first visit from seahaul-board: %.2f MB moved as the page saw it, of it the '
              'board %.1f kB; %.3f MB of bodies in %d answers as the server sent them'
              % (moved / 1e6, board_bytes / 1e3, sent_bytes / 1e6, len(sent)))
        for words in sent:
            print('  %s %s %s' % (words[-5], words[-3], words[-1]))
        print('tap on "Today\'s board" to its list, 10 Mbit/s 40 ms: median %.0f ms, '
              'slowest %.0f ms of %d' % (times[len(times) // 2], times[-1], len(times)))
    finally:
        page.close()
        board.close()


def options(parser):
    parser.add_argument('--zip', required=True, type=harness.path)
    parser.add_argument('--board', type=harness.path, help='seahaul-board')
    parser.add_argument('--build', type=harness.path,
                        help='the native build, for --bench (seahaul-sim, share-link)')
    parser.add_argument('--bench', action='store_true',
                        help='measure instead of testing (BENCHMARKS.md)')


def start(args, evidence):
    global ARGS
    ARGS = args
    args.sim = None
    web.ARGS, web.EVIDENCE = args, evidence
    if args.bench:
        bench()
        sys.exit(0)


if __name__ == '__main__':
    harness.main([OnTheBoard, BadAnswers, NoBoard], options, start)
