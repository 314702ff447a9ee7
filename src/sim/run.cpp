#include "sim/run.h"

#include "core/game_state.h"
#include "platform/api/key_codes.h"
#include "platform/api/platform.h"
#include "platform/headless/headless.h"
#include "platform/os/instance_lock.h"
#include "platform/os/written_file.h"
#include "replay/script.h"
#include "shell/daily_sea.h"
#include "shell/frame_loop.h"
#include "shell/hiscore_file.h"
#include "shell/options.h"
#include "shell/own_files.h"
#include "shell/start_up.h"
#include "shell/texts.h"
#include "sim/trace.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>
#include <vector>

namespace sim {

using replay::Action;
using replay::Event;
using replay::parseDecimal;
using replay::quoteField;
using replay::ScriptHeader;

namespace {

namespace headless = platform::headless;

// The help's text around its table of options; the key names come from the
// keys' own table.
constexpr const char *kUsageHead =
    "usage: seahaul-sim [--seed N] [--ticks N] [--trace FILE] [--draws]\n"
    "                   [--frames DIR] [--every K] [--save-best] [SCRIPT]\n"
    "\n"
    "Runs seahaul without a window, its keyboard read from SCRIPT, and writes\n"
    "one JSON line per tick: the game's state and the calls the tick made.\n"
    "\n";

constexpr const char *kUsageScriptLines =
    "Script lines are TICK ACTION [KEY...]: '12 down Z', '14 up Z',\n";

constexpr const char *kUsageTail =
    "Before the first event, 'seed N' and 'best N' (as 'seahaul --record'\n"
    "writes them) give the seed and the best score HiScore.dat held; with a\n"
    "'best' line, HiScore.dat is neither read nor written (see --save-best).\n"
    "A new best that cannot be saved is said in one line on standard error.\n"
    "Image/, Music/ and HiScore.dat are used from the working directory; like\n"
    "the game, the simulator keeps out of a folder where a copy already runs.\n"
    "Exit status 0, or 2 with a one-line message for a bad option, a bad\n"
    "script, a held folder or a file that cannot be written.\n";

// The lines of the help's prose are about this long.
constexpr std::size_t kUsageWidth = 70;

int failWith(const Streams &io, const std::string &message) {
  std::fprintf(io.err, "seahaul-sim: %s\n", message.c_str());
  return 2;
}

// A whole number from `min` to `max`, or false and what is wrong with it.
bool wholeNumber(const char *text, std::uint64_t min, std::uint64_t max,
                 std::uint64_t &value, std::string &why) {
  if (parseDecimal(text, max, value) && value >= min)
    return true;
  why = "wants a whole number from " + std::to_string(min) + " to " +
        std::to_string(max) + ", got " + quoteField(text);
  return false;
}

bool nonEmpty(const char *text, std::string &value, std::string &why) {
  if (*text == '\0') {
    why = "needs a non-empty value";
    return false;
  }
  value = text;
  return true;
}

const options::Option<Options> kOptions[] = {
    {"--seed", "N",
     "seed of the random generator, 0 to 4294967295; wins\n"
     "over the script's seed line (that line, else 1)",
     [](Options &o, const char *value, std::string &why) {
       std::uint64_t number = 0;
       if (!wholeNumber(value, 0, UINT32_MAX, number, why))
         return false;
       o.seed = static_cast<std::uint32_t>(number);
       return true;
     }},
    {"--ticks", "N",
     "stop after N iterations of the frame loop, if the game\n"
     "has not ended before (3000)",
     [](Options &o, const char *value, std::string &why) {
       return wholeNumber(value, 0, UINT32_MAX, o.ticks, why);
     }},
    {"--trace", "FILE", "where the trace goes; - is standard output (-)",
     [](Options &o, const char *value, std::string &why) {
       return nonEmpty(value, o.trace, why);
     }},
    {"--draws", nullptr, "add every drawing call of a tick to its line",
     [](Options &o, const char *, std::string &) {
       o.draws = true;
       return true;
     }},
    {"--frames", "DIR",
     "also save each tick's picture as DIR/tick-NNNNNN.png\n"
     "(DIR is created if missing)",
     [](Options &o, const char *value, std::string &why) {
       return nonEmpty(value, o.frames, why);
     }},
    {"--every", "K",
     "with --frames, only the pictures of ticks K, 2K, 3K, ...\n"
     "(1)",
     [](Options &o, const char *value, std::string &why) {
       return wholeNumber(value, 1, UINT32_MAX, o.every, why);
     }},
    {"--save-best", nullptr,
     "with a script that has a 'best' line: save a new best\n"
     "to HiScore.dat all the same (only when it beats the\n"
     "file's)",
     [](Options &o, const char *, std::string &) {
       o.saveBest = true;
       return true;
     }},
    {"--lang", "ja|en", "the language of the result screen's lines (ja)",
     [](Options &o, const char *value, std::string &) {
       o.language = value;
       return isLanguage(o.language);
     }},
    // Asked for help, the words after it go unread.
    {"--help", nullptr, "this text",
     [](Options &o, const char *, std::string &) {
       o.help = true;
       return true;
     },
     /*last=*/true},
};

// Options are "--name value" (a mistyped "-x" is an unknown option, not a
// script); "--" ends them, and the one word that is no option is the script.
const options::Syntax<Options> kSyntax{
    .options = kOptions,
    .mark = "-",
    .valueAfterEquals = false,
    .doubleDashEnds = true,
    .operand =
        [](Options &o, const char *word, std::string &why) {
          if (o.script) {
            why = "only one script, got " + quoteField(*o.script, 200) +
                  " and " + quoteField(word, 200);
            return false;
          }
          o.script = word;
          return true;
        },
    .operandName = "SCRIPT",
    .operandHelp = "the key script; - is standard input; none: no key is\n"
                   "ever pressed",
    .helpColumn = 16,
};

std::string usage() {
  std::string keys = "'900 close'; ticks go from 1 to 2592000 (a day). Keys:";
  for (const platform::KeyName &key : platform::kKeyNames)
    keys.append(" ").append(key.name);
  keys += ", or a scan code from 0 to " +
          std::to_string(platform::kKeyCount - 1) +
          ". Blank lines and lines starting with # are ignored.";
  return kUsageHead + options::helpList(kSyntax) + "\n" + kUsageScriptLines +
         options::wrapped(keys, kUsageWidth) + kUsageTail;
}

struct FileCloser {
  void operator()(std::FILE *f) const { std::fclose(f); }
};

// The script at `path` (- for the standard input), streamed into `events`.
bool readScriptFile(const std::string &path, const Streams &io,
                    std::vector<Event> &events, ScriptHeader &header,
                    std::string &error) {
  const auto collect = [&events](const Event &e) { events.push_back(e); };
  const std::string name = quoteField(path, 200);
  if (path == "-")
    return replay::readScript(io.in, name, header, error, collect);
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
  if (!file) {
    error = "cannot read the script " + name + ": " + std::strerror(errno);
    return false;
  }
  return replay::readScript(file.get(), name, header, error, collect);
}

// True when `output` names the file `input` names (a link to it included):
// writing the one would destroy the other before it was read.
bool sameFile(const std::string &input, const std::string &output) {
  std::error_code ec;
  return std::filesystem::equivalent(input, output, ec) && !ec;
}

void applyEvent(const Event &e) {
  switch (e.action) {
  case Action::Down:
    headless::setKey(e.scanCode, true);
    break;
  case Action::Up:
    headless::setKey(e.scanCode, false);
    break;
  case Action::Close:
    headless::closeWindowAtNextMessages();
    break;
  }
}

std::string framePath(const std::string &dir, std::uint64_t tick) {
  char name[40];
  std::snprintf(name, sizeof name, "tick-%06llu.png",
                static_cast<unsigned long long>(tick));
  return (std::filesystem::path(dir) / name).string();
}

} // namespace

bool parseOptions(int argc, const char *const *argv, Options &options,
                  std::string &error) {
  const options::Refusal refusal = options::read(argc, argv, kSyntax, options);
  switch (refusal.fault) {
  case options::Refusal::None:
    return true;
  case options::Refusal::Operand:
    error = refusal.why;
    break;
  // With no "--name=value", "--draws=1" is an unknown option.
  case options::Refusal::Unknown:
  case options::Refusal::ValueGiven:
    error = "unknown option " + quoteField(refusal.word) + " (see --help)";
    break;
  case options::Refusal::NoValue:
    error = std::string(refusal.option) + " needs a value";
    break;
  case options::Refusal::BadValue:
    error = std::string(refusal.option) + " " + refusal.why;
    break;
  }
  return false;
}

int runSimulator(int argc, const char *const *argv, const Streams &io) {
  Options options;
  std::string error;
  if (!parseOptions(argc, argv, options, error))
    return failWith(io, error);
  if (options.help) {
    if (std::fputs(usage().c_str(), io.out) >= 0 && std::fflush(io.out) == 0)
      return 0;
    return failWith(io, std::string("cannot write the help: ") +
                            std::strerror(errno));
  }

  std::vector<Event> events;
  ScriptHeader header;
  if (options.script && options.script != "-" && options.trace != "-" &&
      sameFile(*options.script, options.trace))
    return failWith(io, "the trace " + quoteField(options.trace, 200) +
                            " would write over the script it reads");
  if (options.script &&
      !readScriptFile(*options.script, io, events, header, error))
    return failWith(io, error);

  // The round ends of the run may write "HiScore.dat", which a game running
  // in the same folder writes too.
  platform::InstanceLock lock;
  if (const auto locked = lock.acquire();
      locked == platform::InstanceLock::Result::TakenByAnother ||
      locked == platform::InstanceLock::Result::Unusable)
    return failWith(io, lock.refusal(locked));

  // Only a valid run touches the trace file and the frames folder, and
  // neither may be one of the game's own files.
  const std::vector<std::string> ownFiles = gameOwnFiles();
  std::string own;
  if (options.trace != "-" &&
      platform::isOwnFile(options.trace.c_str(), ownFiles, own))
    return failWith(io, "the trace " + quoteField(options.trace, 200) +
                            " would write over the game's own file " + own);
  if (!options.frames.empty() &&
      platform::isOwnFile(options.frames.c_str(), ownFiles, own))
    return failWith(io, "the frames folder " + quoteField(options.frames, 200) +
                            " would take the place of the game's own file " +
                            own);
  std::unique_ptr<std::FILE, FileCloser> traceFile;
  std::FILE *trace = io.out;
  if (options.trace != "-") {
    traceFile.reset(std::fopen(options.trace.c_str(), "wb"));
    if (!traceFile)
      return failWith(io, "cannot write the trace " +
                              quoteField(options.trace, 200) + ": " +
                              std::strerror(errno));
    trace = traceFile.get();
  }
  const bool frames = !options.frames.empty();
  if (frames) {
    std::error_code ec;
    std::filesystem::create_directories(options.frames, ec);
    if (ec || !std::filesystem::is_directory(options.frames, ec))
      return failWith(io, "cannot make the frames folder " +
                              quoteField(options.frames, 200) +
                              (ec ? ": " + ec.message() : std::string()));
  }

  // The backend and the game state start fresh, as in a new process.
  headless::resetForTest();
  resetGameState();
  chooseLanguage(options.language);
  // A seed on the command line wins over the recording's own.
  const std::uint32_t seed = options.seed.value_or(header.seed.value_or(1));
  platform::seedRandom(game.random, seed);
  // As the game does: a date's seed is the sea of the day, whose every round
  // starts from it.
  if (dateOfSeed(seed))
    game.seaOfTheDay = seed;
  // A recording's best stands for what "HiScore.dat" held when it was made,
  // on somebody else's machine perhaps: a best reached from it is the
  // recording's, not the player's, and stays in memory unless asked for.
  setHiScoreSource(HiScoreSource{header.best, !header.best || options.saveBest,
                                 "seahaul-sim"});
  headless::setRecording(true);
  startGame();
  TraceWriter writer(options.draws);
  writer.learnCatalogue();

  std::size_t next = 0;
  int status = 0;
  for (std::uint64_t tick = 1; tick <= options.ticks; ++tick) {
    for (; next < events.size() && events[next].tick == tick; ++next)
      applyEvent(events[next]);
    // Every tick clears the back buffer and draws its whole picture anew, so
    // only the ticks whose picture is saved need to be rasterised.
    const bool saveFrame = frames && tick % options.every == 0;
    headless::setRendering(saveFrame);
    headless::resetPresentCount();
    headless::clearCalls();
    if (!runTick())
      break;
    if (!writer.writeTick(tick, trace)) {
      status = failWith(io, "cannot write the trace " +
                                quoteField(options.trace, 200) + ": " +
                                std::strerror(errno));
      break;
    }
    if (saveFrame) {
      const std::string path = framePath(options.frames, tick);
      // A link of a frame's name may lead anywhere.
      if (platform::isOwnFile(path.c_str(), ownFiles, own)) {
        status =
            failWith(io, "cannot write the frame " + quoteField(path, 200) +
                             ": it is the game's own file " + own);
        break;
      }
      if (!headless::saveBackBuffer(path.c_str())) {
        status =
            failWith(io, "cannot write the frame " + quoteField(path, 200));
        break;
      }
    }
  }
  endGame();

  if (status == 0 && (std::fflush(trace) != 0 || std::ferror(trace) != 0))
    status = failWith(io, "cannot write the trace " +
                              quoteField(options.trace, 200) + ": " +
                              std::strerror(errno));
  return status;
}

} // namespace sim
