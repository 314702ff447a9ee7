// The game's own lines on the result screen, in the languages it speaks.
// Chosen once, before the game starts; what a tick does never depends on
// it, only the words it draws.
#pragma once

#include <span>
#include <string_view>

struct ResultTexts {
  const char *yourScore; // a printf format with one %d
  const char *best;      // the same
  const char *newBest;
  const char *noNewBest;
};

// The one list of the languages the game speaks, in the order the options
// screen offers them: the code the command line and the settings file use,
// the name the options screen shows, and the result screen's lines. The
// program start hands the codes and names down to the window.
struct Language {
  std::string_view code;
  std::string_view name;
  ResultTexts result;
};
std::span<const Language> languages();
bool isLanguage(std::string_view code);

// Japanese, as the game always spoke, until a program start chooses.
const ResultTexts &resultTexts();

// One of the languages' codes; false (and nothing changes) for any other.
bool chooseLanguage(std::string_view code);
