// The page's panels over the game: loading, the start prompt, the end, a
// damaged link, the end of a watching, and a problem in plain words. One
// shows at a time, or none while the game plays.
import { page } from './state.js';

const panels = ['loading', 'start', 'ended', 'problem', 'damaged', 'watched', 'board'];

export function show(id) {
  panels.forEach(function (p) { document.getElementById(p).hidden = p !== id; });
}

// Said in plain words rather than leaving the page blank or frozen.
export function problem(text) {
  if (page.switchingRelease) return;
  page.playing = false;
  show('problem');
  document.getElementById('canvas').hidden = true;
  document.getElementById('fullscreen').hidden = true;
  document.getElementById('options').hidden = true;
  document.getElementById('problem-text').textContent = text;
}
