// The cost of one check: from a received link to the decided score, on one
// core, with the game started once. The figure is the process's CPU time
// (one thread), so a machine busy with other work inflates the wall clock
// beside it but not the cost. Reads links (base64url, one a line, or a name
// and a tab before it) and plays each of them REPEAT times.
//
//   board-check-cost LINKS_FILE [REPEAT]    (run where Image/ and Music/ are)
#include "board/round_check.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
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
  std::vector<std::string> names;
  for (std::string line; std::getline(in, line);) {
    if (line.empty())
      continue;
    const std::size_t tab = line.find('\t');
    names.push_back(tab == std::string::npos ? "round" : line.substr(0, tab));
    links.push_back("#watch=" +
                    (tab == std::string::npos ? line : line.substr(tab + 1)));
  }
  board::RoundChecker checker;
  std::string error;
  const std::clock_t startAt = std::clock();
  if (!checker.start(".", error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  std::printf("start-up once: %.1f ms CPU\n",
              1000.0 * static_cast<double>(std::clock() - startAt) /
                  CLOCKS_PER_SEC);
  std::vector<double> medians;
  for (std::size_t n = 0; n < links.size(); ++n) {
    const std::string &link = links[n];
    std::vector<double> times;
    std::vector<double> walls;
    board::RoundResult result;
    std::size_t changes = 0;
    for (int i = 0; i < repeat; ++i) {
      replay::ScriptHeader header;
      std::vector<replay::Event> events;
      const auto t = std::chrono::steady_clock::now();
      const std::clock_t cpu = std::clock();
      result = board::checkLink(checker, link, header, events);
      changes = events.size();
      times.push_back(1000.0 * static_cast<double>(std::clock() - cpu) /
                      CLOCKS_PER_SEC);
      walls.push_back(std::chrono::duration<double, std::milli>(
                          std::chrono::steady_clock::now() - t)
                          .count());
    }
    std::sort(times.begin(), times.end());
    std::sort(walls.begin(), walls.end());
    medians.push_back(times[times.size() / 2]);
    std::printf("%s of %zu link characters, %zu key changes: %s score %d, "
                "median %.2f ms CPU (%.2f ms wall)\n",
                names[n].c_str(), link.size() - 7, changes,
                result.accepted ? "accepted," : "refused,", result.score,
                medians.back(), walls[walls.size() / 2]);
    if (!result.accepted)
      std::printf("  (%s)\n", result.reason.c_str());
  }
  std::sort(medians.begin(), medians.end());
  std::printf("check: median round %.2f ms CPU, busiest round %.2f ms CPU "
              "(%zu rounds)\n",
              medians[medians.size() / 2], medians.back(), medians.size());
  return 0;
}
