// The window backend's side of the web page (web/page/, web/pre.js):
// saved files go to the browser's storage, and the end of the game is
// announced so the page can say so.
//
// The page mounts IndexedDB (Emscripten's IDBFS) at /saved and copies what
// it holds into the working directory before the game starts, so the game
// reads its files as it does anywhere. Here each saved file goes back to
// /saved and out to IndexedDB at once: a tab may be closed at any moment.
// Where that fails, web/pre.js's storageUnavailable tells the page.
#include "platform/web/web_page.h"
#include "platform/api/platform.h"

#include <emscripten.h>
#include <emscripten/html5.h>

namespace platform {

void fileSaved(const char *path) {
  // One IndexedDB record a file, written in one transaction: two tabs that
  // save in turn leave the later one's file, never a mix.
  EM_ASM(
      {
        var name = UTF8ToString($0);
        try {
          FS.writeFile('/saved/' + name, FS.readFile(name));
        } catch (e) {
          console.warn('seahaul: cannot keep ' + name + ': ' + e);
          storageUnavailable(e);
          return;
        }
        FS.syncfs(
            false, function(error) {
              if (error) {
                console.warn('seahaul: cannot store ' + name + ': ' + error);
                storageUnavailable(error);
              }
            });
      },
      path);
}

void fileNotSaved(const char *path, const char *why) {
  EM_ASM({ fileNotSaved(UTF8ToString($0), UTF8ToString($1)); }, path, why);
}

namespace detail {

void tellPageGameEnded(bool played) {
  EM_ASM(
      {
        if (Module['onGameEnded'])
          Module['onGameEnded']($0 != 0);
      },
      played ? 1 : 0);
}

bool pageStartedByTouch() {
  return EM_ASM_INT({ return Module['startedByTouch'] ? 1 : 0; }) != 0;
}

bool canvasSizeOnPage(double &width, double &height) {
  return emscripten_get_element_css_size("#canvas", &width, &height) ==
             EMSCRIPTEN_RESULT_SUCCESS &&
         width >= 1 && height >= 1;
}

void waitInPage(int milliseconds) {
  emscripten_sleep(static_cast<unsigned>(milliseconds));
}

} // namespace detail

} // namespace platform
