/*
 * Checks that a recording survives the trip into a share link and back, and that damaged links are
 * refused with a fitting reason. A link is made in three steps, packing, deflating and base64url,
 * and read in the reverse order; the tests try the whole chain as well as the packing and
 * base64url steps alone. Packing keeps only real changes of keys, so recordings from files are
 * compared by the keys held at each tick rather than event by event. The link reader and the
 * fragment reader must agree on both results and reasons.
 */
#include "platform/api/key_codes.h"
#include "replay/link_reader.h"
#include "replay/share_link.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

using replay::Action;
using replay::Event;
using replay::ScriptHeader;

// Takes bytes that are already packed, not a recording, so a test can wrap damaged or invented
// bytes in a link that is otherwise well formed.
std::string linkOf(const std::string &packed) {
  return "https://example.org/seahaul/#watch=" +
         replay::toBase64Url(replay::deflateForLink(packed));
}

std::string readFile(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The keys down after each tick: what the game sees of a script.
std::vector<std::array<bool, platform::kKeyCount>>
keysByTick(const std::vector<Event> &events, std::uint32_t &closeTick) {
  // Entry 0 stands for the time before the first tick, with no key down. It also gives the loop
  // below a last entry to copy from.
  std::vector<std::array<bool, platform::kKeyCount>> ticks(1);
  closeTick = 0;
  for (const Event &e : events) {
    // The close ends the game, so events listed after it are left out here, just as packing leaves
    // them out. Without a close, closeTick stays 0.
    if (e.action == Action::Close) {
      closeTick = e.tick;
      break;
    }
    // Ticks without events repeat the keys of the tick before. With a key down at 3 and up at 5,
    // entries 3 and 4 have it held and entry 5 does not. For several changes of one key in a tick,
    // the last one stands.
    while (ticks.size() <= e.tick)
      ticks.push_back(ticks.back());
    ticks[e.tick][e.scanCode] = e.action == Action::Down;
  }
  return ticks;
}

TEST(ShareLink, RecordingsComeBackAsTheSameGame) {
  const char *const files[] = {"farm_and_haul.replay",
                               "highscore_and_exit.replay",
                               "round_to_whistle.replay"};
  for (const char *file : files) {
    SCOPED_TRACE(file);
    ScriptHeader header;
    std::vector<Event> events;
    std::string error;
    ASSERT_TRUE(replay::parseScript(
        readFile(std::string(SEAHAUL_SOURCE_DIR) + "/tests/replays/" + file),
        events, header, error))
        << error;
    // These replace the file's own header with values that are easy to lose: a seed too large for
    // a signed 32-bit number and a best score below zero.
    header.seed = 4000000000u;
    header.best = -7;
    ScriptHeader back;
    std::vector<Event> read;
    ASSERT_TRUE(replay::readShareLink(
        linkOf(replay::packRecording(header, events)), back, read, error))
        << error;
    EXPECT_EQ(back, header);
    std::uint32_t close = 0;
    std::uint32_t closeBack = 0;
    // The event lists themselves may differ, since a press of a key already down is dropped in
    // packing. What the game sees must not differ.
    EXPECT_EQ(keysByTick(read, closeBack), keysByTick(events, close));
    EXPECT_EQ(closeBack, close);
    // And its text reads as the same recording again.
    std::vector<Event> again;
    ScriptHeader againHeader;
    // What came out of the link holds no repeats any more, so from here on the events can be
    // compared exactly.
    ASSERT_TRUE(replay::parseScript(replay::scriptText(back, read), again,
                                    againHeader, error))
        << error;
    EXPECT_EQ(again, read);
    EXPECT_EQ(againHeader, header);
    // The fragment the game makes for the page reads back the same way.
    ScriptHeader fromFragment;
    std::vector<Event> readFromFragment;
    // linkFragment does the packing, deflating and encoding in one call, from the original events.
    // It must lead to the same events as the separate steps used above.
    ASSERT_TRUE(replay::readLinkFragment(replay::linkFragment(header, events),
                                         fromFragment, readFromFragment, error))
        << error;
    EXPECT_EQ(fromFragment, header);
    EXPECT_EQ(readFromFragment, read);
  }
}

TEST(ShareLink, PackedFormKeepsOnlyChanges) {
  // The recording in events is packed, and read is what must come back from it.
  struct Case {
    const char *name;
    ScriptHeader header;
    std::vector<Event> events;
    std::vector<Event> read;
  };
  // Only the state at the end of a tick counts. At tick 150 a key goes down, up and down again and
  // comes back as one press; at tick 160 another goes down and up, ends as it began, and leaves
  // nothing.
  const Case cases[] = {
      {"empty, no header", {}, {}, {}},
      {"header only, extreme numbers", {UINT32_MAX, INT32_MIN}, {}, {}},
      {"a key pressed twice counts once",
       {1, 0},
       {{5, Action::Down, 44},
        {6, Action::Down, 44},
        {9, Action::Up, 44},
        {9, Action::Up, 44}},
       {{5, Action::Down, 44}, {9, Action::Up, 44}}},
      {"an unknown key and the last tick of a day",
       {7, std::nullopt},
       {{1, Action::Down, 255}, {replay::kMostTick, Action::Up, 255}},
       {{1, Action::Down, 255}, {replay::kMostTick, Action::Up, 255}}},
      {"a key changed within a tick changes as the tick ends",
       {1, 0},
       {{150, Action::Down, 205},
        {150, Action::Up, 205},
        {150, Action::Down, 205},
        {160, Action::Down, 44},
        {160, Action::Up, 44}},
       {{150, Action::Down, 205}}},
      {"the close ends it; later lines are left",
       {std::nullopt, 3},
       {{2, Action::Down, 1}, {40, Action::Close, 0}, {41, Action::Up, 1}},
       {{2, Action::Down, 1}, {40, Action::Close, 0}}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ScriptHeader header;
    std::vector<Event> read;
    std::string error;
    ASSERT_TRUE(replay::unpackRecording(
        replay::packRecording(c.header, c.events), header, read, error))
        << error;
    EXPECT_EQ(header, c.header);
    EXPECT_EQ(read, c.read);
  }
}

TEST(ShareLink, Base64Url) {
  struct Case {
    std::string bytes;
    const char *text;
  };
  // The lengths cover one, two and three bytes, since the leftover bytes decide how many letters
  // end the text. The last case gives the six-bit values 62, 63, 62, 63, the two where this
  // alphabet differs from the standard one.
  const Case cases[] = {{"", ""},
                        {"f", "Zg"},
                        {"fo", "Zm8"},
                        {"foo", "Zm9v"},
                        {"\xfb\xff\xbf", "-_-_"}};
  for (const Case &c : cases) {
    EXPECT_EQ(replay::toBase64Url(c.bytes), c.text);
    std::string bytes;
    EXPECT_TRUE(replay::fromBase64Url(c.text, bytes)) << c.text;
    EXPECT_EQ(bytes, c.bytes);
  }
  // Padding, the other alphabet's letters, a lone sixth of a byte, and bits
  // past the last byte are all refused.
  for (const char *bad : {"Zg==", "+/+/", "Z", "Zh", "Zm9v Zg", "Zm9\n"}) {
    std::string bytes;
    // In Zh the second letter is 33, or 100001 in bits. Two of those bits finish the byte and the
    // other four should be zero, as they are in Zg; accepting both would give one byte two
    // spellings.
    EXPECT_FALSE(replay::fromBase64Url(bad, bytes)) << bad;
  }
}

TEST(ShareLink, DamagedLinksSayWhatIsWrong) {
  const std::string good = replay::packRecording(
      {12345, 100}, {{3, Action::Down, 44}, {5, Action::Up, 44}});
  // The part up to and including the mark is 35 characters long, so the letter replaced at
  // position 40 and the six cut from the end both lie in the encoded data.
  const std::string goodLink = linkOf(good);
  using namespace std::string_literals;
  // Version 1, no header, then 4,294,967,295 changes.
  const std::string claimsMany = "\x01\x00\xff\xff\xff\xff\x0f"s;
  // One change at a tick far past a day.
  const std::string outOfDay = "\x01\x00\x01\xff\xff\xff\xff\x0f\x2c"s;
  struct Case {
    const char *name;
    std::string link;
    const char *says;
  };
  // Each link breaks at a different stage, and the message must name that stage. The long run of
  // one letter deflates to very little, so its link is short and it is the inflated size that is
  // refused; the run of A's is refused for the length of the link itself.
  const Case cases[] = {
      {"no fragment", "https://example.org/seahaul/", "no \"#watch=\""},
      {"an empty fragment", "https://example.org/#watch=", "not base64url"},
      {"cut short", goodLink.substr(0, goodLink.size() - 6),
       "does not inflate"},
      {"wrong base64", goodLink.substr(0, 40) + "*" + goodLink.substr(41),
       "not base64url"},
      {"standard base64 letters", "#watch=ab+/", "not base64url"},
      {"valid base64 of junk",
       "#watch=" + replay::toBase64Url("junk junk junk"), "does not inflate"},
      {"deflated junk", linkOf("\x07junk and more junk"), "unknown version"},
      {"an absurd count of key changes", linkOf(claimsMany), "claims"},
      {"a tick past a day", linkOf(outOfDay), "out of range"},
      {"trailing bytes", linkOf(good + "x"), "past its end"},
      // Right down, up and down again at tick 150: the page's text once
      // read it as up, the desktop as down.
      {"a key changed thrice in a tick",
       "https://x/#watch=Y2RlZ2NknMLIwPCLUUfnLBCcYAQA",
       "the key Right changes twice at tick 150"},
      {"a deflate bomb", linkOf(std::string(replay::kMostPackedBytes + 1, 'x')),
       "more than 1048576 bytes"},
      {"longer than the cap",
       "#watch=" + std::string(replay::kMostLinkChars + 1, 'A'),
       "longer than 65536"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ScriptHeader header;
    std::vector<Event> events;
    std::string error;
    EXPECT_FALSE(replay::readShareLink(c.link, header, events, error));
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos);
    // The page reads the fragment alone and words the start itself: the
    // same reason, without the desktop's own opening.
    std::string_view fragment;
    // With no mark in the link there is no fragment to hand on, so the second comparison is
    // skipped.
    if (!replay::watchFragment(c.link, fragment))
      continue;
    std::string why;
    EXPECT_FALSE(replay::readLinkFragment(fragment, header, events, why));
    const std::string opening = "the link holds no recording: ";
    // The opening is taken off only where it is there; a message without it must match the
    // fragment reader's word for word.
    EXPECT_EQ(error.starts_with(opening) ? error.substr(opening.size()) : error,
              why);
  }
}

TEST(ShareLink, TellsLinksFromFiles) {
  // A bare fragment counts as a link. A file name that merely begins with the letters https does
  // not.
  EXPECT_TRUE(replay::looksLikeLink("https://example.org/#watch=AA"));
  EXPECT_TRUE(replay::looksLikeLink("http://127.0.0.1:8000/#watch=AA"));
  EXPECT_TRUE(replay::looksLikeLink("#watch=AA"));
  EXPECT_FALSE(replay::looksLikeLink("my.replay"));
  EXPECT_FALSE(replay::looksLikeLink("https.replay"));
}

} // namespace
