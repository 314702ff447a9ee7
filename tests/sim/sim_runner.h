// Running the simulator from a test: in this process through runSimulator, or
// as the real program, each in a scratch folder of its own so "HiScore.dat",
// traces and frames of one test never meet another's.
#pragma once

#include "core/assets.h"
#include "sim/run.h"
#include "support/scratch_folder.h"
#include "trace_reader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace simtest {

struct SimResult {
  int status;
  std::string out;
  std::string err;
};

inline std::string readWhole(std::FILE *file) {
  std::string text;
  std::rewind(file);
  char chunk[1 << 16];
  std::size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0)
    text.append(chunk, got);
  return text;
}

inline std::string readFile(const std::filesystem::path &path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeFile(const std::filesystem::path &path,
                      std::string_view text) {
  std::ofstream(path, std::ios::binary)
      .write(text.data(), static_cast<std::streamsize>(text.size()));
}

// Whether the source tree holds a file of Image/ or Music/; they are made
// apart from the code, and the game runs without them.
inline bool inSource(const std::string &file) {
  return std::filesystem::exists(std::filesystem::path(SEAHAUL_SOURCE_DIR) /
                                 file);
}

// The file behind a sound the tests listen for, from the game's catalogue.
inline std::string soundFile(const std::string &name) {
  const char *file = entryFile(name.c_str());
  EXPECT_NE(file, nullptr) << name;
  return file != nullptr ? file : "";
}

// A sound of the trace is named, or null where its file is missing.
inline bool isSound(const Json &v, const std::string &name) {
  return inSource(soundFile(name)) ? v.is_string() && v == name : v.is_null();
}

// runSimulator with these arguments; `input` is what it finds on standard
// input.
inline SimResult runInProcess(const std::vector<std::string> &args,
                              std::string_view input = {}) {
  std::vector<const char *> argv = {"seahaul-sim"};
  for (const std::string &a : args)
    argv.push_back(a.c_str());
  argv.push_back(nullptr);
  std::FILE *out = std::tmpfile();
  std::FILE *err = std::tmpfile();
  std::FILE *in = std::tmpfile();
  EXPECT_TRUE(out != nullptr && err != nullptr && in != nullptr);
  if (!input.empty())
    std::fwrite(input.data(), 1, input.size(), in);
  std::rewind(in);
  SimResult result;
  result.status = sim::runSimulator(static_cast<int>(argv.size() - 1),
                                    argv.data(), sim::Streams{out, err, in});
  result.out = readWhole(out);
  result.err = readWhole(err);
  std::fclose(out);
  std::fclose(err);
  std::fclose(in);
  return result;
}

// A failed run says what went wrong in exactly one line.
inline void expectOneLineMessage(const SimResult &r) {
  EXPECT_EQ(r.status, 2);
  ASSERT_FALSE(r.err.empty());
  EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
  EXPECT_EQ(r.err.rfind("seahaul-sim: ", 0), 0u) << r.err;
}

// Each test runs in a scratch folder of its own.
class ScratchDirTest : public ::testing::Test {
protected:
  // Image/ and Music/ of the source tree, for runs that want the real
  // pictures and sounds.
  void linkAssets() const { folder_.linkAssets(); }

  const support::ScratchFolder folder_;
  const std::filesystem::path dir_ = folder_.path();
};

} // namespace simtest
