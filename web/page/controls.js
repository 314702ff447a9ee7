// The page's own controls around the game: the keys kept from the browser,
// the full-screen button and the gear over the game's corner, resting
// while the keys are used.
import { page } from './state.js';
import { game } from './game.js';

const canvas = document.getElementById('canvas');
export const fullscreen = document.getElementById('fullscreen');
export const gear = document.getElementById('options');

// Arrow keys, space and the page keys belong to the game, never to
// scrolling; the game reads them from the window's key events.
const gameKeys = ['ArrowUp', 'ArrowDown', 'ArrowLeft', 'ArrowRight', ' ',
                  'Spacebar', 'PageUp', 'PageDown', 'Home', 'End', 'Tab', 'F1'];

let resting = null;

// Shown while the mouse moves, gone once keys are pressed or the mouse rests.
export function wake() {
  fullscreen.classList.remove('resting');
  gear.classList.remove('resting');
  clearTimeout(resting);
  resting = setTimeout(rest, 2500);
}

export function rest() {
  clearTimeout(resting);
  fullscreen.classList.add('resting');
  gear.classList.add('resting');
}

export function setUpControls() {
  window.addEventListener('keydown', function (event) {
    // A field the page shows over the game (the board's name) types as
    // fields do.
    if (page.playing && gameKeys.indexOf(event.key) >= 0 &&
        !(event.target instanceof HTMLInputElement)) event.preventDefault();
  }, true);
  // The fingers and the right button are the game's: no menu over it.
  canvas.addEventListener('contextmenu', function (event) { event.preventDefault(); });

  // Clicking a button must not take the keyboard away from the game.
  fullscreen.addEventListener('mousedown', function (event) { event.preventDefault(); });
  fullscreen.addEventListener('click', function () {
    const whole = document.documentElement;
    const request = whole.requestFullscreen || whole.webkitRequestFullscreen;
    if (request) request.call(whole);
    canvas.focus();
  });
  // The gear does what the game's own gear does: opens its options, or
  // closes them.
  gear.addEventListener('mousedown', function (event) { event.preventDefault(); });
  gear.addEventListener('click', function () {
    canvas.focus();
    game('press_gear')();
  });

  // A finger moving is playing, not looking for the buttons.
  window.addEventListener('pointermove', function (event) {
    if (event.pointerType === 'mouse') wake();
  });
  window.addEventListener('keydown', rest);
}
