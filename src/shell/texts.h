// The game's own lines on the result screen, in the languages it speaks.
// Chosen once, before the game starts; what a tick does never depends on
// it, only the words it draws.
#pragma once

#include <string_view>

struct ResultTexts {
  const char *yourScore; // a printf format with one %d
  const char *best;      // the same
  const char *newBest;
  const char *noNewBest;
};

// Japanese, as the game always spoke, until a program start chooses.
const ResultTexts &resultTexts();

// "ja" or "en"; false (and nothing changes) for any other name.
bool chooseLanguage(std::string_view name);
