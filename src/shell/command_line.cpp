#include "shell/command_line.h"

#include "replay/script.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

struct Option {
  const char *name;
  const char *value; // what the value is called in the usage, or nullptr
  const char *help;
  // False when the value is not one the option takes.
  bool (*apply)(CommandLine &line, const char *value);
};

bool positiveWhole(const char *text, int &out) {
  if (text[0] < '0' || text[0] > '9')
    return false;
  char *end = nullptr;
  errno = 0;
  const long value = std::strtol(text, &end, 10);
  if (*end != '\0' || errno == ERANGE || value < 1 || value > INT_MAX)
    return false;
  out = static_cast<int>(value);
  return true;
}

const Option kOptions[] = {
    {"--fullscreen", nullptr, "start in fullscreen (F11 or Alt+Enter toggles)",
     [](CommandLine &line, const char *) {
       line.fullscreen = true;
       return true;
     }},
    {"--scale", "N",
     "a window N times 800 x 600, or the largest that fits the desktop",
     [](CommandLine &line, const char *value) {
       return positiveWhole(value, line.scale);
     }},
    {"--record", "FILE", "record the keys of this game to FILE (a new file)",
     [](CommandLine &line, const char *value) {
       line.record = value;
       return *value != '\0';
     }},
    {"--force", nullptr, "with --record: write over FILE if it exists",
     [](CommandLine &line, const char *) {
       line.force = true;
       return true;
     }},
    {"--replay", "FILE", "watch the game recorded in FILE",
     [](CommandLine &line, const char *value) {
       line.replay = value;
       return *value != '\0';
     }},
    {"--help", nullptr, "show this and quit",
     [](CommandLine &line, const char *) {
       line.outcome = CommandLine::Help;
       return true;
     }},
};

const Option *find(const char *name, std::size_t length) {
  for (const Option &option : kOptions)
    if (std::strlen(option.name) == length &&
        std::strncmp(option.name, name, length) == 0)
      return &option;
  return nullptr;
}

// The player's words are quoted (a newline or an escape code in them would
// break the one line, or talk to the terminal); the option names are ours.
CommandLine refuse(const char *format, const char *what,
                   const char *more = "") {
  CommandLine line;
  line.outcome = CommandLine::Refused;
  std::snprintf(line.complaint, sizeof line.complaint, format, what, more);
  return line;
}

std::string quoted(const char *word) { return replay::quoteField(word, 60); }

} // namespace

CommandLine readCommandLine(int argc, const char *const *argv) {
  CommandLine line;
  for (int i = 1; i < argc; ++i) {
    const char *word = argv[i];
    if (std::strncmp(word, "--", 2) != 0 || word[2] == '\0')
      return refuse("seahaul: unexpected argument %s (see seahaul --help)",
                    quoted(word).c_str());
    // --name=value or --name value.
    const char *equals = std::strchr(word, '=');
    const std::size_t length = equals != nullptr
                                   ? static_cast<std::size_t>(equals - word)
                                   : std::strlen(word);
    const Option *option = find(word, length);
    if (option == nullptr)
      return refuse("seahaul: unknown option %s (see seahaul --help)",
                    quoted(word).c_str());
    const char *value = nullptr;
    if (option->value == nullptr) {
      if (equals != nullptr)
        return refuse("seahaul: %s takes no value (%s)", option->name,
                      quoted(word).c_str());
    } else if (equals != nullptr) {
      value = equals + 1;
    } else if (i + 1 < argc) {
      value = argv[++i];
    } else {
      return refuse("seahaul: %s needs a value (%s)", option->name,
                    option->value);
    }
    if (!option->apply(line, value))
      return refuse("seahaul: bad value %s for %s", quoted(value).c_str(),
                    option->name);
  }
  if (line.outcome == CommandLine::Help)
    return line;
  if (line.record != nullptr && line.replay != nullptr)
    return refuse("seahaul: %s and %s do not go together", "--record",
                  "--replay");
  if (line.force && line.record == nullptr)
    return refuse("seahaul: %s goes only with %s", "--force", "--record");
  return line;
}

void printUsage(std::FILE *to) {
  std::fprintf(to, "usage: seahaul [options]\n\n");
  for (const Option &option : kOptions) {
    char left[32];
    std::snprintf(left, sizeof left, "%s%s%s", option.name,
                  option.value != nullptr ? " " : "",
                  option.value != nullptr ? option.value : "");
    std::fprintf(to, "  %-16s %s\n", left, option.help);
  }
}
