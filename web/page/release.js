// The release: the service worker (sw.js) keeps every file of the release,
// so that the page loads and plays with no network once seen. A page it
// served may be of an older release than the server's: while the game's
// files load, the browser fetches the worker again, and the start prompt
// waits for the answer. A new worker (a new release) takes over, and the
// page loads afresh from its files. With no network the check fails at
// once and the kept release plays; a network that hangs holds the prompt
// back for a few seconds, and the new release waits for the next visit. A
// game already running is never switched.
import { page } from './state.js';
import { say } from './words.js';
import { problem } from './panels.js';

const workers = navigator.serviceWorker;
const fromKeptRelease = !!(workers && workers.controller);
let releaseChecked = fromKeptRelease ? [] : null; // what waits for the check
let checking = say('Looking for a new version…', '新しい版を確認中…');

// `then` once the check for a new release is done (at once without one).
export function whenReleaseChecked(then) {
  if (releaseChecked) {
    releaseChecked.push(then);
    document.getElementById('loading-text').textContent = checking;
  } else {
    then();
  }
}

// As whenReleaseChecked, but saying nothing meanwhile.
export function afterReleaseChecked(then) {
  if (releaseChecked) releaseChecked.push(then); else then();
}

function checkedRelease() {
  const waiting = releaseChecked;
  releaseChecked = null;
  if (waiting) waiting.forEach(function (then) { then(); });
}

// After a load from the server: the worker keeps what was loaded. Keeping
// it means hashing and storing every file, work that would hold back the
// game's start by half a second on a slow machine: it waits until the
// game has started and shown its title, or until the start prompt has
// been read for a while.
const KEEP_AFTER_START_MS = 3000;
const KEEP_AFTER_PROMPT_MS = 8000;
let releaseKept = false;

function keepRelease() {
  if (releaseKept) return;
  releaseKept = true;
  if (workers && !fromKeptRelease)
    workers.register('sw.js').catch(function (error) {
      console.warn('seahaul: no offline play: ' + error);
    });
}

export function keepReleaseSoon() {
  setTimeout(keepRelease, KEEP_AFTER_START_MS);
}

// From the start prompt's showing.
export function keepReleaseUnlessStarted() {
  setTimeout(function () {
    if (!page.started) keepRelease();
  }, KEEP_AFTER_PROMPT_MS);
}

function latestRelease() {
  let patience = setTimeout(checkedRelease, 5000);
  workers.addEventListener('controllerchange', function () {
    if (releaseChecked) location.reload();
  });
  workers.register('sw.js').then(function (registration) {
    return registration.update().then(function () { return registration; });
  }).then(function (registration) {
    const next = registration.installing || registration.waiting;
    if (!next) {
      checkedRelease();
      return;
    }
    checking = 'Updating to the new version…';
    document.getElementById('loading-text').textContent = checking;
    // Its files may take a while to come on a slow line.
    clearTimeout(patience);
    patience = setTimeout(checkedRelease, 30000);
    function settle() {
      if (next.state === 'installed' && releaseChecked) {
        // What the old release still loads may not fit what it has
        // loaded: no message about it, the page loads again at once.
        page.switchingRelease = true;
        next.postMessage('take over');
      }
      else if (next.state === 'redundant') checkedRelease();
    }
    next.addEventListener('statechange', settle);
    settle();
  }).catch(checkedRelease);
}

// A page the worker served asks whether a newer release is out.
export function checkForNewRelease() {
  if (fromKeptRelease) latestRelease();
}

// The game's own script, once the page is ready for it (runtime.js).
export function loadGame() {
  const script = document.createElement('script');
  script.src = 'seahaul.js';
  script.async = true;
  script.onerror = function () {
    problem('The game\'s files could not be loaded. Please check the connection and reload the page.');
  };
  document.body.appendChild(script);
}
