// The simulator as a function, so the tests can run it many times in one
// process; main() only hands it the standard streams.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

namespace sim {

struct Options {
  // None: the script's `seed` header, else 1.
  std::optional<std::uint32_t> seed;
  std::uint64_t ticks = 3000;
  std::string trace = "-";
  bool draws = false;
  std::string frames; // empty: no pictures
  std::uint64_t every = 1;
  std::optional<std::string> script; // none: no key is ever pressed
  bool saveBest = false; // a new best reached from a script's `best` is saved
  std::string language = "ja"; // of the result screen's lines
  bool help = false;
};

// False with a one-line `error` for an unknown option, a missing value, a bad
// number or a second script.
bool parseOptions(int argc, const char *const *argv, Options &options,
                  std::string &error);

struct Streams {
  std::FILE *out; // the trace when it goes to "-", and --help
  std::FILE *err; // the one-line message of a failed run
  std::FILE *in;  // the script when it is "-"
};

// Runs the game as the command line asks. Returns the exit status: 0, or 2
// after writing one line to `err`.
int runSimulator(int argc, const char *const *argv, const Streams &io);

} // namespace sim
