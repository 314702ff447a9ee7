// What the page is doing, shared by its parts.
export const page = {
  // From the start key or click until the game ends: the keys are the game's.
  playing: false,
  // Once the player has started the game (start.js).
  started: false,
  // Set while a new release takes over (release.js).
  switchingRelease: false,
  // While the board's panel shows instead of the start panel (board.js):
  // its keys and taps are the panel's, not the start's.
  boardShown: false
};
