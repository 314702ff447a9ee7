// The board of the day's sea (HACKING.md, "The board on the page"): a round
// of today's sea put on the board from its result screen, under a name kept
// in the player's settings file; rounds that could not be sent kept in
// IndexedDB and sent when the network is back; and the board itself, on its
// own panel beside the start, where any entry can be watched.
//
// The board is the seahaul-board the release names in board.json ("/" for
// the origin that served the page); a release with {"board": null} (a
// static host) shows no board at all. Its answers go nowhere but here: the
// service worker keeps only the release's own files.
import { page } from './state.js';
import { say } from './words.js';
import { show } from './panels.js';
import { game, gameText, withText, withUnits } from './game.js';
import { makeFragment, shareAfter, watchAddress, watchBoardRound } from './share.js';
import { start } from './start.js';

const canvas = document.getElementById('canvas');
const bar = document.getElementById('share-bar');
const putButton = document.getElementById('board-put');
const form = document.getElementById('board-form');
const nameField = document.getElementById('board-name');
const said = document.getElementById('board-said');
const waitingLine = document.getElementById('board-waiting');
const panel = document.getElementById('board');
const list = document.getElementById('board-list');
const status = document.getElementById('board-status');

const LISTED = 20;

let board = null; // the board's address, ending in "/", once found
let shownDay = null; // the day the panel shows
let sendingRound = false;
let flushing = null;
// The outbox's rounds being sent now: never two requests for one round.
const inFlight = new Set();
let retryTimer = null;

// How long an answer is waited for. A test sets a shorter patience on the
// page (window.seahaulBoardPatienceMs) rather than wait out a hung server.
function patience() {
  return Number(window.seahaulBoardPatienceMs) || 15000;
}

function utcDay(time) {
  return new Date(time).toISOString().slice(0, 10);
}

function today() {
  return utcDay(Date.now());
}

function count(n) {
  return n.toLocaleString('en-US');
}

// ---------------------------------------------------------------- the name

// Why the board would refuse a name, in its words, or null: the game holds
// the board's rule (src/entry/board_name.cpp), so the page refuses a name
// before it is sent, and a queued round never waits for a name the board
// would refuse. The board checks again.
function nameRefusal(given) {
  return withUnits(given, function (at, count) {
    return gameText(game('name_refusal')(at, count));
  });
}

function keptName() {
  return gameText(game('board_name')()) || '';
}

// --------------------------------------------------------- kept in the browser

// IndexedDB "seahaul-board": "outbox", the rounds waiting to be sent, and
// "mine", the entries this browser put on a board (for its own best).
function database() {
  return new Promise(function (resolve, reject) {
    const open = indexedDB.open('seahaul-board', 1);
    open.onupgradeneeded = function () {
      open.result.createObjectStore('outbox', {keyPath: 'key', autoIncrement: true});
      open.result.createObjectStore('mine', {keyPath: 'id'});
    };
    open.onsuccess = function () { resolve(open.result); };
    open.onerror = function () { reject(open.error); };
    open.onblocked = function () { reject(new Error('the browser\'s storage is busy')); };
  });
}

function inStore(name, mode, use) {
  return database().then(function (db) {
    return new Promise(function (resolve, reject) {
      const transaction = db.transaction(name, mode);
      const request = use(transaction.objectStore(name));
      transaction.oncomplete = function () { db.close(); resolve(request && request.result); };
      transaction.onerror = transaction.onabort = function () {
        db.close();
        reject(transaction.error || new Error('the browser\'s storage failed'));
      };
    });
  });
}

function waitingRounds() {
  return inStore('outbox', 'readonly', function (s) { return s.getAll(); })
    .catch(function () { return []; });
}

function showWaiting(extra) {
  return waitingRounds().then(function (rounds) {
    const n = rounds.length;
    let text = n === 0 ? '' :
      say('Waiting to send ' + n + (n === 1 ? ' round' : ' rounds') + ' to the board',
          'ボードへの送信待ち: ' + n + ' ラウンド');
    if (extra) text = extra + (text ? ' ' + text + '.' : '');
    waitingLine.textContent = text;
    waitingLine.hidden = text === '';
    return n;
  });
}

// --------------------------------------------------------------- the board

// The board's answer: {status, body (JSON or null), retryAfter}, or a
// rejection for no answer at all (no network, or none within patience()).
function ask(path, options) {
  const controller = new AbortController();
  const timer = setTimeout(function () { controller.abort(); }, patience());
  return fetch(new URL(path, board).href, Object.assign({
    cache: 'no-store', credentials: 'omit', signal: controller.signal
  }, options)).then(function (response) {
    return response.text().then(function (text) {
      let body = null;
      try { body = JSON.parse(text); } catch (e) { body = null; }
      return {status: response.status, body: body,
              retryAfter: Number(response.headers.get('Retry-After')) || 0};
    });
  }).catch(function (error) {
    throw controller.signal.aborted ? new Error('timeout') : error;
  }).finally(function () { clearTimeout(timer); });
}

// What an answer to a round sent means: {done, text} where done says the
// round needs no sending again (on the board, or refused for good).
function judged(answer) {
  const body = answer.body;
  if ((answer.status === 201 || answer.status === 200) && body && typeof body.rank === 'number')
    return {done: true, entry: body};
  if (answer.status >= 200 && answer.status < 300)
    return {done: false, text: say('The board\'s answer could not be read',
                                   'ボードの返事が読めませんでした')};
  const reason = body && typeof body.error === 'string' ? body.error : null;
  if (answer.status === 429)
    return {done: false, text: say('The board is busy', 'ボードが混んでいます') +
            (reason ? ' (' + reason + ')' : ''), retryAfter: answer.retryAfter};
  if (answer.status >= 400 && answer.status < 500 && answer.status !== 408)
    return {done: true, refused: reason || say('the board refused it (' + answer.status + ')',
                                                'ボードが受け付けませんでした（' + answer.status + '）')};
  return {done: false, text: say('The board could not take it just now (' +
                                 (reason || 'error ' + answer.status) + ')',
                                 'ボードが今は受け付けられません（' +
                                 (reason || 'エラー ' + answer.status) + '）')};
}

function unanswered(error) {
  return error && error.message === 'timeout'
    ? say('The board did not answer in time', 'ボードが時間内に答えませんでした')
    : say('No connection to the board', 'ボードにつながりません');
}

// One kept round sent: its outcome, and the round off the outbox once the
// board has decided (the board stores a recording once, so a round sent
// again after an unread answer is not doubled).
function sendKept(round) {
  inFlight.add(round.key);
  const body = JSON.stringify({link: round.link, name: round.name, score: round.score});
  return ask('api/rounds', {method: 'POST', headers: {'Content-Type': 'application/json'},
                            body: body})
    .then(judged, function (error) { return {done: false, text: unanswered(error)}; })
    .then(function (outcome) {
      if (!outcome.done) return outcome;
      const forget = inStore('outbox', 'readwrite', function (s) { return s.delete(round.key); });
      const remember = outcome.entry
        ? inStore('mine', 'readwrite', function (s) {
          return s.put({id: outcome.entry.id, day: outcome.entry.day, score: outcome.entry.score});
        }) : Promise.resolve();
      return Promise.all([forget, remember]).catch(function () {}).then(function () {
        return outcome;
      });
    }).finally(function () { inFlight.delete(round.key); });
}

function rankText(entry) {
  return '#' + count(entry.rank) + say(' of ', ' / ') + count(entry.of) +
    (entry.day === today() ? say(' today', '（今日）') : say(' on ' + entry.day, '（' + entry.day + '）'));
}

function laterRetry(seconds) {
  clearTimeout(retryTimer);
  retryTimer = setTimeout(flush, Math.max(seconds, 30) * 1000);
}

// Every kept round, one at a time; what became of them said on the start
// panel.
function flush() {
  if (!board) return Promise.resolve();
  if (flushing) return flushing;
  flushing = waitingRounds().then(function (rounds) {
    let news = '';
    let chain = Promise.resolve(true);
    rounds.forEach(function (round) {
      chain = chain.then(function (goOn) {
        if (!goOn || inFlight.has(round.key)) return goOn;
        return sendKept(round).then(function (outcome) {
          if (outcome.entry)
            news = say('Your round of ' + outcome.entry.day + ' is on the board: ',
                       outcome.entry.day + ' のラウンドをボードに載せました: ') + rankText(outcome.entry) + '.';
          else if (outcome.refused)
            news = say('A kept round was not taken: ', '保存したラウンドは受け付けられませんでした: ') +
              outcome.refused + '.';
          else laterRetry(outcome.retryAfter || 60);
          return outcome.done;
        });
      });
    });
    return chain.then(function () { return showWaiting(news); });
  }).finally(function () { flushing = null; });
  return flushing;
}

// --------------------------------------------------- on the result screen

function boardDay(sea) {
  // Today's sea; yesterday's too in the first hour after midnight, as the
  // board takes it.
  return sea === today() || sea === utcDay(Date.now() - 3600 * 1000);
}

function sayOnBar(text) {
  said.textContent = text;
  said.hidden = text === '';
}

// The share bar has just shown: whether this round may go on the board.
function resultShown() {
  keptRound = null;
  roundSent = null;
  offered = false;
  putButton.textContent = putText();
  putButton.hidden = true;
  form.hidden = true;
  sayOnBar('');
  if (!board) return;
  const sea = gameText(game('sea_date')());
  if (!sea || !boardDay(sea) || !game('board_round')()) return;
  const refusal = gameText(game('board_refusal')());
  if (refusal) {
    sayOnBar(say('Not for the board: ', 'ボードには載せられません: ') + refusal + '.');
    return;
  }
  putButton.hidden = false;
  offered = true;
}

function askName() {
  putButton.hidden = true;
  form.hidden = false;
  nameField.value = keptName();
  sayOnBar('');
  nameField.focus();
  nameField.select();
}

// This result screen's round while it waits in the outbox after an answer
// that did not settle it: "Try again" sends it again.
let keptRound = null;
// This result screen's round once it was handed to the board (a promise of
// its delivery): it is sent once, by the form or by sharing.
let roundSent = null;
// Whether this result screen's round may go on the board.
let offered = false;
// How long a share waits for the board: a browser lets a page copy or share
// only a few seconds after the tap. The round is on its way by then, and
// stays in the outbox until the board has it.
const SHARE_WAITS_MS = 3000;

function putText() {
  return say('Put it on today\'s board', '今日のボードに載せる');
}

// A round from the outbox sent, and what became of it said on the bar.
function deliver(round) {
  sendingRound = true;
  putButton.hidden = true;
  form.hidden = true;
  sayOnBar(say('Sending…', '送信中…'));
  return sendKept(round).then(function (outcome) {
    keptRound = null;
    if (outcome.entry) {
      said.textContent = rankText(outcome.entry) + ' ';
      const watch = document.createElement('a');
      watch.id = 'board-watch';
      watch.href = watchAddress(round.link);
      watch.target = '_blank';
      watch.rel = 'noopener';
      watch.textContent = say('Watch it', '見る');
      said.appendChild(watch);
      said.hidden = false;
      return showWaiting();
    }
    if (outcome.refused) {
      sayOnBar(say('The board did not take this round: ', 'ボードはこのラウンドを受け付けませんでした: ') +
               outcome.refused + '. ' +
               say('You can still download its recording.', '記録のダウンロードはできます。'));
      return showWaiting();
    }
    if (round.key !== -1) keptRound = round;
    putButton.textContent = say('Try again', 'もう一度送る');
    putButton.hidden = false;
    laterRetry(outcome.retryAfter || 60);
    return showWaiting().then(function () {
      sayOnBar(outcome.text + say(': the round is kept and sent when the board answers. ',
                                  '。ラウンドは保存し、ボードが答えたら送ります。') +
               waitingLine.textContent + '.');
    });
  }).finally(function () {
    sendingRound = false;
    canvas.focus();
  });
}

function putClicked() {
  if (sendingRound) return;
  if (keptRound) deliver(keptRound);
  else askName();
}

function sendRound(event) {
  event.preventDefault();
  if (sendingRound) return;
  const name = nameField.value;
  const refusal = nameRefusal(name);
  if (refusal) {
    sayOnBar(say('Please choose another name: ', '別の名前にしてください: ') + refusal + '.');
    nameField.focus();
    return;
  }
  if (name !== keptName() && !withText(name, function (at) { return game('keep_board_name')(at); }))
    console.warn('seahaul: the board name could not be kept');
  putOnBoard(name);
}

// This result screen's round put on the board under `name`: kept first, so
// that whatever happens to the request, the round waits in the outbox until
// the board has decided on it.
function putOnBoard(name) {
  sendingRound = true;
  putButton.hidden = true;
  form.hidden = true;
  sayOnBar(say('Sending…', '送信中…'));
  const score = game('score')();
  const day = gameText(game('sea_date')());
  roundSent = makeFragment().then(function (fragment) {
    const round = {link: fragment, name: name, score: score, day: day, kept: Date.now()};
    return inStore('outbox', 'readwrite', function (s) { return s.add(round); })
      .then(function (key) { round.key = key; },
            function () { round.key = -1; }) // no storage (a private window): sent once as it is
      .then(function () { sendingRound = false; return deliver(round); });
  }).catch(function (error) {
    sendingRound = false;
    sayOnBar(say('Cannot send: ', '送信できません: ') + (error.message || error));
  });
  return roundSent;
}

// Before this result screen's link is shared: a round the board would take
// goes on it first, under the name kept, so that the player's own name is
// the one it keeps (HACKING.md, "Running the board", a shared link). With no
// board, no name kept or a round for no board, the link is made at once;
// the board answering or not, the link is made after.
function putBeforeSharing() {
  let sent = roundSent;
  if (!sent) {
    const name = keptName();
    if (!board || !offered || keptRound || sendingRound || !name || nameRefusal(name))
      return Promise.resolve();
    sent = putOnBoard(name);
  }
  return Promise.race([sent, new Promise(function (resolve) {
    setTimeout(resolve, SHARE_WAITS_MS);
  })]);
}

// ---------------------------------------------------------- the board panel

function row(entry, mine) {
  const item = document.createElement('li');
  if (mine) item.className = 'mine';
  const rank = document.createElement('span');
  rank.className = 'rank';
  rank.textContent = '#' + entry.rank;
  const who = document.createElement('span');
  who.className = 'name';
  // Text, never markup: a name is whatever its player typed.
  who.textContent = entry.name;
  const score = document.createElement('span');
  score.className = 'score';
  score.textContent = count(entry.score);
  const haul = document.createElement('span');
  haul.className = 'haul';
  haul.textContent = say('biggest haul ', '最大の網 ') + entry.biggestHaul;
  score.appendChild(haul);
  const watch = document.createElement('button');
  watch.type = 'button';
  watch.textContent = say('Watch', '見る');
  watch.addEventListener('click', function (event) { watchEntry(event, entry); });
  item.append(rank, who, score, watch);
  return item;
}

// This browser's best entry on `day`, if the board still has it.
function myBest(day) {
  return inStore('mine', 'readonly', function (s) { return s.getAll(); })
    .catch(function () { return []; })
    .then(function (mine) {
      const best = mine.filter(function (m) { return m.day === day; })
        .sort(function (a, b) { return b.score - a.score || a.id - b.id; })[0];
      if (!best) return {ids: [], entry: null};
      const ids = mine.map(function (m) { return m.id; });
      return ask('api/rounds/' + best.id).then(function (answer) {
        return {ids: ids, entry: answer.status === 200 && answer.body ? answer.body : null};
      }, function () { return {ids: ids, entry: null}; });
    });
}

function showDay(day) {
  shownDay = day;
  const isToday = day === today();
  document.getElementById('board-title').textContent = isToday
    ? say('Today\'s board', '今日のボード') : say('Board of ', 'ボード ') + day;
  document.getElementById('board-other-day').textContent = isToday
    ? say('Yesterday\'s board', '昨日のボード') : say('Today\'s board', '今日のボード');
  list.replaceChildren();
  status.textContent = say('Fetching the board…', 'ボードを取得中…');
  status.hidden = false;
  const listed = ask('api/board?day=' + day + '&limit=' + LISTED);
  const mine = myBest(day);
  return listed.then(function (answer) {
    if (shownDay !== day) return;
    const body = answer.body;
    if (answer.status !== 200 || !body || !Array.isArray(body.entries)) {
      status.textContent = say('The board cannot be fetched just now (' +
        (body && body.error ? body.error : 'error ' + answer.status) + ').',
        'ボードを今は取得できません（' + (body && body.error ? body.error : 'エラー ' + answer.status) + '）。');
      return;
    }
    return mine.then(function (own) {
      if (shownDay !== day) return;
      const rows = body.entries.map(function (e) { return row(e, own.ids.indexOf(e.id) >= 0); });
      if (own.entry && !body.entries.some(function (e) { return e.id === own.entry.id; })) {
        const gap = document.createElement('li');
        gap.className = 'gap';
        gap.textContent = '…';
        rows.push(gap, row(own.entry, true));
      }
      list.replaceChildren.apply(list, rows);
      status.textContent = body.entries.length === 0
        ? say('No rounds on this board yet.', 'このボードにはまだラウンドがありません。') : '';
      status.hidden = status.textContent === '';
    });
  }, function (error) {
    if (shownDay !== day) return;
    status.textContent = (error && error.message === 'timeout'
      ? say('The board did not answer in time', 'ボードが時間内に答えませんでした')
      : say('The board cannot be fetched (no connection)', 'ボードを取得できません（接続なし）')) +
      say('. The game plays as always.', '。ゲームはいつも通り遊べます。');
  });
}

function openBoard(event) {
  event.stopPropagation();
  page.boardShown = true;
  show('board');
  showDay(today());
  document.getElementById('board-close').focus();
}

function closeBoard() {
  page.boardShown = false;
  shownDay = null;
  show('start');
  document.getElementById('play').focus();
}

// "Watch": the entry's round played in the page, as a share link's is.
function watchEntry(event, entry) {
  const at = typeof entry.watch === 'string' ? entry.watch.indexOf('#watch=') : -1;
  if (at < 0) return;
  const title = say('Watching #' + entry.rank + ' — ' + entry.name,
                    '#' + entry.rank + ' ' + entry.name + ' を観戦中');
  watchBoardRound(entry.watch.slice(at + '#watch='.length), title).then(function () {
    page.boardShown = false;
    show('start');
    start(event);
  }, function (error) {
    status.textContent = say('This round cannot be watched: ', 'このラウンドは見られません: ') +
      (error.message || error);
    status.hidden = false;
  });
}

// ------------------------------------------------------------------ set-up

// The board the release names, or none.
function findBoard() {
  return fetch('board.json', {cache: 'no-cache'}).then(function (response) {
    return response.ok ? response.json() : null;
  }).then(function (named) {
    if (!named || typeof named.board !== 'string' || named.board === '') return;
    board = new URL(named.board, location.href).href.replace(/\/?$/, '/');
    document.body.classList.add('has-board');
    if (!bar.hidden) resultShown();
    return showWaiting().then(flush);
  }).catch(function (error) {
    console.warn('seahaul: no board: ' + error);
  });
}

export function setUpBoard() {
  shareAfter(putBeforeSharing);
  putButton.addEventListener('mousedown', function (event) { event.preventDefault(); });
  putButton.addEventListener('click', putClicked);
  form.addEventListener('submit', sendRound);
  // The game's keys stay the game's, but not while a name is typed.
  nameField.addEventListener('keydown', function (event) { event.stopPropagation(); });
  document.getElementById('board-open').addEventListener('click', openBoard);
  document.getElementById('board-close').addEventListener('click', closeBoard);
  document.getElementById('board-other-day').addEventListener('click', function () {
    showDay(shownDay === today() ? utcDay(Date.now() - 86400 * 1000) : today());
  });
  panel.addEventListener('keydown', function (event) {
    if (event.key === 'Escape') closeBoard();
  });
  // The share bar shows on a result screen and hides when it is left.
  new MutationObserver(function () {
    if (!bar.hidden) resultShown();
  }).observe(bar, {attributes: true, attributeFilter: ['hidden']});
  window.addEventListener('online', function () { flush(); });
  // After the game's own files have been asked for.
  setTimeout(findBoard, 0);
}
