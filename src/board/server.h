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
  std::string site;          // empty: no page
  std::string dataDir = "."; // where the game's Image/ and Music/ are
  // Proxies whose X-Forwarded-For is believed (canonical addresses); none:
  // every client is the address it connects from.
  std::vector<std::string> proxies;
  std::vector<std::string> origins; // allowed to call the API from a page
  double submitsPerMinute = 10;
  double readsPerMinute = 120;
  int threads = 16; // workers: a connection holds none while it is read
};

// Serves until SIGINT or SIGTERM, then says so on stderr and returns 128
// and the signal's number (130, 143), as a shell reports a process the
// signal ended; 1 when it could not start (a port already in use), with a
// line on stderr.
int serve(const ServeOptions &options);

} // namespace board
