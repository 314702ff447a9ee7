// Everything loaded once at start-up and kept for the whole run.
#pragma once

#include "platform/api/platform.h"

#include <cstddef>

using platform::Colour;
using platform::Handle;

struct Assets {
  Handle eggTiles[4];
  Handle youngFishTiles[4];
  Handle tunaTiles[4];
  Handle sharkTiles[4];
  Handle netTiles[2];
  Handle playerTiles[12];

  Handle backImage;
  Handle foodImage;
  Handle titleImage;
  Handle startImage;
  Handle highscoreImage;
  Handle exitImage;
  Handle cursorImage;
  Handle gameoverImage;

  Handle titleMusic;
  Handle playMusic;
  Handle whistleSound;
  Handle foodSound;
  Handle throwSound;
  Handle haulSound;
  Handle sharkSound;
  Handle applauseSound;
  Handle confirmSound;

  Handle readyFont;
  Colour white;
};

extern Assets assets;

void loadImages();
void loadSounds();

// Back to the never-loaded state: every handle invalid.
void forgetAssets();

// The catalogue entry a handle belongs to, as "name" or "name:i" for tile i of
// a sheet. Returns false (and writes nothing) when no entry holds the handle.
bool pictureEntryName(Handle picture, char *out, std::size_t size);
bool soundEntryName(Handle sound, char *out, std::size_t size);

// The file a catalogue entry ("eggTiles", "titleMusic") is loaded from, or
// nullptr when there is no such entry.
const char *entryFile(const char *name);

// Calls visit with every picture and sound handle of the catalogue.
void visitCatalogue(void (*visit)(Handle handle, void *context), void *context);
