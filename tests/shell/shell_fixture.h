// A fresh game on the headless platform, in a scratch working directory of
// its own so "HiScore.dat" and the data folders are the test's to arrange.
#pragma once

#include "core/assets.h"
#include "core/game_state.h"
#include "platform/headless/headless.h"
#include "shell/frame_loop.h"
#include "shell/start_up.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

class ShellTest : public ::testing::Test {
protected:
  void SetUp() override {
    const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name =
        std::string(info->test_suite_name()) + "." + info->name();
    for (char &c : name)
      if (c == '/')
        c = '_';
    oldDir_ = std::filesystem::current_path();
    dir_ = oldDir_ / ("scratch-" + name);
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    std::filesystem::current_path(dir_);
    platform::headless::resetForTest();
    resetGameState();
    platform::headless::setRecording(true);
  }

  void TearDown() override {
    platform::headless::resetForTest();
    resetGameState();
    std::filesystem::current_path(oldDir_);
    std::filesystem::remove_all(dir_);
  }

  // One frame-loop iteration with these keys down (all others up).
  bool tick(std::initializer_list<int> down = {}) {
    for (int k = 0; k < 256; ++k)
      platform::headless::setKey(k, false);
    for (int k : down)
      platform::headless::setKey(k, true);
    platform::headless::resetPresentCount();
    platform::headless::clearCalls();
    return runTick();
  }

  // The calls of the last tick of one kind, e.g. the Play calls.
  std::vector<platform::headless::Call>
  calls(platform::headless::CallKind kind) const {
    std::vector<platform::headless::Call> out;
    for (int i = 0; i < platform::headless::callCount(); ++i)
      if (platform::headless::call(i).kind == kind)
        out.push_back(platform::headless::call(i));
    return out;
  }

  int playsOf(platform::Handle sound) const {
    int n = 0;
    for (const auto &c : calls(platform::headless::CallKind::Play))
      n += c.handle == sound ? 1 : 0;
    return n;
  }

  std::vector<std::string> texts() const {
    std::vector<std::string> out;
    for (const auto &c : calls(platform::headless::CallKind::Text))
      out.emplace_back(c.text);
    return out;
  }

  std::filesystem::path dir_;
  std::filesystem::path oldDir_;
};

// Whole files as bytes, for the hi-score tests.
inline void writeBytes(const char *path, std::vector<unsigned char> bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char *>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

inline std::vector<unsigned char> readBytes(const char *path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// v as "HiScore.dat" holds it: four bytes, little-endian.
inline std::vector<unsigned char> le(std::int32_t v) {
  const auto u = static_cast<std::uint32_t>(v);
  return {static_cast<unsigned char>(u), static_cast<unsigned char>(u >> 8),
          static_cast<unsigned char>(u >> 16),
          static_cast<unsigned char>(u >> 24)};
}
