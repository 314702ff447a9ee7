// The page's questions to the game, through the functions it exports for
// the page (src/shell/page_exports.cpp; cmake/web.cmake lists them). What
// the game owns (its caps, the sea of a seed, its scenes, its settings) is
// asked, never copied here.
function runtime() { return window.Module; }

// The game's function seahaul_<name>.
export function game(name) { return runtime()['_seahaul_' + name]; }

// A string the game answered with, or null for a null answer.
export function gameText(at) { return at ? runtime().UTF8ToString(at) : null; }

// `bytes` (a Uint8Array) in the game's memory for the length of `use(at)`.
export function withBytes(bytes, use) {
  const at = runtime()._malloc(bytes.length || 1);
  runtime().HEAPU8.set(bytes, at);
  try {
    return use(at);
  } finally {
    runtime()._free(at);
  }
}

// A text, in UTF-8 ended by a zero byte, in the game's memory for the length
// of `use(at)`.
export function withText(text, use) {
  const encoded = new TextEncoder().encode(text);
  const bytes = new Uint8Array(encoded.length + 1);
  bytes.set(encoded);
  return withBytes(bytes, use);
}

// A text as the page holds it, UTF-16 code units (a surrogate may stand
// unpaired in a field), in the game's memory for the length of
// `use(at, count)`.
export function withUnits(text, use) {
  const units = new Uint16Array(text.length);
  for (let i = 0; i < text.length; ++i) units[i] = text.charCodeAt(i);
  return withBytes(new Uint8Array(units.buffer), function (at) {
    return use(at, units.length);
  });
}

// A seed as the game's --seed takes it, or null.
export function seedOf(text) {
  const out = runtime()._malloc(4);
  try {
    if (!withText(text, function (at) { return game('read_seed')(at, out); })) return null;
    return runtime().HEAPU32[out >> 2];
  } finally {
    runtime()._free(out);
  }
}
