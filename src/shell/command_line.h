// The options the program takes at its start. The table of options lives in
// command_line.cpp; each is one row there.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

struct CommandLine {
  enum Outcome { Play, Help, Refused };
  Outcome outcome = Play;
  bool fullscreen = false;
  int scale = 1;
  bool scaleGiven = false; // --scale wins over the window size kept
  // "ja" or "en" for this run; null: the one kept in the settings.
  const char *language = nullptr;
  // A file to record the game's keys to, or to play a recording from; null
  // when none (they point into argv).
  const char *record = nullptr;
  bool force = false;                // --record may write over an existing file
  const char *replay = nullptr;      // a file, or a share link
  bool daily = false;                // the sea of the day (daily_sea.h)
  std::optional<std::uint32_t> seed; // a sea chosen by its seed
  // The name the board shows for the player's rounds, to keep in the
  // settings file (trimmed; the board's rule holds), or nothing.
  std::optional<std::string> boardName;
  // For Refused: the one line to print, naming the option or value.
  char complaint[320] = "";
};

CommandLine readCommandLine(int argc, const char *const *argv);
void printUsage(std::FILE *to);
