// The start: the player's first click or key on the start panel begins the
// game, with the sound let in and the run's command line.
import { page } from './state.js';
import { pageLanguage } from './words.js';
import { show } from './panels.js';
import { fullscreen, gear, rest, wake } from './controls.js';
import { unlockSound } from './sound.js';
import { game, gameText } from './game.js';
import { runArgs, runBegun, shareMode } from './share.js';
import { keepReleaseSoon } from './release.js';

const canvas = document.getElementById('canvas');

// What the last pointer to go down was: a click says so itself only in
// some browsers.
let lastPointer = 'mouse';

// The game's text follows the player's settings file once it names a
// language (the options screen writes it there); until then, the
// browser's. --lang would win over the file for the run, so it is given
// only where the file names none the game knows: the game says.
function languageArgs() {
  return gameText(game('settings_language')()) ? [] : ['--lang', pageLanguage];
}

export function start(event) {
  // Reloading, closing the tab and the browser's other shortcuts stay the
  // browser's; the start panel's other choices are not a start.
  if (page.started || page.boardShown || event.ctrlKey || event.altKey || event.metaKey ||
      /^F\d+$/.test(event.key || '') ||
      (event.type === 'click' && shareMode() === 'play' && event.target.closest &&
       event.target.closest('#choices'))) return;
  page.started = true;
  page.playing = true;
  event.preventDefault();
  window.removeEventListener('keydown', start, true);
  document.getElementById('start').removeEventListener('click', start);
  const byTouch = event.type === 'click' && (event.pointerType || lastPointer) === 'touch';
  // The game shows its touch controls from the first picture.
  window.Module.startedByTouch = byTouch;
  show(null);
  canvas.hidden = false;
  fullscreen.hidden = false;
  gear.hidden = false;
  if (byTouch) rest(); else wake();
  canvas.focus();
  // Asked on the player's own click or key: a browser may ask them whether
  // the page may keep its storage (the best score) for good.
  if (!window.Module.storageUnavailable && navigator.storage && navigator.storage.persist)
    navigator.storage.persist().catch(function () {});
  unlockSound();
  window.Module.callMain(runArgs().concat(languageArgs()));
  runBegun();
  keepReleaseSoon();
}

// The start panel shows, and waits for the player.
export function showStart() {
  show('start');
  window.addEventListener('keydown', start, true);
  // A click, not the press: it comes once the finger or the button is
  // up again, which every browser counts as leave to play sound.
  document.getElementById('start').addEventListener('click', start);
}

export function setUpStart() {
  window.addEventListener('pointerdown', function (event) {
    lastPointer = event.pointerType;
  }, true);
  document.getElementById('again').addEventListener('click', function () {
    location.reload();
  });
}
