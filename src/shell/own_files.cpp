/*
 * Builds the list afresh on each call, deriving the settings lock's path from the same settings
 * path it lists.
 */
#include "shell/own_files.h"

#include "platform/os/instance_lock.h"
#include "platform/os/settings_file.h"
#include "shell/hiscore_file.h"

std::vector<std::string> gameOwnFiles() {
  const std::string settings = platform::settingsFilePath();
  return {kHiScoreFileName, platform::kLockFileName, settings,
          platform::settingsLockPath(settings)};
}
