// The options the program takes at its start. The table of options lives in
// command_line.cpp; each is one row there.
#pragma once

#include <cstdio>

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
  bool force = false; // --record may write over an existing file
  const char *replay = nullptr;
  // For Refused: the one line to print, naming the option or value.
  char complaint[320] = "";
};

CommandLine readCommandLine(int argc, const char *const *argv);
void printUsage(std::FILE *to);
