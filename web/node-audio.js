// Runs inside seahaul-sim.js under node, before the simulator. The simulator
// opens a sound device only to learn how SDL_mixer decodes the game's sounds
// (their lengths); SDL built for WebAssembly has no threads, so its silent
// "dummy" device cannot run, and its Web Audio device needs a browser. These
// stand-ins for the few browser objects that device touches never make a
// sound: nothing pulls the mix.
if (typeof AudioContext === 'undefined') {
  globalThis.AudioContext = class {
    constructor() {
      // The rate the simulator asks for, which a desktop device grants.
      this.sampleRate = 44100;
      this.currentTime = 0;
      this.state = 'running';
      this.destination = {};
    }
    createScriptProcessor() {
      return { connect() {}, disconnect() {} };
    }
    createBuffer() {
      return { getChannelData() { return new Float32Array(0); } };
    }
    resume() { return Promise.resolve(); }
    suspend() { return Promise.resolve(); }
    close() { return Promise.resolve(); }
  };
}
if (typeof navigator === 'undefined') globalThis.navigator = {};
if (typeof document === 'undefined') {
  globalThis.document = {
    getElementById() { return null; },
    addEventListener() {},
    removeEventListener() {},
  };
}
