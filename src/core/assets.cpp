/*
 * Ties the picture and sound handles of the shared assets record to names and files through three
 * constant tables. Loading, forgetting, looking up and visiting all loop over those tables, so a
 * new row needs no further code here. The rows point into the record instead of copying handles,
 * so a lookup sees whatever the last load or reset wrote. readyFont and white have no row; they
 * are only reset here.
 */
#include "core/assets.h"

#include <cstdio>
#include <cstring>

Assets assets;

namespace {

// One picture file cut into tiles, whose handles fill the array at `tiles`. The loops below index
// by `count`, so it must not exceed that array's length: playerTiles holds 12, cut as 6 across by
// 2 rows.
struct Sheet {
  const char *name;
  const char *file;
  Handle *tiles;
  int count, across, rows, width, height;
};

struct Single {
  const char *name;
  const char *file;
  Handle *handle;
};

// Load order matters to nobody but is kept stable so handles are reproducible.
const Sheet kSheets[] = {
    {"eggTiles", "Image/egg2.png", assets.eggTiles, 4, 4, 1, 32, 32},
    {"youngFishTiles", "Image/loligyo2.png", assets.youngFishTiles, 4, 4, 1, 64,
     64},
    {"tunaTiles", "Image/maguro2.png", assets.tunaTiles, 4, 4, 1, 96, 96},
    {"sharkTiles", "Image/same_senpai2.png", assets.sharkTiles, 4, 4, 1, 192,
     96},
    {"netTiles", "Image/ami.png", assets.netTiles, 2, 2, 1, 128, 128},
    {"playerTiles", "Image/player2.png", assets.playerTiles, 12, 6, 2, 96, 96},
};

const Single kPictures[] = {
    {"backImage", "Image/back.png", &assets.backImage},
    {"foodImage", "Image/food.png", &assets.foodImage},
    {"titleImage", "Image/title.png", &assets.titleImage},
    {"startImage", "Image/start.png", &assets.startImage},
    {"highscoreImage", "Image/highscore.png", &assets.highscoreImage},
    {"exitImage", "Image/exit.png", &assets.exitImage},
    {"cursorImage", "Image/cursor.png", &assets.cursorImage},
    {"gameoverImage", "Image/gameover.png", &assets.gameoverImage},
};

const Single kSounds[] = {
    {"titleMusic", "Music/title.ogg", &assets.titleMusic},
    {"playMusic", "Music/Mablot.ogg", &assets.playMusic},
    {"whistleSound", "Music/pipi-.ogg", &assets.whistleSound},
    {"foodSound", "Music/pyui.ogg", &assets.foodSound},
    {"throwSound", "Music/aminage.ogg", &assets.throwSound},
    {"haulSound", "Music/mizuage.ogg", &assets.haulSound},
    {"sharkSound", "Music/muin.ogg", &assets.sharkSound},
    {"applauseSound", "Music/hakusyu.ogg", &assets.applauseSound},
    {"confirmSound", "Music/kettei.ogg", &assets.confirmSound},
};

// Entries that are not loaded share kNoHandle, so without this check looking up that value would
// name the first of them. Zero, which the record holds before forgetAssets first runs, is turned
// away too.
bool valid(Handle h) { return h != 0 && h != platform::kNoHandle; }

} // namespace

// Changes only the record: the platform is not asked to release anything.
void forgetAssets() {
  for (const Sheet &s : kSheets)
    for (int i = 0; i < s.count; ++i)
      s.tiles[i] = platform::kNoHandle;
  for (const Single &p : kPictures)
    *p.handle = platform::kNoHandle;
  for (const Single &s : kSounds)
    *s.handle = platform::kNoHandle;
  assets.readyFont = platform::kNoHandle;
  assets.white = 0;
}

// Handles start out invalid, not zero: nothing is loaded before start-up.
static const bool kForgotten = (forgetAssets(), true);

void loadImages() {
  (void)kForgotten;
  for (const Sheet &s : kSheets)
    platform::loadPictureTiles(s.file, s.count, s.across, s.rows, s.width,
                               s.height, s.tiles);
  for (const Single &p : kPictures)
    *p.handle = platform::loadPicture(p.file);
}

void loadSounds() {
  for (const Single &s : kSounds)
    *s.handle = platform::loadSound(s.file, 3);
}

bool pictureEntryName(Handle picture, char *out, std::size_t size) {
  if (!valid(picture))
    return false;
  for (const Sheet &s : kSheets)
    for (int i = 0; i < s.count; ++i)
      if (s.tiles[i] == picture) {
        // The third tuna tile gives "tunaTiles:2". A name too long for `out` is cut to size - 1
        // characters, and the answer is still true.
        std::snprintf(out, size, "%s:%d", s.name, i);
        return true;
      }
  for (const Single &p : kPictures)
    if (*p.handle == picture) {
      std::snprintf(out, size, "%s", p.name);
      return true;
    }
  return false;
}

bool soundEntryName(Handle sound, char *out, std::size_t size) {
  if (!valid(sound))
    return false;
  for (const Single &s : kSounds)
    if (*s.handle == sound) {
      std::snprintf(out, size, "%s", s.name);
      return true;
    }
  return false;
}

// Takes the bare entry name: one with a tile suffix, such as "eggTiles:2", matches nothing and
// gives nullptr.
const char *entryFile(const char *name) {
  for (const Sheet &s : kSheets)
    if (std::strcmp(s.name, name) == 0)
      return s.file;
  for (const Single &p : kPictures)
    if (std::strcmp(p.name, name) == 0)
      return p.file;
  for (const Single &s : kSounds)
    if (std::strcmp(s.name, name) == 0)
      return s.file;
  return nullptr;
}

// Handles are passed as they stand, so visit receives kNoHandle for entries not loaded yet.
void visitCatalogue(void (*visit)(Handle handle, void *context),
                    void *context) {
  for (const Sheet &s : kSheets)
    for (int i = 0; i < s.count; ++i)
      visit(s.tiles[i], context);
  for (const Single &p : kPictures)
    visit(*p.handle, context);
  for (const Single &s : kSounds)
    visit(*s.handle, context);
}
