// Sharing a round (HACKING.md, "Share links and the sea of the day"). The
// game records every run to round.replay in memory, as seahaul --record
// does; on the result screen the page offers the recording so far, closed
// where it stands, as a link ("#watch=" and the text the game makes of it)
// or a .replay file. A #watch= link, which the game reads, or a picked file
// is watched as seahaul --replay watches it: the recording's keys alone,
// the best score neither read nor written.
import { clause, say } from './words.js';
import { show } from './panels.js';
import { game, gameText, seedOf, withText } from './game.js';

const canvas = document.getElementById('canvas');
const banner = document.getElementById('banner');
const bar = document.getElementById('share-bar');
const address = location.origin + location.pathname;

let mode = 'play'; // play, daily, sea, watch
let watchText = null;
// What the banner calls a round watched from the board ("Watching #3 — NAME").
let watchTitle = null;
let seaSeed = null;
let poll = null;

// A link's fragment to a recording's text, or an error: the game reads it
// as the desktop game reads a whole link, caps and refusals its own.
function readLink(fragment) {
  return Promise.resolve().then(function () {
    const text = withText(fragment, function (at) {
      return gameText(game('read_link')(at));
    });
    if (text === null) throw new Error(gameText(game('link_refusal')()));
    return text;
  });
}

function damaged(why) {
  // A browser's own message ends in a full stop of its own.
  const reason = clause(why);
  document.getElementById('damaged-text').textContent =
    say('This link does not hold a round that can be watched: ' + reason +
        '. It may have been cut short when it was copied.',
        'このリンクには見られるラウンドがありません（' + reason +
        '）。コピーのときに途中で切れたのかもしれません。');
  show('damaged');
  document.getElementById('damaged-play').focus();
}

function watching(text) {
  watchText = text;
  mode = 'watch';
  document.getElementById('play').textContent = say('Watch the shared round', '共有されたラウンドを見る');
  document.getElementById('choices').hidden = true;
}

function watchedScore() {
  return (watchTitle !== null ? watchTitle + say(' — score ', ' — スコア ')
          : say('Watching a shared round — score ', '共有されたラウンドを観戦中 — スコア ')) +
    game('score')().toLocaleString('en-US');
}

function showBar() {
  const shown = game('on_result_screen')() !== 0 && mode !== 'watch';
  if (shown !== !bar.hidden) bar.hidden = !shown;
  if (mode === 'watch') banner.textContent = watchedScore();
}

function shareText() {
  const sea = gameText(game('sea_date')());
  return 'seahaul — ' + (sea ? 'Sea of ' + sea + ' — ' : '') +
    game('score')().toLocaleString('en-US') + ' — best haul ' + game('biggest_haul')() +
    ' fish';
}

// The recording so far as a link's fragment (after "#watch="), for the
// board as for a share link.
export function makeFragment() {
  return Promise.resolve().then(function () {
    const fragment = gameText(game('share_fragment')());
    if (fragment === null) throw new Error('nothing recorded');
    return fragment;
  });
}

function makeLink() {
  return makeFragment().then(watchAddress);
}

// What must happen before a round's link is made: the board puts a round of
// today's sea on itself first (board.js), since a link holds the whole round
// and the board takes a play once, from whoever sends it first.
let beforeSharing = function () { return Promise.resolve(); };

export function shareAfter(first) {
  beforeSharing = first;
}

function keepFocus(button) {
  button.addEventListener('mousedown', function (event) { event.preventDefault(); });
}

function shareRound() {
  const text = shareText();
  beforeSharing().catch(function () {}).then(makeLink).then(function (link) {
    const field = document.getElementById('share-link');
    field.value = link;
    field.hidden = false;
    document.getElementById('share-text').textContent = text;
    if (navigator.share && navigator.maxTouchPoints > 0)
      return navigator.share({title: 'seahaul', text: text, url: link}).catch(function () {});
    if (navigator.clipboard)
      return navigator.clipboard.writeText(link).then(function () {
        document.getElementById('share-text').textContent =
          text + say(' (link copied)', '（リンクをコピーしました）');
      }, function () {});
  }).catch(function (error) {
    document.getElementById('share-text').textContent =
      say('Cannot share: ', '共有できません: ') + error.message;
  }).then(function () { canvas.focus(); });
}

function downloadRecording() {
  const text = gameText(game('share_text')());
  if (text === null) return;
  const file = new Blob([text], {type: 'text/plain'});
  const a = document.createElement('a');
  a.href = URL.createObjectURL(file);
  a.download = 'seahaul-' + new Date().toISOString().slice(0, 19).replace(/[-:]/g, '').replace('T', '-') + '.replay';
  document.body.appendChild(a);
  a.click();
  a.remove();
  setTimeout(function () { URL.revokeObjectURL(a.href); }, 1000);
  canvas.focus();
}

// The page loaded afresh at its address with `hash`: a game ends once.
function playWithout(hash) {
  history.replaceState(null, '', address + hash);
  location.reload();
}

// The picked recording file: watched once the player starts, as a link is.
function pickedFile(picker) {
  const file = picker.files[0];
  if (!file) return;
  const most = game('most_recording_bytes')();
  if (file.size > most) {
    damaged('the file is larger than ' + most / (1024 * 1024) + ' MiB');
    return;
  }
  // Started by the player's next click or key, as a link is: a browser
  // lets sound start only from one.
  file.text().then(function (text) {
    watching(text);
    document.getElementById('play').textContent = say('Watch the recording', '記録を見る');
    document.getElementById('play').focus();
  });
}

export function setUpSharing() {
  const shareButton = document.getElementById('share');
  keepFocus(shareButton);
  shareButton.addEventListener('click', shareRound);
  const downloadButton = document.getElementById('download');
  keepFocus(downloadButton);
  downloadButton.addEventListener('click', downloadRecording);
  document.getElementById('damaged-play').addEventListener('click', function () { playWithout(''); });
  document.getElementById('watched-play').addEventListener('click', function () { playWithout(''); });
  document.getElementById('play-sea').addEventListener('click', function () {
    playWithout(seaSeed !== null ? '#sea=' + seaSeed : '');
  });
}

// A round from the board, its link's fragment, made ready to watch under
// `title` as a shared round is; refused as a damaged link would be.
export function watchBoardRound(fragment, title) {
  return readLink(fragment).then(function (text) {
    watching(text);
    watchTitle = title;
  });
}

// The page's address with a round's fragment: its watch link.
export function watchAddress(fragment) {
  return address + '#watch=' + fragment;
}

// What kind of run the start begins.
export function shareMode() { return mode; }

// Before the start panel, once the game has loaded: a link is read first,
// and a damaged one says so instead of it.
export function readAddress(startGame, showStart) {
  document.getElementById('today').addEventListener('click', function (event) {
    mode = 'daily';
    startGame(event);
  });
  const picker = document.getElementById('watch-file');
  document.getElementById('watch-pick').addEventListener('click', function () { picker.click(); });
  picker.addEventListener('change', function () { pickedFile(picker); });
  const hash = location.hash;
  if (hash.indexOf('#sea=') === 0) {
    const seed = seedOf(hash.slice('#sea='.length));
    if (seed !== null) {
      mode = 'sea';
      seaSeed = seed;
    }
  }
  if (hash.indexOf('#watch=') !== 0) {
    showStart();
    return;
  }
  readLink(hash.slice('#watch='.length)).then(function (text) {
    watching(text);
    showStart();
  }, function (error) {
    damaged(error.message || String(error));
  });
}

// The game's command line for this run.
export function runArgs() {
  if (mode === 'watch') {
    (window.FS || window.Module.FS).writeFile('watch.replay', watchText);
    banner.textContent = watchedScore();
    banner.hidden = false;
    return ['--replay', 'watch.replay'];
  }
  const args = ['--record', 'round.replay', '--force'];
  if (mode === 'daily') args.push('--daily');
  if (mode === 'sea') args.push('--seed', String(seaSeed));
  return args;
}

export function runBegun() {
  poll = setInterval(showBar, 250);
}

// The game ended; true when the page shows what follows a watching.
export function runEnded() {
  clearInterval(poll);
  bar.hidden = true;
  if (mode !== 'watch') return false;
  banner.hidden = true;
  // The sea the watched round was played in, if its recording names one.
  seaSeed = game('seed_named')() ? game('seed')() >>> 0 : null;
  document.getElementById('watched-text').textContent = watchedScore();
  document.getElementById('play-sea').hidden = seaSeed === null;
  show('watched');
  return true;
}
