// The page around the game (index.html holds only its markup and style):
// its parts set up in order, and the game's own script loaded last.
import { translatePage } from './words.js';
import { problem } from './panels.js';
import { missingFeature, warmUpDrawing } from './browser_check.js';
import { setUpControls } from './controls.js';
import { makeSound } from './sound.js';
import { setUpStart } from './start.js';
import { setUpSharing } from './share.js';
import { setUpRuntime } from './runtime.js';
import { setUpBoard } from './board.js';
import { afterReleaseChecked, checkForNewRelease, loadGame } from './release.js';

translatePage();
const missing = missingFeature();
if (missing) {
  problem(missing);
} else {
  setUpControls();
  setUpStart();
  makeSound();
  setUpSharing();
  setUpRuntime();
  setUpBoard();
  checkForNewRelease();
  // After the check for a new release: a busy machine's answer to it must
  // not wait behind the WebGL context's set-up.
  setTimeout(function () { afterReleaseChecked(warmUpDrawing); }, 0);
  loadGame();
}
