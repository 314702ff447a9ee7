// Runs inside seahaul.js, before the game: saved files (the best score) live
// in the browser's IndexedDB through Emscripten's IDBFS, mounted at /saved.
// The game reads and writes its working directory as it does anywhere; here
// its saved files are copied in before it starts, and the window backend
// (src/platform/web_page.cpp) copies each one back out when it is saved.
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  FS.mkdir('/saved');
  FS.mount(IDBFS, {}, '/saved');
  addRunDependency('saved-files');
  FS.syncfs(true, function (error) {
    if (error) {
      // A browser that keeps no storage for the page (some private modes):
      // the game plays and forgets its best score.
      console.warn('seahaul: no saved files: ' + error);
    } else {
      FS.readdir('/saved').forEach(function (name) {
        var path = '/saved/' + name;
        if (name !== '.' && name !== '..' && FS.isFile(FS.stat(path).mode))
          FS.writeFile(name, FS.readFile(path));
      });
    }
    removeRunDependency('saved-files');
  });
});
