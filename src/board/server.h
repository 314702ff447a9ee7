// The board's HTTP service: the API (JSON) and, when given, the web release.
// HACKING.md, "Running the board", lists its calls.
#pragma once

#include <string>
#include <vector>

namespace board {

struct ServeOptions {
  std::string db;
  int port = 0;
  std::string bind = "127.0.0.1";
  std::string site;                 // empty: no page
  std::string dataDir = ".";        // where the game's Image/ and Music/ are
  bool behindProxy = false;         // the client is the last X-Forwarded-For
  std::vector<std::string> origins; // allowed to call the API from a page
  double submitsPerMinute = 10;
  double readsPerMinute = 120;
  int threads = 16;
};

// Serves until SIGINT or SIGTERM. Returns the exit status (1 when it could
// not start, with a line on stderr).
int serve(const ServeOptions &options);

} // namespace board
