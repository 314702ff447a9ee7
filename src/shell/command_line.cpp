/*
 * Reads the program's arguments into a CommandLine by way of one table, whose rows hold an
 * option's name, its help text and the function that stores its value. readCommandLine hands the
 * table to options::read, turns a refusal into a one-line complaint, and then checks which options
 * may stand together. printUsage builds its list from the same table, so a new row shows up in the
 * help as well. The texts kept as plain pointers are not copied and need argv to outlive the
 * result.
 */
#include "shell/command_line.h"

#include "entry/board_name.h"
#include "platform/os/settings_file.h"
#include "replay/script.h"
#include "shell/options.h"
#include "shell/texts.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

bool positiveWhole(const char *text, int &out) {
  // strtol would skip leading spaces and take a sign, so the first character must already be a
  // digit; this also turns away an empty text.
  if (text[0] < '0' || text[0] > '9')
    return false;
  char *end = nullptr;
  // strtol sets errno on overflow but does not clear it on success, so an old ERANGE would refuse
  // a good number.
  errno = 0;
  const long value = std::strtol(text, &end, 10);
  // For "2x" the parse stops at the x and the text is refused. The test against INT_MAX matters
  // where long is wider than int. On failure out keeps its value.
  if (*end != '\0' || errno == ERANGE || value < 1 || value > INT_MAX)
    return false;
  out = static_cast<int>(value);
  return true;
}

// A null second field marks an option without a value. The function returns false to refuse the
// value, and may put a reason in its last argument for the complaint to show.
const options::Option<CommandLine> kOptions[] = {
    {"--fullscreen", nullptr, "start in fullscreen (F11 or Alt+Enter toggles)",
     [](CommandLine &line, const char *, std::string &) {
       line.fullscreen = true;
       return true;
     }},
    {"--scale", "N",
     "a window N times 800 x 600, or the largest that fits the desktop",
     [](CommandLine &line, const char *value, std::string &) {
       // Set even when the number is then refused, which does no harm, as refuse starts from a new
       // CommandLine.
       line.scaleGiven = true;
       return positiveWhole(value, line.scale);
     }},
    {"--lang", "ja|en", "the language of the game's text, for this run",
     [](CommandLine &line, const char *value, std::string &) {
       line.language = value;
       return isLanguage(value);
     }},
    {"--record", "FILE", "record the keys of this game to FILE (a new file)",
     [](CommandLine &line, const char *value, std::string &) {
       line.record = value;
       // An empty value, as in --record= with nothing after it, is refused.
       return *value != '\0';
     }},
    {"--force", nullptr, "with --record: write over FILE if it exists",
     [](CommandLine &line, const char *, std::string &) {
       line.force = true;
       return true;
     }},
    {"--daily", nullptr, "play the sea of the day (UTC), the same for everyone",
     [](CommandLine &line, const char *, std::string &) {
       line.daily = true;
       return true;
     }},
    {"--seed", "N",
     "play the sea of seed N (0 to 4294967295), as a recording's seed line",
     [](CommandLine &line, const char *value, std::string &) {
       std::uint64_t seed = 0;
       // The limit passed here is what makes the narrowing to 32 bits below lossless.
       if (!replay::parseDecimal(value, UINT32_MAX, seed))
         return false;
       // The seed is optional rather than zero by default, so that --seed 0 counts as a seed
       // given.
       line.seed = static_cast<std::uint32_t>(seed);
       return true;
     }},
    {"--board-name", "NAME",
     "the name the board of the day's sea shows for your rounds, kept in "
     "the settings file",
     [](CommandLine &line, const char *value, std::string &why) {
       // On refusal this is empty and why holds the board's reason.
       line.boardName = entry::acceptedName(value, why);
       // Written as a setting's value, it must read back as itself.
       if (line.boardName &&
           !platform::SettingsFile::readsBack(*line.boardName))
         why = "the settings file cannot keep it as it is";
       // The name must pass both tests; the one above only chooses the message.
       return line.boardName &&
              platform::SettingsFile::readsBack(*line.boardName);
     }},
    {"--replay", "FILE", "watch the game recorded in FILE or a share link",
     [](CommandLine &line, const char *value, std::string &) {
       line.replay = value;
       return *value != '\0';
     }},
    {"--help", nullptr, "show this and quit",
     [](CommandLine &line, const char *, std::string &) {
       line.outcome = CommandLine::Help;
       return true;
     }},
};

// Options are "--name value" or "--name=value"; the game takes no other
// word.
const options::Syntax<CommandLine> kSyntax{
    .options = kOptions,
    .mark = "--",
    .valueAfterEquals = true,
    .doubleDashEnds = false,
    .helpColumn = 19,
};

// The player's words are quoted (a newline or an escape code in them would
// break the one line, or talk to the terminal); the option names are ours.
CommandLine refuse(const char *format, const char *what,
                   const char *more = "") {
  // A new line with the default settings, so options already read before the fault do not reach
  // the caller.
  CommandLine line;
  line.outcome = CommandLine::Refused;
  // Formats with a single %s leave the extra argument unused, which printf allows. A complaint too
  // long for the array is cut to fit.
  std::snprintf(line.complaint, sizeof line.complaint, format, what, more);
  return line;
}

std::string quoted(const char *word) { return replay::quoteField(word, 60); }

} // namespace

CommandLine readCommandLine(int argc, const char *const *argv) {
  CommandLine line;
  const options::Refusal refusal = options::read(argc, argv, kSyntax, line);
  // The strings quoted makes below are temporaries; they last until refuse has copied their text
  // into the complaint.
  switch (refusal.fault) {
  case options::Refusal::None:
    break;
  case options::Refusal::Operand:
    return refuse("seahaul: unexpected argument %s (see seahaul --help)",
                  quoted(refusal.word).c_str());
  case options::Refusal::Unknown:
    return refuse("seahaul: unknown option %s (see seahaul --help)",
                  quoted(refusal.word).c_str());
  case options::Refusal::ValueGiven:
    return refuse("seahaul: %s takes no value (%s)", refusal.option,
                  quoted(refusal.word).c_str());
  case options::Refusal::NoValue:
    return refuse("seahaul: %s needs a value (%s)", refusal.option,
                  refusal.valueName);
  case options::Refusal::BadValue:
    // A reason from the option's own function is shown instead of the value.
    if (!refusal.why.empty())
      return refuse("seahaul: bad value for %s: %s", refusal.option,
                    refusal.why.c_str());
    return refuse("seahaul: bad value %s for %s", quoted(refusal.value).c_str(),
                  refusal.option);
  }
  // Comes after the refusals, so a fault that options::read reports wins over --help, but before
  // the checks of pairs: --help with both --record and --replay still shows the help.
  if (line.outcome == CommandLine::Help)
    return line;
  // The pairs are checked once all options are read, so their order on the command line does not
  // matter.
  if (line.record != nullptr && line.replay != nullptr)
    return refuse("seahaul: %s and %s do not go together", "--record",
                  "--replay");
  // Tests whether a seed was given, not its value. The one message names both options that a seed
  // excludes.
  if (line.seed && (line.daily || line.replay != nullptr))
    return refuse("seahaul: %s goes with neither %s nor --replay", "--seed",
                  "--daily");
  if (line.daily && line.replay != nullptr)
    return refuse("seahaul: %s and %s do not go together", "--daily",
                  "--replay");
  if (line.force && line.record == nullptr)
    return refuse("seahaul: %s goes only with %s", "--force", "--record");
  return line;
}

void printUsage(std::FILE *to) {
  std::fprintf(to, "usage: seahaul [options]\n\n");
  std::fputs(options::helpList(kSyntax).c_str(), to);
}
