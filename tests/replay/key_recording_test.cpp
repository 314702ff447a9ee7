// Recording the keys a game saw and playing them back, without a window: a
// recording's lines follow the reads of the keyboard, and playing it gives
// back the same keys at the same reads.
#include "platform/api/key_codes.h"
#include "platform/os/written_file.h"
#include "replay/key_recording.h"
#include "replay/script.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using replay::KeyArray;

struct Tick {
  std::vector<int> held; // the keys down at this read
};

std::string readBack(std::FILE *file) {
  std::string text;
  std::rewind(file);
  for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file))
    text += static_cast<char>(c);
  return text;
}

KeyArray keysOf(const std::vector<int> &held) {
  KeyArray keys{};
  for (const int k : held)
    keys[static_cast<std::size_t>(k)] = 1;
  return keys;
}

// A fake sequence of reads, the close, and what the file must then say.
std::string record(const std::vector<Tick> &ticks, bool close) {
  std::FILE *file = std::tmpfile();
  EXPECT_NE(file, nullptr);
  replay::KeyRecorder recorder(file);
  recorder.header(7, -3);
  for (const Tick &t : ticks)
    recorder.read(keysOf(t.held).data());
  if (close) {
    recorder.closed();
    recorder.closed(); // a second report of the same close writes nothing
  }
  std::string text = readBack(file);
  std::fclose(file);
  return text;
}

TEST(platformKeyRecorder, WritesEachChangeAtItsRead) {
  using namespace platform;
  using namespace replay;
  EXPECT_EQ(record({{},
                    {{KeyW, KeyLeft}},
                    {{KeyW, KeyLeft}},
                    {{KeyLeft, 57, KeyEscape}},
                    {}},
                   true),
            "seed 7\nbest -3\n"
            "2 down W Left\n"
            "4 down Escape 57\n4 up W\n"
            "5 up Escape 57 Left\n"
            "6 close\n");
  // Nothing held, never closed (a killed game): the header alone.
  EXPECT_EQ(record({{}, {}}, false), "seed 7\nbest -3\n");
  // Closed before the first read: the first tick's message processing.
  EXPECT_EQ(record({}, true), "seed 7\nbest -3\n1 close\n");
}

TEST(platformKeyRecorder, ReplaysAsTheSameKeys) {
  // What was recorded plays back read for read, and ends where it closed.
  using namespace platform;
  using namespace replay;
  const std::vector<Tick> ticks{{}, {{KeyP}}, {{KeyP, 255}}, {{1}}, {}, {}};
  const std::string text = record(ticks, true);
  std::vector<replay::Event> events;
  replay::ScriptHeader header;
  std::string error;
  ASSERT_TRUE(replay::parseScript(text, events, header, error)) << error;
  EXPECT_EQ(header, (replay::ScriptHeader{7u, -3}));
  std::vector<KeyEvent> played;
  for (const replay::Event &e : events)
    played.push_back({e.tick,
                      e.action == replay::Action::Down ? KeyEvent::Down
                      : e.action == replay::Action::Up ? KeyEvent::Up
                                                       : KeyEvent::Close,
                      e.scanCode});
  KeyPlayer player(played);
  EXPECT_EQ(player.endTick(), ticks.size() + 1);
  for (std::size_t i = 0; i < ticks.size(); ++i) {
    KeyArray keys{};
    keys.fill(9);
    player.read(static_cast<std::uint32_t>(i + 1), keys.data());
    EXPECT_EQ(keys, keysOf(ticks[i].held)) << "read " << i + 1;
  }
}

TEST(platformKeyPlayer, EndsSomeTimeAfterTheLastEventWithoutAClose) {
  using E = replay::KeyEvent;
  const std::uint32_t after = replay::KeyPlayer::kTicksAfterLast;
  EXPECT_EQ(replay::KeyPlayer({}).endTick(), after);
  EXPECT_EQ(replay::KeyPlayer({E{3, E::Down, 17}, E{40, E::Up, 17}}).endTick(),
            40 + after);
  // The first close ends it, whatever follows.
  EXPECT_EQ(replay::KeyPlayer(
                {E{3, E::Down, 17}, E{9, E::Close, 0}, E{20, E::Up, 17}})
                .endTick(),
            9u);
  // A read that skips ticks still applies every event up to its tick.
  replay::KeyPlayer player(
      {E{2, E::Down, 17}, E{3, E::Down, 16}, E{4, E::Up, 17}});
  KeyArray keys{};
  player.read(5, keys.data());
  EXPECT_EQ(keys, keysOf({16}));
}

// A file that takes no more (a full disk; here a limit on file sizes) ends the
// recording at its last whole line, and nothing after it ever lands: a
// recording with holes would replay as another game.
TEST(platformKeyRecorder, AFailedWriteEndsTheRecordingAtItsLastWholeLine) {
  using namespace platform;
  using namespace replay;
  const struct {
    rlim_t limit; // bytes the file may grow to
    const char *kept;
    std::uint32_t failedAt;
  } cases[] = {
      {5, "", 0},                             // inside the header
      {20, "seed 7\nbest -3\n", 1},           // inside the first key line
      {30, "seed 7\nbest -3\n1 down W\n", 3}, // no room for the close
  };
  std::signal(SIGXFSZ, SIG_IGN);
  rlimit unlimited{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &unlimited), 0);
  for (const auto &c : cases) {
    std::FILE *file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    KeyRecorder recorder(file);
    const rlimit small{c.limit, unlimited.rlim_max};
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    recorder.header(7, -3);
    recorder.read(keysOf({KeyW}).data());
    recorder.read(keysOf({KeyW}).data());
    recorder.closed();
    setrlimit(RLIMIT_FSIZE, &unlimited);
    // Writable again: still nothing more.
    recorder.read(keysOf({}).data());
    const std::string text = readBack(file);
    std::fclose(file);
    EXPECT_EQ(text, c.kept) << "limit " << c.limit;
    EXPECT_TRUE(recorder.failed());
    EXPECT_EQ(recorder.failedAtTick(), c.failedAt) << "limit " << c.limit;
    EXPECT_FALSE(recorder.failure().empty());
  }
  std::signal(SIGXFSZ, SIG_DFL);
}

TEST(platformKeyRecorder, NeverOpensOverAnExistingFileUnlessForced) {
  const std::string path = testing::TempDir() + "seahaul-recording-test.txt";
  std::remove(path.c_str());
  std::string why;
  std::FILE *first = platform::openFileToWrite(path.c_str(), false, {}, why);
  ASSERT_NE(first, nullptr) << why;
  std::fputs("kept", first);
  std::fclose(first);
  EXPECT_EQ(platform::openFileToWrite(path.c_str(), false, {}, why), nullptr);
  EXPECT_FALSE(why.empty());
  std::FILE *forced = platform::openFileToWrite(path.c_str(), true, {}, why);
  ASSERT_NE(forced, nullptr) << why;
  std::fclose(forced);
  std::FILE *emptied = std::fopen(path.c_str(), "rb");
  ASSERT_NE(emptied, nullptr);
  EXPECT_EQ(readBack(emptied), "");
  std::fclose(emptied);
  std::remove(path.c_str());
}

} // namespace
