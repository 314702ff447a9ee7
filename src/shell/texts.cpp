/*
 * Keeps one pointer into a constant table of languages; choosing a language moves it, and
 * resultTexts reads through it.
 */
#include "shell/texts.h"

namespace {

constexpr Language kLanguages[] = {
    {"ja",
     "Japanese",
     {"あなたのスコア　%d", "ハイスコア　%d", "ハイスコアこーしんっ！！",
      "ハイスコアならず。がんばれ！"}},
    {"en",
     "English",
     {"Your score  %d", "High score  %d", "A new high score!",
      "No new high score. Keep at it!"}},
};

// Never null: it starts at the table's first row, so Japanese must stay first to remain the
// default.
const ResultTexts *chosen = &kLanguages[0].result;

} // namespace

std::span<const Language> languages() { return kLanguages; }

bool isLanguage(std::string_view code) {
  for (const Language &language : kLanguages)
    if (language.code == code)
      return true;
  return false;
}

const ResultTexts &resultTexts() { return *chosen; }

bool chooseLanguage(std::string_view code) {
  for (const Language &language : kLanguages)
    if (language.code == code) {
      chosen = &language.result;
      return true;
    }
  return false;
}
