// Whether this browser can run the game at all, and the game's WebGL
// context, made while the files download.
const canvas = document.getElementById('canvas');

// The game's WebGL context, made as SDL would ask for it (no alpha, a depth
// buffer): some browsers take most of a second to make one, and at the
// start tap SDL takes this one instead. Null without WebGL.
export let drawing = null;

// What is missing, said in plain words, or null when the game can run.
export function missingFeature() {
  if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function')
    return 'This browser cannot run WebAssembly, which the game is made of. ' +
           'Please try a current Firefox, Chrome, Edge or Safari, or turn WebAssembly back on.';
  const wanted = {alpha: false, depth: true, stencil: false, antialias: false};
  drawing = canvas.getContext('webgl', wanted) || canvas.getContext('experimental-webgl', wanted);
  if (drawing) return null;
  // Without WebGL (switched off, a graphics driver the browser distrusts,
  // an older phone) the game draws into a plain canvas instead.
  if (document.createElement('canvas').getContext('2d')) return null;
  return 'WebGL unavailable, and no plain canvas either: this browser cannot show ' +
         'the game\'s pictures. WebGL may be switched off, or the graphics driver may be ' +
         'blocked: please turn it on or try another browser.';
}

// The context is made in the background; its first real question waits
// until it is. Asked while the files still download, with the extensions
// SDL's renderer asks for at the start, rather than half a second into the
// start tap.
export function warmUpDrawing() {
  if (!drawing) return;
  (drawing.getSupportedExtensions() || []).forEach(function (name) {
    drawing.getExtension(name);
  });
  drawing.getParameter(drawing.MAX_TEXTURE_SIZE);
}
