// seahaul-board: the board of the day's sea. Serves it, plays every stored
// entry again, takes one off, or sends a recording to a board.
#include "board/client_address.h"
#include "board/entry_rules.h"
#include "board/round_check.h"
#include "board/server.h"
#include "board/store.h"
#include "replay/link_reader.h"
#include "replay/script.h"
#include "replay/share_link.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Turns a command line into one of four jobs and the outcome into an exit status. main calls run,
// which answers --help, splits the words after the command into an Arguments and hands that to the
// matching run function. Those functions check their options first, and reverify, remove and
// submit then do their work through a store, a local round checker or an HTTP client. Errors the
// code foresees are printed to stderr and returned as a status, while exceptions travel up to main
// and become statuses there.
constexpr const char *kUsage =
    "usage: seahaul-board serve --db FILE|URL --port N [--bind ADDR]\n"
    "                           [--site DIR] [--data DIR] [--origin URL]...\n"
    "                           [--proxy ADDR]... [--submits-per-minute N]\n"
    "                           [--reads-per-minute N] [--threads N]\n"
    "       seahaul-board reverify --db FILE|URL [--data DIR]\n"
    "       seahaul-board remove ID --db FILE|URL\n"
    "       seahaul-board submit FILE --to URL --name NAME [--score N]\n"
    "                           [--data DIR]\n"
    "\n"
    "serve     the board's API and, with --site, the web release, on\n"
    "          127.0.0.1 unless --bind says otherwise; X-Forwarded-For is\n"
    "          believed only from a --proxy; ends on Ctrl+C or SIGTERM with\n"
    "          status 130 or 143\n"
    "reverify  plays every stored entry again; lists those whose score\n"
    "          would change (exit status 1 when any would)\n"
    "remove    takes an entry off the board (exit status 1 when there is\n"
    "          no such entry; 0 when it was off already, and says so)\n"
    "submit    sends a recording (seahaul --daily --record FILE) to the\n"
    "          board at URL; without --score, plays it here for its score\n"
    "\n"
    "--db is a SQLite file or postgresql://...; serve makes a board that is\n"
    "missing, reverify and remove do not (exit status 3: no such board).\n"
    "--data is the folder with the game's Image/ and Music/ (the working\n"
    "folder). Exit status 2: a bad command line or SEAHAUL_NOW/SEAHAUL_DATE.\n";

// Exit statuses besides 0, 1 and 2 (usage): reverify and remove pointed at
// something that holds no board, which must not read as "no score would
// change" or as one that would.
constexpr int kNoSuchBoard = 3;

// Returns the status as well as printing, so a caller can write "return usageError(...)" and leave
// with 2 in one step.
int usageError(const std::string &message) {
  std::fprintf(stderr, "seahaul-board: %s (see --help)\n", message.c_str());
  return 2;
}

// Accepts text only if the whole of it is a decimal number within min and max, both included. For
// a port, "80" passes, "80x" fails because parsing stops before the end, and "+80", " 80" and ""
// fail because from_chars takes no plus sign, blank or empty text. "70000" also fails, yet value
// already holds 70000 by then, so callers must not use value after a false result.
bool wholeNumber(std::string_view text, long long min, long long max,
                 long long &value) {
  const auto [end, ec] =
      std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size() &&
         value >= min && value <= max;
}

// The command line after the command word, still unchecked. Options keep their order and their
// duplicates, which lets serve gather repeated ones; whether a name is known is left to the
// command.
struct Arguments {
  std::vector<std::string> operands;
  std::vector<std::pair<std::string, std::string>> options;
  std::vector<std::string> flags;
};

// "--name value" pairs and the flags named in `flags`; the rest operands.
bool readArguments(int argc, char **argv, Arguments &out, std::string &error) {
  // Words listed here stand alone and take no value. The old flag stays listed so that it doesn't
  // swallow the next word: in "--behind-proxy --port 80" the port is still read as an option, and
  // serve can give its own message about the flag.
  static constexpr std::string_view kFlags[] = {"--behind-proxy"};
  // Starts at 2 because argv[0] is the program and argv[1] the command.
  for (int i = 2; i < argc; ++i) {
    const std::string_view word = argv[i];
    if (!word.starts_with("--")) {
      out.operands.emplace_back(word);
      continue;
    }
    bool flag = false;
    for (std::string_view f : kFlags)
      flag = flag || f == word;
    if (flag) {
      out.flags.emplace_back(word);
      continue;
    }
    if (i + 1 >= argc) {
      error = std::string(word) + " needs a value";
      return false;
    }
    // The next word is taken as the value whatever it looks like, so "--score -5" works. It also
    // means "--db --data x" stores "--data" as the value of --db and leaves x as an operand.
    out.options.emplace_back(std::string(word), argv[++i]);
  }
  return true;
}

// Fills the options in command line order, so when a single-valued option is repeated the last one
// wins, while --origin and --proxy add up. This differs from optionOf, which the other commands
// use and which takes the first.
int runServe(const Arguments &args) {
  board::ServeOptions options;
  for (const auto &[name, value] : args.options) {
    long long number = 0;
    if (name == "--db") {
      options.db = value;
    } else if (name == "--port") {
      if (!wholeNumber(value, 0, 65535, number))
        return usageError("--port wants a number from 0 to 65535");
      options.port = static_cast<int>(number);
    } else if (name == "--bind") {
      options.bind = value;
    } else if (name == "--site") {
      options.site = value;
    } else if (name == "--data") {
      options.dataDir = value;
    } else if (name == "--origin") {
      options.origins.push_back(value);
    } else if (name == "--proxy") {
      // Stores the address in the form canonicalAddress returns, not as it was typed, so whatever
      // is compared with it needs that same form.
      const std::optional<std::string> address = board::canonicalAddress(value);
      if (!address)
        return usageError("--proxy wants an IP address, not " + value);
      options.proxies.push_back(*address);
    } else if (name == "--submits-per-minute" || name == "--reads-per-minute") {
      // Both limits share one range check; the conditional below picks the field that is assigned.
      // The minimum of 1 means 0 can't be given to switch a limit off.
      if (!wholeNumber(value, 1, 100000000, number))
        return usageError(name + " wants a number from 1 to 100000000");
      (name == "--submits-per-minute" ? options.submitsPerMinute
                                      : options.readsPerMinute) =
          static_cast<double>(number);
    } else if (name == "--threads") {
      if (!wholeNumber(value, 1, 1024, number))
        return usageError("--threads wants a number from 1 to 1024");
      options.threads = static_cast<int>(number);
    } else {
      return usageError("unknown option " + name);
    }
  }
  // It believed any client that sent the header itself.
  if (!args.flags.empty())
    return usageError("--behind-proxy is gone: name the proxy with --proxy "
                      "ADDR");
  if (!args.operands.empty())
    return usageError("serve takes no " + args.operands.front());
  if (options.db.empty())
    return usageError("serve needs --db");
  // A test's stand-in for now is checked once, at start: a bad one would
  // otherwise refuse every round.
  board::BoardTime now;
  std::string error;
  if (!board::boardNow(now, error)) {
    std::fprintf(stderr, "seahaul-board: %s\n", error.c_str());
    return 2;
  }
  return board::serve(options);
}

// Returns the value of the first option with that name. A missing option and one given as "" both
// come back empty, so callers treat them alike: --score "" makes submit play the recording itself.
std::string optionOf(const Arguments &args, const std::string &name) {
  for (const auto &[n, value] : args.options)
    if (n == name)
      return value;
  return {};
}

// Checks that the options given are all among those the command knows, and otherwise names the
// first stranger in unknown. Flags are refused too, since no command that calls this takes one. It
// doesn't look at operands or at whether a needed option is there.
bool onlyOptions(const Arguments &args,
                 std::initializer_list<std::string_view> known,
                 std::string &unknown) {
  for (const auto &[name, value] : args.options) {
    bool found = false;
    for (std::string_view k : known)
      found = found || k == name;
    if (!found) {
      unknown = name;
      return false;
    }
  }
  if (!args.flags.empty()) {
    unknown = args.flags.front();
    return false;
  }
  return true;
}

// Plays the stored recordings through the checker and compares the outcome with what the store
// holds. It changes no score; the one thing it writes is a missing play hash.
int runReverify(const Arguments &args) {
  std::string unknown;
  if (!onlyOptions(args, {"--db", "--data"}, unknown))
    return usageError("unknown option " + unknown);
  if (optionOf(args, "--db").empty() || !args.operands.empty())
    return usageError("reverify needs --db and nothing else");
  std::string error;
  board::RoundChecker checker;
  const std::string data = optionOf(args, "--data");
  std::unique_ptr<board::Store> store =
      board::openStore(optionOf(args, "--db"), board::Opening::Existing);
  if (!checker.start(data.empty() ? "." : data, error)) {
    std::fprintf(stderr, "seahaul-board: %s\n", error.c_str());
    return 1;
  }
  long long checked = 0;
  long long changed = 0;
  store->forEach([&](const board::Entry &entry) {
    ++checked;
    // Declared inside the callback so that an entry starts with an empty header and event list,
    // with nothing carried over from the one before.
    replay::ScriptHeader header;
    std::vector<replay::Event> events;
    // The store holds the bare recording, while checkLink takes a link, so the link is built again
    // from the mark and the base64url text.
    const std::string link =
        std::string(replay::kWatchMark) + replay::toBase64Url(entry.recording);
    const board::RoundResult result =
        board::checkLink(checker, link, header, events);
    // An entry stored before the board told plays apart gets its play
    // noted, so that another recording of it is known.
    if (result.accepted && entry.playHash.empty())
      store->notePlay(entry.id, board::playHash(result));
    // Both numbers must match. An entry stored as score 120 with biggest haul 40 that now gives
    // 120 and 45 counts as changed, though its score is the same. The return only ends this
    // entry's callback, and the walk goes on.
    if (result.accepted && result.score == entry.score &&
        result.biggestHaul == entry.biggestHaul)
      return;
    // Reached by entries with other numbers and by those now refused. Entries taken off the board
    // count as well and are marked "(removed)" in the output.
    ++changed;
    if (result.accepted)
      std::printf("entry %lld of %s: scores %d, not %d (biggest haul %d, "
                  "not %d)%s\n",
                  static_cast<long long>(entry.id), entry.day.c_str(),
                  result.score, entry.score, result.biggestHaul,
                  entry.biggestHaul, entry.removed ? " (removed)" : "");
    else
      std::printf("entry %lld of %s: now refused: %s%s\n",
                  static_cast<long long>(entry.id), entry.day.c_str(),
                  result.reason.c_str(), entry.removed ? " (removed)" : "");
  });
  std::printf("%lld entries played again, %lld would change\n", checked,
              changed);
  return changed == 0 ? 0 : 1;
}

int runRemove(const Arguments &args) {
  std::string unknown;
  if (!onlyOptions(args, {"--db"}, unknown))
    return usageError("unknown option " + unknown);
  long long id = 0;
  // Operands are counted before the first is read, so operands[0] exists when wholeNumber gets it.
  // Entry numbers start at 1, so 0 and negative numbers are refused here without opening the
  // store.
  if (args.operands.size() != 1 ||
      !wholeNumber(args.operands[0], 1, INT64_MAX, id))
    return usageError("remove needs one entry number");
  if (optionOf(args, "--db").empty())
    return usageError("remove needs --db");
  std::unique_ptr<board::Store> store =
      board::openStore(optionOf(args, "--db"), board::Opening::Existing);
  switch (store->remove(id)) {
  case board::Removal::NoSuchEntry:
    std::fprintf(stderr, "seahaul-board: there is no entry %lld\n", id);
    return 1;
  case board::Removal::AlreadyOff:
    std::printf("entry %lld was already off the board\n", id);
    return 0;
  case board::Removal::Removed:
    break;
  }
  std::printf("entry %lld is off the board\n", id);
  return 0;
}

// Lets unique_ptr close the file on each return path of submit. unique_ptr doesn't call its
// deleter for a null pointer, so a failed fopen never reaches fclose.
struct FileCloser {
  void operator()(std::FILE *f) const { std::fclose(f); }
};

// Reads a recording, settles the score to claim, packs the recording into a link and posts it. A
// recording that can't be opened or parsed gives status 2, like a bad command line; a refused
// round or a failed post gives 1.
int runSubmit(const Arguments &args) {
  std::string unknown;
  if (!onlyOptions(args, {"--to", "--name", "--score", "--data"}, unknown))
    return usageError("unknown option " + unknown);
  if (args.operands.size() != 1)
    return usageError("submit needs one recording");
  const std::string to = optionOf(args, "--to");
  const std::string name = optionOf(args, "--name");
  if (to.empty() || name.empty())
    return usageError("submit needs --to URL and --name NAME");
  const std::string &path = args.operands[0];
  replay::ScriptHeader header;
  std::vector<replay::Event> events;
  std::string error;
  const std::unique_ptr<std::FILE, FileCloser> in(
      std::fopen(path.c_str(), "rb"));
  if (!in) {
    std::fprintf(stderr, "seahaul-board: cannot read %s: %s\n", path.c_str(),
                 std::strerror(errno));
    return 2;
  }
  if (!replay::readScript(
          in.get(), replay::quoteField(path, 200), header, error,
          [&events](const replay::Event &e) { events.push_back(e); })) {
    std::fprintf(stderr, "seahaul-board: %s\n", error.c_str());
    return 2;
  }
  long long score = 0;
  const std::string claimed = optionOf(args, "--score");
  // With --score the recording isn't played here, so --data has no effect and the claim goes out
  // as given, provided it fits in 32 bits.
  if (!claimed.empty()) {
    if (!wholeNumber(claimed, INT32_MIN, INT32_MAX, score))
      return usageError("--score wants a whole number");
  } else {
    // The board plays it anyway; here it tells what to claim.
    board::RoundChecker checker;
    const std::string data = optionOf(args, "--data");
    if (!checker.start(data.empty() ? "." : data, error)) {
      std::fprintf(stderr, "seahaul-board: %s\n", error.c_str());
      return 1;
    }
    // The checks that need no play come first, and play runs only if they find nothing. Otherwise
    // result is just a default value that must not be read, which is why the condition and the
    // message below look at before first.
    std::string before = board::refusalBeforePlay(header, events);
    const board::RoundResult result =
        before.empty() ? checker.play(header, events) : board::RoundResult{};
    if (!before.empty() || !result.accepted) {
      std::fprintf(stderr, "seahaul-board: no board round: %s\n",
                   before.empty() ? result.reason.c_str() : before.c_str());
      return 1;
    }
    score = result.score;
  }
  const std::string link = replay::linkFragment(header, events);
  // "http://host:port" and the path after it.
  const std::size_t scheme = to.find("://");
  const std::size_t slash =
      to.find('/', scheme == std::string::npos ? 0 : scheme + 3);
  const std::string origin = to.substr(0, slash);
  std::string base = slash == std::string::npos ? "" : to.substr(slash);
  // Drops trailing slashes so that "/sea/" posts to "/sea/api/rounds" and not "/sea//api/rounds".
  while (!base.empty() && base.back() == '/')
    base.pop_back();
  httplib::Client client(origin);
  // Both limits are in seconds. The read limit has to leave the board time to play the round
  // before it answers.
  client.set_connection_timeout(10);
  client.set_read_timeout(30);
  const nlohmann::json body = {
      {"link", link}, {"name", name}, {"score", score}};
  // dump throws when name isn't valid UTF-8; main then prints the error and ends with 1.
  const httplib::Result res =
      client.Post(base + "/api/rounds", body.dump(), "application/json");
  // False only when no response came back at all. A refusal by the board is still a response, so
  // its status and body are printed below and the exit status is 1.
  if (!res) {
    std::fprintf(stderr, "seahaul-board: cannot reach %s: %s\n", to.c_str(),
                 httplib::to_string(res.error()).c_str());
    return 1;
  }
  std::printf("%d %s\n", res->status, res->body.c_str());
  return res->status == 200 || res->status == 201 ? 0 : 1;
}

int run(int argc, char **argv) {
  // Help that was asked for goes to stdout with status 0; a call with no command gets the same
  // text on stderr with status 2. The argc test comes first because argv[1] can't be compared when
  // it isn't there.
  if (argc < 2 || std::strcmp(argv[1], "--help") == 0) {
    std::fputs(kUsage, argc < 2 ? stderr : stdout);
    return argc < 2 ? 2 : 0;
  }
  const std::string command = argv[1];
  Arguments args;
  std::string error;
  if (!readArguments(argc, argv, args, error))
    return usageError(error);
  if (command == "serve")
    return runServe(args);
  if (command == "reverify")
    return runReverify(args);
  if (command == "remove")
    return runRemove(args);
  if (command == "submit")
    return runSubmit(args);
  return usageError("unknown command " + command);
}

} // namespace

// Handlers are tried in order, so NoSuchBoard must stay ahead of the general one. Otherwise a
// missing board could end with 1, which from reverify means that some entry would change.
int main(int argc, char **argv) {
  try {
    return run(argc, argv);
  } catch (const board::NoSuchBoard &e) {
    std::fprintf(stderr, "seahaul-board: %s\n", e.what());
    return kNoSuchBoard;
  } catch (const std::exception &e) {
    std::fprintf(stderr, "seahaul-board: %s\n", e.what());
    return 1;
  }
}
