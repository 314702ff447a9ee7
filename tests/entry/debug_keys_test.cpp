// The debug keys keep a round off every board: the first one pressed is
// named, in the words the game and the board both say.
#include "entry/debug_keys.h"

#include "platform/api/key_codes.h"

#include <gtest/gtest.h>

namespace {

using replay::Action;
using replay::Event;

TEST(DebugKeys, PressedAreNamed) {
  struct Case {
    std::vector<Event> events;
    const char *refusal;
  };
  const Case cases[] = {
      {{{3, Action::Down, platform::KeyZ},
        {4, Action::Up, platform::KeyZ},
        {90, Action::Close, 0}},
       ""},
      {{{3, Action::Down, platform::KeyZ}, {50, Action::Down, platform::KeyP}},
       "the round used the debug key P, so it is no board round"},
      {{{7, Action::Down, platform::KeyO}, {8, Action::Down, platform::KeyG}},
       "the round used the debug key O, so it is no board round"},
      {{{9, Action::Down, platform::KeyG}},
       "the round used the debug key G, so it is no board round"},
      // Only a press counts: a key let go that was never pressed here (held
      // from before the recording began) did nothing.
      {{{2, Action::Up, platform::KeyP}}, ""},
  };
  for (const Case &c : cases)
    EXPECT_EQ(entry::debugKeyRefusal(c.events), c.refusal);
}

} // namespace
