// The runtime's settings (Emscripten's Module): the canvas, the WebGL
// context and the sound made beforehand, the download's progress, and what
// the game tells the page: loaded, ended, stopped, or a file not kept.
import { page } from './state.js';
import { clause, say } from './words.js';
import { show, problem } from './panels.js';
import { drawing } from './browser_check.js';
import { sound } from './sound.js';
import { fullscreen, gear } from './controls.js';
import { readAddress, runEnded } from './share.js';
import { start, showStart } from './start.js';
import { whenReleaseChecked, keepReleaseUnlessStarted } from './release.js';

const canvas = document.getElementById('canvas');

// "Downloading data... (1234/5678)" while the packed data comes in.
function setStatus(text) {
  const m = /\((\d+(?:\.\d+)?)\/(\d+)\)/.exec(text || '');
  const bar = document.getElementById('progress');
  if (m) {
    bar.max = Number(m[2]);
    bar.value = Number(m[1]);
    document.getElementById('loading-text').textContent =
      say('Loading… ', '読み込み中… ') + Math.round(100 * m[1] / m[2]) + ' %';
  }
}

// The start prompt waits for the check for a new release; once it shows,
// the worker is asked to keep what was loaded.
function loaded() {
  whenReleaseChecked(function () {
    readAddress(start, showStart);
    keepReleaseUnlessStarted();
  });
}

function gameEnded(played) {
  if (!played) {
    problem('The game could not start in this browser: it was given no surface to draw on. ' +
            'Reloading the page tries again; another browser may work.');
    return;
  }
  page.playing = false;
  canvas.hidden = true;
  fullscreen.hidden = true;
  gear.hidden = true;
  if (document.fullscreenElement && document.exitFullscreen) document.exitFullscreen();
  if (runEnded()) return;
  show('ended');
  document.getElementById('again').focus();
}

// The player's settings could not be written: said on the panels as the
// best score's storage is (they hold for this page).
function fileNotSaved(name, why) {
  const reason = clause(why);
  document.querySelectorAll('.settings-note').forEach(function (note) {
    note.textContent = say('Your settings could not be saved (' + reason +
                           '): they hold until the page is closed.',
                           '設定を保存できませんでした（' + reason +
                           '）。ページを閉じるまでは使えます。');
  });
  document.body.classList.add('settings-unsaved');
}

export function setUpRuntime() {
  window.Module = {
    canvas: canvas,
    preinitializedWebGLContext: drawing || undefined,
    SDL2: sound ? {audioContext: sound} : undefined,
    setStatus: setStatus,
    onRuntimeInitialized: loaded,
    onStorageUnavailable: function () {
      document.body.classList.add('no-storage');
    },
    onFileNotSaved: fileNotSaved,
    onGameEnded: gameEnded,
    onAbort: function (what) {
      problem('The game stopped with an error: ' + clause(what) +
              '. Reloading the page starts it again.');
    }
  };
  // An error the game's script did not catch (SDL's browser side, say)
  // stops the game where it stands: better a plain message than a frozen
  // or black page.
  window.addEventListener('error', function (event) {
    if (page.started)
      problem('The game stopped with an error: ' + clause(event.message || 'unknown') +
              '. Reloading the page starts it again.');
  });
  canvas.addEventListener('webglcontextlost', function (event) {
    event.preventDefault();
    problem('The browser took the game\'s drawing surface away (WebGL context lost). ' +
            'Reloading the page starts it again.');
  });
}
