#include "support/scratch_folder.h"

#include <gtest/gtest.h>

#include <string>
#include <system_error>

namespace support {

namespace {

// "Suite.Name", with the slashes of parameterised tests made harmless.
std::string runningTestName() {
  const auto *test = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(test->test_suite_name()) + "." + test->name();
  for (char &c : name)
    if (c == '/')
      c = '_';
  return name;
}

} // namespace

ScratchFolder::ScratchFolder()
    : home_(std::filesystem::current_path()), path_(home_ / runningTestName()) {
  std::filesystem::remove_all(path_);
  std::filesystem::create_directories(path_);
  std::filesystem::current_path(path_);
}

ScratchFolder::~ScratchFolder() {
  // Never throws: a destructor runs while gtest may be unwinding a failure.
  std::error_code ignored;
  std::filesystem::current_path(home_, ignored);
  if (!::testing::Test::HasFailure())
    std::filesystem::remove_all(path_, ignored);
}

void ScratchFolder::linkAssets() const {
  for (const char *folder : {"Image", "Music"})
    std::filesystem::create_directory_symlink(
        std::filesystem::path(SEAHAUL_SOURCE_DIR) / folder, path_ / folder);
}

} // namespace support
