// The game's sound: its AudioContext made at once, let play by the player's
// start.

// Made while the files download rather than at the start tap (some browsers
// take a good part of a second over it); it waits, silent, until the tap
// lets it play. SDL takes it as Module.SDL2.audioContext (runtime.js).
export let sound = null;

export function makeSound() {
  try {
    const AudioKind = window.AudioContext || window.webkitAudioContext;
    if (AudioKind) sound = new AudioKind();
  } catch (e) {
    sound = null; // SDL tries again at the tap, and plays silently without
  }
}

// Browsers let a page's sound start only from a key or a finished click or
// tap (some not from a finger landing, some only once something has played
// in it): resumed inside that event, with a moment of silence.
export function unlockSound() {
  if (!sound) return;
  try {
    const silence = sound.createBufferSource();
    silence.buffer = sound.createBuffer(1, 1, 22050);
    silence.connect(sound.destination);
    silence.start(0);
    if (sound.state !== 'running') sound.resume();
  } catch (e) {
    console.warn('seahaul: no sound: ' + e);
  }
}
