// Runs inside seahaul.js, before the game: saved files (the best score) live
// in the browser's IndexedDB through Emscripten's IDBFS, mounted at /saved.
// The game reads and writes its working directory as it does anywhere; here
// its saved files are copied in before it starts, and the window backend
// (src/platform/web/web_page.cpp) copies each one back out when it is saved.
//
// A browser that keeps no storage for the page (some private windows, where
// IndexedDB throws or fails to open) gets a plain folder in memory at /saved
// instead: the game plays and keeps its best score until the page closes,
// and the page is told (Module.onStorageUnavailable) so that it can say so;
// so it is when a save fails later (src/platform/web/web_page.cpp).
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  FS.mkdir('/saved');
  addRunDependency('saved-files');

  var answered = false;
  function withoutStorage(why) {
    if (answered) return;
    answered = true;
    console.warn('seahaul: no saved files: ' + why);
    FS.mount(MEMFS, {}, '/saved');
    storageUnavailable(why);
    removeRunDependency('saved-files');
  }

  // Asked first, outside IDBFS: where opening fails later rather than at
  // once, IDBFS would never call back, and the game would never start. The
  // database is the one IDBFS opens next (named after the mount point); this
  // opens it at whatever version it has, which IDBFS then upgrades as usual.
  var asked;
  try {
    asked = indexedDB.open('/saved');
  } catch (e) {
    withoutStorage(e);
    return;
  }
  // A browser that leaves the question unanswered does not hold the game up.
  var patience = setTimeout(function () {
    withoutStorage('IndexedDB did not answer');
  }, 10000);
  asked.onerror = function (event) {
    clearTimeout(patience);
    if (event && event.preventDefault) event.preventDefault();
    withoutStorage(asked.error || 'IndexedDB would not open');
  };
  asked.onsuccess = function () {
    clearTimeout(patience);
    asked.result.close();
    if (answered) return;
    answered = true;
    FS.mount(IDBFS, {}, '/saved');
    FS.syncfs(true, function (error) {
      if (error) {
        console.warn('seahaul: no saved files: ' + error);
        storageUnavailable(error);
      } else {
        FS.readdir('/saved').forEach(function (name) {
          var path = '/saved/' + name;
          if (name !== '.' && name !== '..' && FS.isFile(FS.stat(path).mode))
            FS.writeFile(name, FS.readFile(path));
        });
      }
      removeRunDependency('saved-files');
    });
  };
});

// Tells the page, once, that saved files will not outlive it.
function storageUnavailable(why) {
  if (Module['storageUnavailable']) return;
  Module['storageUnavailable'] = String(why);
  if (Module['onStorageUnavailable']) Module['onStorageUnavailable'](String(why));
}

// Tells the page, once, that a file the game wrote could not be saved (the
// game has said so in the console; the player does not read that).
function fileNotSaved(name, why) {
  if (Module['fileNotSaved']) return;
  Module['fileNotSaved'] = name + ': ' + why;
  if (Module['onFileNotSaved']) Module['onFileNotSaved'](name, why);
}
