// "HiScore.dat" read and written in real folders: what each shape of the file
// reads as, and what a save may and may not replace.
#include "shell_fixture.h"

#include "core/game_state.h"
#include "shell/hiscore_file.h"

#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

fs::perms permissionsOf(const char *path) {
  return fs::symlink_status(path).permissions();
}

// Names in the folder that a save writes before its rename.
std::vector<std::string> temporaries() {
  std::vector<std::string> found;
  for (const auto &entry : fs::directory_iterator("."))
    if (entry.path().filename().string().rfind("HiScore.dat.new", 0) == 0)
      found.push_back(entry.path().filename().string());
  return found;
}

struct LoadCase {
  const char *name;
  std::vector<unsigned char> bytes;
  std::int32_t expected;
};

class HiScoreLoadTest : public ShellTest,
                        public ::testing::WithParamInterface<LoadCase> {};

TEST_P(HiScoreLoadTest, ReadsWhatTheFileHolds) {
  writeBytes("HiScore.dat", GetParam().bytes);
  game.hiScore = 12345;
  loadHiScore();
  EXPECT_EQ(game.hiScore, GetParam().expected);
  // Reading never changes the file.
  EXPECT_EQ(readBytes("HiScore.dat"), GetParam().bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Files, HiScoreLoadTest,
    ::testing::Values(LoadCase{"Empty", {}, 0}, LoadCase{"OneByte", {0x2a}, 42},
                      LoadCase{"ThreeBytes", {0x01, 0x02, 0x03}, 0x030201},
                      LoadCase{"Exact", {0x78, 0x56, 0x34, 0x12}, 0x12345678},
                      LoadCase{"Longer", {0x10, 0, 0, 0, 0xff, 0xff}, 16},
                      LoadCase{"Negative", {0xff, 0xff, 0xff, 0xff}, -1}),
    [](const auto &info) { return std::string(info.param.name); });

// Anything but a regular file reads as no best at all, at once: a FIFO must
// not block the start, a device must not be read.
TEST_F(ShellTest, OnlyARegularFileIsRead) {
  alarm(60); // a blocked open would otherwise hang the whole run
  writeBytes("kept.dat", le(31));
  const std::pair<const char *, std::function<void()>> cases[] = {
      {"missing", [] {}},
      {"a directory", [] { fs::create_directory("HiScore.dat"); }},
      {"a FIFO", [] { ASSERT_EQ(mkfifo("HiScore.dat", 0644), 0); }},
      {"a link to a device",
       [] { fs::create_symlink("/dev/urandom", "HiScore.dat"); }},
  };
  for (const auto &[name, make] : cases) {
    SCOPED_TRACE(name);
    make();
    game.hiScore = 7;
    loadHiScore();
    EXPECT_EQ(game.hiScore, 0);
    fs::remove("HiScore.dat");
  }
  // A link to a file is that file.
  fs::create_symlink("kept.dat", "HiScore.dat");
  loadHiScore();
  EXPECT_EQ(game.hiScore, 31);
  alarm(0);
}

// What a save finds, whether it saves, and what it leaves. A save replaces
// "HiScore.dat" only where opening it for writing would have been allowed.
struct SaveCase {
  const char *name;
  bool needsUnprivileged; // root writes whatever permissions say
  std::function<void()> arrange;
  bool saved;
  std::function<void()> check;
};

void PrintTo(const SaveCase &c, std::ostream *out) { *out << c.name; }

class HiScoreSaveTest : public ShellTest,
                        public ::testing::WithParamInterface<SaveCase> {
protected:
  void TearDown() override {
    chmod(".", 0755);
    ShellTest::TearDown();
  }
};

constexpr std::int32_t kBest = 1600;

TEST_P(HiScoreSaveTest, ReplacesOnlyWhatItMayWrite) {
  const SaveCase &c = GetParam();
  if (c.needsUnprivileged && geteuid() == 0)
    GTEST_SKIP() << "root writes whatever the permissions say; "
                    "tests/faults runs this case as nobody";
  alarm(60); // a blocked open would otherwise hang the whole run
  writeBytes("elsewhere.dat", le(7));
  c.arrange();
  testing::internal::CaptureStderr();
  EXPECT_EQ(saveHiScore(kBest), c.saved);
  const std::string said = testing::internal::GetCapturedStderr();
  alarm(0);
  // A best that could not be saved is said, in one line; a saved one is not.
  if (c.saved)
    EXPECT_EQ(said, "");
  else
    EXPECT_EQ(said.rfind("seahaul: the new best 1600 could not be saved", 0) ==
                      0 &&
                  said.find('\n') == said.size() - 1,
              true)
        << said;
  c.check();
  chmod(".", 0755);
  EXPECT_EQ(readBytes("elsewhere.dat"), le(7)) << "wrote outside the file";
  for (const std::string &name : temporaries())
    EXPECT_NE(fs::symlink_status(name).type(), fs::file_type::regular)
        << name << " was left behind";
}

void expectSaved() {
  EXPECT_EQ(fs::symlink_status("HiScore.dat").type(), fs::file_type::regular);
  EXPECT_EQ(readBytes("HiScore.dat"), le(kBest));
}

void expectFile(std::vector<unsigned char> bytes, fs::perms permissions) {
  EXPECT_EQ(fs::symlink_status("HiScore.dat").type(), fs::file_type::regular);
  EXPECT_EQ(permissionsOf("HiScore.dat"), permissions);
  chmod("HiScore.dat", 0644);
  EXPECT_EQ(readBytes("HiScore.dat"), bytes);
}

void fileWith(std::int32_t value, mode_t mode) {
  writeBytes("HiScore.dat", le(value));
  chmod("HiScore.dat", mode);
}

ino_t inodeOfTheFile() {
  struct stat about {};
  return stat("HiScore.dat", &about) == 0 ? about.st_ino : 0;
}
ino_t inodeBefore = 0;

INSTANTIATE_TEST_SUITE_P(
    Folders, HiScoreSaveTest,
    ::testing::Values(
        SaveCase{"Absent", false, [] {}, true, expectSaved},
        SaveCase{"LongerFile", false,
                 [] {
                   writeBytes("HiScore.dat", {1, 0, 0, 0, 5, 6, 7, 8});
                 },
                 true, expectSaved},
        SaveCase{"PermissionsOfTheOldFileKept", false,
                 [] { fileWith(100, 0640); }, true,
                 [] {
                   expectFile(le(kBest), fs::perms::owner_read |
                                             fs::perms::owner_write |
                                             fs::perms::group_read);
                 }},
        // Another copy that could take no lock saved a higher best since:
        // it stays.
        SaveCase{"AHigherBestSavedMeanwhile", false,
                 [] { fileWith(kBest + 1, 0644); }, true,
                 [] {
                   expectFile(le(kBest + 1), fs::perms::owner_read |
                                                 fs::perms::owner_write |
                                                 fs::perms::group_read |
                                                 fs::perms::others_read);
                 }},
        SaveCase{"ADirectory", false,
                 [] { fs::create_directory("HiScore.dat"); }, false,
                 [] { EXPECT_TRUE(fs::is_directory("HiScore.dat")); }},
        SaveCase{"AFifo", false,
                 [] { ASSERT_EQ(mkfifo("HiScore.dat", 0644), 0); }, false,
                 [] {
                   EXPECT_EQ(fs::status("HiScore.dat").type(),
                             fs::file_type::fifo);
                 }},
        SaveCase{"ALinkToAFile", false,
                 [] { fs::create_symlink("elsewhere.dat", "HiScore.dat"); },
                 false, [] { EXPECT_TRUE(fs::is_symlink("HiScore.dat")); }},
        // What earlier versions wrote to: whatever it is, it is not used.
        SaveCase{"OldTemporaryALinkElsewhere", false,
                 [] {
                   fileWith(100, 0644);
                   fs::create_symlink("elsewhere.dat", "HiScore.dat.new");
                 },
                 true, expectSaved},
        SaveCase{"OldTemporaryADirectory", false,
                 [] {
                   fileWith(100, 0644);
                   fs::create_directory("HiScore.dat.new");
                 },
                 true,
                 [] {
                   expectSaved();
                   EXPECT_TRUE(fs::is_directory("HiScore.dat.new"));
                 }},
        SaveCase{"OldTemporaryAFifo", false,
                 [] {
                   fileWith(100, 0644);
                   ASSERT_EQ(mkfifo("HiScore.dat.new", 0644), 0);
                 },
                 true, expectSaved},
        // A best the game could not read, or may not write, stays.
        SaveCase{"UnreadableFile", true, [] { fileWith(100000000, 0); }, false,
                 [] { expectFile(le(100000000), fs::perms::none); }},
        SaveCase{"ReadOnlyFile", true, [] { fileWith(100, 0444); }, false,
                 [] {
                   expectFile(le(100), fs::perms::owner_read |
                                           fs::perms::group_read |
                                           fs::perms::others_read);
                 }},
        // A folder that takes no new files: the file is written in place.
        SaveCase{"ReadOnlyFolderWritableFile", true,
                 [] {
                   writeBytes("HiScore.dat", {1, 0, 0, 0, 5, 6});
                   inodeBefore = inodeOfTheFile();
                   chmod(".", 0555);
                 },
                 true,
                 [] {
                   expectSaved();
                   EXPECT_EQ(inodeOfTheFile(), inodeBefore)
                       << "not written in place";
                 }},
        SaveCase{"ReadOnlyFolderReadOnlyFile", true,
                 [] {
                   fileWith(100, 0444);
                   chmod(".", 0555);
                 },
                 false,
                 [] {
                   expectFile(le(100), fs::perms::owner_read |
                                           fs::perms::group_read |
                                           fs::perms::others_read);
                 }},
        SaveCase{"ReadOnlyFolderNoFile", true, [] { chmod(".", 0555); }, false,
                 [] { EXPECT_FALSE(fs::exists("HiScore.dat")); }}),
    [](const auto &info) { return std::string(info.param.name); });

// Saves killed before their rename leave a temporary file behind; the next
// start removes those, and only those.
TEST_F(ShellTest, StartRemovesOnlyTheTemporariesOfDeadSaves) {
  writeBytes("HiScore.dat", le(55));
  writeBytes("elsewhere.dat", le(7));
  const char *const stray[] = {"HiScore.dat.new", "HiScore.dat.new-a1B2c3"};
  for (const char *name : stray)
    writeBytes(name, {1, 2});
  const char *const kept[] = {
      "HiScore.dat.new-dir123", "HiScore.dat.new-lnk123",
      "HiScore.dat.new-fifo12", "HiScore.dat.new-a1B2c3d",
      "HiScore.dat.newer",      "HiScore.dat.new-a1-2c3"};
  fs::create_directory(kept[0]);
  fs::create_symlink("elsewhere.dat", kept[1]);
  ASSERT_EQ(mkfifo(kept[2], 0644), 0);
  for (const char *name : {kept[3], kept[4], kept[5]})
    writeBytes(name, {1, 2});

  loadHiScore();
  EXPECT_EQ(game.hiScore, 55);
  for (const char *name : stray)
    EXPECT_FALSE(fs::exists(fs::symlink_status(name))) << name;
  for (const char *name : kept)
    EXPECT_TRUE(fs::exists(fs::symlink_status(name))) << name;
  EXPECT_EQ(readBytes("elsewhere.dat"), le(7));

  // A best given by a recording reads no file, but cleans up all the same.
  writeBytes(stray[1], {1, 2});
  setHiScoreSource(HiScoreSource{9, false});
  loadHiScore();
  setHiScoreSource(HiScoreSource{});
  EXPECT_EQ(game.hiScore, 9);
  EXPECT_FALSE(fs::exists(fs::symlink_status(stray[1])));
}

} // namespace
