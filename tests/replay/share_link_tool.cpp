// Makes the "#watch=" fragment of a share link from a script, as the game
// does for the page (the packed recording, deflated raw, in base64url), or
// reads one back.
// For the tests and for measuring link lengths.
//
//   share-link [--until TICK] SCRIPT   the fragment of SCRIPT, cut after TICK
//   share-link --read LINK             the recording a link holds, as text
#include "replay/link_reader.h"
#include "replay/share_link.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

int main(int argc, char **argv) {
  std::string error;
  replay::ScriptHeader header;
  std::vector<replay::Event> events;
  if (argc == 3 && std::strcmp(argv[1], "--read") == 0) {
    if (!replay::readShareLink(argv[2], header, events, error)) {
      std::fprintf(stderr, "share-link: %s\n", error.c_str());
      return 2;
    }
    std::fputs(replay::scriptText(header, events).c_str(), stdout);
    return 0;
  }
  unsigned long until = replay::kMostTick;
  int at = 1;
  if (argc == 4 && std::strcmp(argv[1], "--until") == 0) {
    until = std::stoul(argv[2]);
    at = 3;
  }
  if (at != argc - 1) {
    std::fprintf(stderr,
                 "usage: share-link [--until TICK] SCRIPT | --read LINK\n");
    return 2;
  }
  std::ifstream in(argv[at], std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  if (!in || !replay::parseScript(text.str(), events, header, error)) {
    std::fprintf(stderr, "share-link: %s: %s\n", argv[at], error.c_str());
    return 2;
  }
  std::erase_if(events,
                [until](const replay::Event &e) { return e.tick > until; });
  std::printf("%s%s\n", replay::kWatchMark.data(),
              replay::linkFragment(header, events).c_str());
  return 0;
}
