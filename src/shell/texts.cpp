#include "shell/texts.h"

namespace {

struct Language {
  std::string_view name;
  ResultTexts result;
};

constexpr Language kLanguages[] = {
    {"ja",
     {"あなたのスコア　%d", "ハイスコア　%d", "ハイスコアこーしんっ！！",
      "ハイスコアならず。がんばれ！"}},
    {"en",
     {"Your score  %d", "High score  %d", "A new high score!",
      "No new high score. Keep at it!"}},
};

const ResultTexts *chosen = &kLanguages[0].result;

} // namespace

const ResultTexts &resultTexts() { return *chosen; }

bool chooseLanguage(std::string_view name) {
  for (const Language &language : kLanguages)
    if (language.name == name) {
      chosen = &language.result;
      return true;
    }
  return false;
}
