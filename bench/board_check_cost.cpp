// The cost of one check: from a received link to the decided score, on one
// core, with the game started once. Reads links (base64url, one a line) and
// plays each of them REPEAT times.
//
//   board-check-cost LINKS_FILE [REPEAT]    (run where Image/ and Music/ are)
#include "board/round_check.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

int main(int argc, char **argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: board-check-cost LINKS_FILE [REPEAT]\n");
    return 2;
  }
  const int repeat = argc > 2 ? std::stoi(argv[2]) : 5;
  std::ifstream in(argv[1]);
  std::vector<std::string> links;
  for (std::string line; std::getline(in, line);)
    if (!line.empty())
      links.push_back("#watch=" + line);
  board::RoundChecker checker;
  std::string error;
  const auto startAt = std::chrono::steady_clock::now();
  if (!checker.start(".", error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  const double startMs = std::chrono::duration<double, std::milli>(
                             std::chrono::steady_clock::now() - startAt)
                             .count();
  std::printf("start-up once: %.1f ms\n", startMs);
  std::vector<double> medians;
  for (const std::string &link : links) {
    std::vector<double> times;
    board::RoundResult result;
    for (int i = 0; i < repeat; ++i) {
      replay::ScriptHeader header;
      std::vector<replay::Event> events;
      const auto t = std::chrono::steady_clock::now();
      result = board::checkLink(checker, link, header, events);
      times.push_back(std::chrono::duration<double, std::milli>(
                          std::chrono::steady_clock::now() - t)
                          .count());
    }
    std::sort(times.begin(), times.end());
    medians.push_back(times[times.size() / 2]);
    std::printf("round of %zu link characters: %s score %d, median %.2f ms\n",
                link.size() - 7, result.accepted ? "accepted," : "refused,",
                result.score, medians.back());
  }
  std::sort(medians.begin(), medians.end());
  std::printf("check: median round %.2f ms, slowest round %.2f ms (%zu rounds)\n",
              medians[medians.size() / 2], medians.back(), medians.size());
  return 0;
}
