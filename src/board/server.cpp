#include "board/server.h"

#include "board/client_address.h"
#include "board/entry_json.h"
#include "board/entry_rules.h"
#include "board/rate_limit.h"
#include "board/recording_hash.h"
#include "board/round_check.h"
#include "board/router.h"
#include "board/site.h"
#include "board/store.h"
#include "entry/board_name.h"
#include "replay/link_reader.h"
#include "replay/share_link.h"
#include "shell/daily_sea.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string_view>

namespace board {

namespace {

using nlohmann::json;

// The request's body is refused past this, before it is read whole.
constexpr std::size_t kMostBodyBytes = 64 * 1024;
constexpr int kMostBoardLimit = 100;
// The score of a round stops at the top of 32 bits (fisher/net.cpp).
constexpr std::int64_t kMostScore = INT32_MAX;

// The page may run only the script files it was served with.
constexpr const char *kPagePolicy =
    "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; "
    "style-src 'self' 'unsafe-inline'; img-src 'self' data: blob:; "
    "media-src 'self' blob: data:; connect-src 'self'; worker-src 'self'; "
    "manifest-src 'self'; object-src 'none'; base-uri 'none'; "
    "frame-ancestors 'none'; form-action 'none'";

std::string withCommas(std::int64_t n) {
  // The magnitude in unsigned arithmetic: -n has no value for the least
  // 64-bit number.
  const std::uint64_t magnitude =
      n < 0 ? 0 - static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n);
  const std::string digits = std::to_string(magnitude);
  std::string out = n < 0 ? "-" : "";
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0)
      out += ',';
    out += digits[i];
  }
  return out;
}

std::string dumped(const json &j) {
  return j.dump(-1, ' ', false, json::error_handler_t::replace);
}

void answer(httplib::Response &res, int status, const json &body) {
  res.status = status;
  res.set_header("Cache-Control", "no-store");
  res.set_content(dumped(body), "application/json");
}

void refuse(httplib::Response &res, int status, const std::string &reason) {
  answer(res, status, json{{"error", reason}});
}

// The clock read for logs: the time of day in UTC to the millisecond.
std::string logTime() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char text[40];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &utc);
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                      now.time_since_epoch())
                      .count() %
                  1000;
  char out[48];
  std::snprintf(out, sizeof out, "%s.%03dZ", text, static_cast<int>(ms));
  return out;
}

std::int64_t nowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

thread_local std::chrono::steady_clock::time_point requestStart;

extern "C" void stopServing(int signal) { Front::stopFromSignal(signal); }

// A media type in any case, with parameters or none: "Application/JSON;
// charset=UTF-8" is JSON.
bool isJson(std::string_view type) {
  type = type.substr(0, type.find(';'));
  while (!type.empty() && (type.front() == ' ' || type.front() == '\t'))
    type.remove_prefix(1);
  while (!type.empty() && (type.back() == ' ' || type.back() == '\t'))
    type.remove_suffix(1);
  constexpr std::string_view kJson = "application/json";
  return type.size() == kJson.size() &&
         std::equal(
             type.begin(), type.end(), kJson.begin(), [](char a, char b) {
               return (a >= 'A' && a <= 'Z' ? char(a - 'A' + 'a') : a) == b;
             });
}

class Board {
public:
  Board(const ServeOptions &options, Store &store, RoundChecker &checker,
        const Site &site)
      : options_(options), store_(store), checker_(checker), site_(site),
        submits_(options.submitsPerMinute), reads_(options.readsPerMinute),
        notingPlays_([this](std::stop_token stop) { notePlays(stop); }) {}

  void route(httplib::Server &server) {
    // The front reads bodies under the same cap; this one is the router's
    // own, should a body ever reach it longer.
    server.set_payload_max_length(kMostBodyBytes);
    // What the answers' Keep-Alive says: the front's own limits.
    server.set_keep_alive_max_count(FrontLimits{}.mostRequestsPerConnection);
    server.set_keep_alive_timeout(
        std::chrono::duration_cast<std::chrono::seconds>(FrontLimits{}.idleTime)
            .count());
    server.set_pre_routing_handler(
        [](const httplib::Request &, httplib::Response &) {
          requestStart = std::chrono::steady_clock::now();
          return httplib::Server::HandlerResponse::Unhandled;
        });
    server.set_post_routing_handler(
        [this](const httplib::Request &req, httplib::Response &res) {
          res.set_header("X-Content-Type-Options", "nosniff");
          allowOrigin(req, res);
        });
    // One line a request: no names, no recordings, no addresses; the
    // body's bytes as sent (a page's file compressed, if it was).
    server.set_logger(
        [](const httplib::Request &req, const httplib::Response &res) {
          const double ms = std::chrono::duration<double, std::milli>(
                                std::chrono::steady_clock::now() - requestStart)
                                .count();
          std::fprintf(stderr, "%s %d %s %s %.1fms %zuB\n", logTime().c_str(),
                       res.status, req.method.c_str(), req.path.c_str(), ms,
                       res.body.size() + res.content_length_);
        });
    server.set_error_handler(
        [](const httplib::Request &, httplib::Response &res) {
          if (!res.body.empty())
            return;
          const char *reason = res.status == 413
                                   ? "the request is larger than 64 KiB"
                               : res.status == 404 ? "there is nothing here"
                                                   : "the request is refused";
          refuse(res, res.status, reason);
        });
    server.set_exception_handler([](const httplib::Request &,
                                    httplib::Response &res,
                                    std::exception_ptr failure) {
      try {
        std::rethrow_exception(failure);
      } catch (const StoreCannotWrite &e) {
        std::fprintf(stderr, "%s database: %s\n", logTime().c_str(), e.what());
        res.set_header("Retry-After", "30");
        refuse(res, 503,
               "the board cannot store rounds just now; try again "
               "later");
      } catch (const StoreUnavailable &e) {
        std::fprintf(stderr, "%s database: %s\n", logTime().c_str(), e.what());
        res.set_header("Retry-After", "5");
        refuse(res, 503,
               "the board's database cannot be reached; try again "
               "soon");
      } catch (const std::exception &e) {
        std::fprintf(stderr, "%s failed: %s\n", logTime().c_str(), e.what());
        refuse(res, 500, "the board failed to answer");
      }
    });

    server.Options(
        "/api/.*", [this](const httplib::Request &req, httplib::Response &res) {
          if (!originAllowed(req)) {
            res.status = 403;
            return;
          }
          res.status = 204;
          res.set_header("Access-Control-Allow-Methods", "GET, POST");
          res.set_header("Access-Control-Allow-Headers", "Content-Type");
          res.set_header("Access-Control-Max-Age", "600");
        });
    server.Post("/api/rounds",
                [this](const httplib::Request &req, httplib::Response &res) {
                  if (limited(submits_, req, res))
                    return;
                  submit(req, res);
                });
    server.Get("/api/board",
               [this](const httplib::Request &req, httplib::Response &res) {
                 if (limited(reads_, req, res))
                   return;
                 showBoard(req, res);
               });
    server.Get(R"(/api/rounds/(\d{1,18}))",
               [this](const httplib::Request &req, httplib::Response &res) {
                 if (limited(reads_, req, res))
                   return;
                 showEntry(req, res);
               });
    server.Get(
        "/health", [this](const httplib::Request &, httplib::Response &res) {
          const int schema = store_.schemaVersion();
          // Reachable but unable to store: a balancer should send rounds to
          // another server.
          if (const std::string why = store_.cannotStore(); !why.empty()) {
            res.set_header("Retry-After", "30");
            answer(res, 503,
                   json{{"ok", false}, {"schema", schema}, {"error", why}});
            return;
          }
          answer(res, 200, json{{"ok", true}, {"schema", schema}});
        });
    if (!site_.empty())
      server.Get(".*", [this](const httplib::Request &req,
                              httplib::Response &res) { servePage(req, res); });
  }

private:
  std::string clientOf(const httplib::Request &req) const {
    std::vector<std::string> forwarded;
    if (!options_.proxies.empty())
      for (std::size_t i = 0; i < req.get_header_value_count("X-Forwarded-For");
           ++i)
        forwarded.push_back(req.get_header_value("X-Forwarded-For", i));
    return clientAddress(req.remote_addr, forwarded, options_.proxies);
  }

  bool limited(RateLimit &limit, const httplib::Request &req,
               httplib::Response &res) {
    int retry = 0;
    if (limit.take(clientOf(req), retry))
      return false;
    res.set_header("Retry-After", std::to_string(retry));
    refuse(res, 429,
           "too many requests; try again in " + std::to_string(retry) + " s");
    return true;
  }

  bool originAllowed(const httplib::Request &req) const {
    const std::string origin = req.get_header_value("Origin");
    for (const std::string &allowed : options_.origins)
      if (origin == allowed)
        return true;
    return false;
  }

  void allowOrigin(const httplib::Request &req, httplib::Response &res) const {
    if (!req.path.starts_with("/api/"))
      return;
    res.set_header("Vary", "Origin");
    if (originAllowed(req))
      res.set_header("Access-Control-Allow-Origin",
                     req.get_header_value("Origin"));
  }

  void submit(const httplib::Request &req, httplib::Response &res) {
    if (!isJson(req.get_header_value("Content-Type"))) {
      refuse(res, 415, "the body must be application/json");
      return;
    }
    json body;
    try {
      body = json::parse(req.body);
    } catch (const json::parse_error &e) {
      refuse(res, 400, std::string("the body is not JSON: ") + e.what());
      return;
    } catch (const json::exception &) {
      // A number past what a double holds (1e400, or thousands of digits):
      // the client's mistake, and its digits stay out of the answer and the
      // log.
      refuse(res, 400, "the body holds a number too large to read");
      return;
    }
    if (!body.is_object()) {
      refuse(res, 400, "the body must be a JSON object");
      return;
    }
    for (const char *field : {"link", "name", "score"})
      if (!body.contains(field)) {
        refuse(res, 400, std::string("the field \"") + field + "\" is missing");
        return;
      }
    if (!body["link"].is_string() || !body["name"].is_string()) {
      refuse(res, 400, "\"link\" and \"name\" must be strings");
      return;
    }
    if (!body["score"].is_number_integer()) {
      refuse(res, 400, "\"score\" must be a whole number");
      return;
    }
    // A round's score runs from 0 up to where it stops, the top of 32 bits;
    // any other claim is refused before the rest is read. JSON's numbers
    // past 63 bits come as unsigned, which a signed read would wrap.
    const json &score = body["score"];
    if (score.is_number_unsigned()
            ? score.get<std::uint64_t>() > kMostScore
            : score.get<std::int64_t>() < 0 ||
                  score.get<std::int64_t>() > kMostScore) {
      refuse(res, 422,
             "no round scores " + score.dump() + ": a score is from 0 to " +
                 withCommas(kMostScore));
      return;
    }
    const std::int64_t claimed = score.get<std::int64_t>();
    std::string why;
    const std::optional<std::string> name =
        entry::acceptedName(body["name"].get<std::string>(), why);
    if (!name) {
      refuse(res, 422, why);
      return;
    }
    std::string link = body["link"].get<std::string>();
    if (link.find('#') == std::string::npos)
      link.insert(0, replay::kWatchMark);

    // Decoded under the link's caps, then the cheap rules, then the play.
    replay::ScriptHeader header;
    std::vector<replay::Event> events;
    std::string error;
    if (!replay::readShareLink(link, header, events, error)) {
      refuse(res, 422, "the link is refused: " + error);
      return;
    }
    const std::string before = refusalBeforePlay(header, events);
    if (!before.empty()) {
      refuse(res, 422, before);
      return;
    }
    BoardTime now;
    if (!boardNow(now, error)) {
      std::fprintf(stderr, "%s clock: %s\n", logTime().c_str(), error.c_str());
      refuse(res, 500, "the board's clock is wrong");
      return;
    }
    const std::string day = *dateOfSeed(*header.seed);
    if (const std::string closed = closedDayReason(day, now); !closed.empty()) {
      refuse(res, 422, closed);
      return;
    }
    // A recording on the board already was played when it came: a page
    // that sends a round again gets its entry without a second play.
    const std::string packed = replay::packRecording(header, events);
    const std::string hash = recordingHash(packed);
    if (const std::optional<Entry> known = store_.findRecording(hash)) {
      answerKnown(res, *known, claimed);
      return;
    }
    const RoundResult result = checker_.play(header, events);
    if (!result.accepted) {
      refuse(res, 422, result.reason);
      return;
    }
    // The same play in another recording (another best, close, name, or
    // keys that play no part) is the entry it already is, or stays off.
    const std::string play = playHash(result);
    if (const std::optional<Entry> known = store_.findPlay(play)) {
      answerKnown(res, *known, claimed);
      return;
    }
    if (claimed != result.score) {
      refuse(res, 422,
             "the recording scores " + withCommas(result.score) + ", not " +
                 withCommas(claimed));
      return;
    }
    Entry entry;
    entry.day = day;
    entry.name = *name;
    entry.score = result.score;
    entry.biggestHaul = result.biggestHaul;
    entry.recording = replay::deflateForLink(packed);
    entry.recordingHash = hash;
    entry.playHash = play;
    entry.receivedMs = nowMs();
    bool stored = false;
    const Entry kept = store_.add(entry, stored);
    if (!stored && kept.score != claimed) {
      answerKnown(res, kept, claimed);
      return;
    }
    answerEntry(res, kept, stored);
  }

  // A round the board has: taken off for good, or its entry, if the claim
  // is its score.
  void answerKnown(httplib::Response &res, const Entry &known,
                   std::int64_t claimed) {
    if (!known.removed && claimed != known.score) {
      refuse(res, 422,
             "the recording scores " + withCommas(known.score) + ", not " +
                 withCommas(claimed));
      return;
    }
    answerEntry(res, known, false);
  }

  // 201 for a round stored now; 200 and the earlier entry for one stored
  // before (by this request's twin, perhaps, a moment ago).
  void answerEntry(httplib::Response &res, const Entry &kept, bool stored) {
    if (kept.removed) {
      refuse(res, 422, "this round was taken off the board, for good");
      return;
    }
    std::int64_t rank = 0;
    std::int64_t of = 0;
    store_.rankOf(kept, rank, of);
    json out = entryJson(kept, rank, of, false);
    out["stored"] = stored;
    if (!stored)
      out["message"] = "this round is on the board already";
    answer(res, stored ? 201 : 200, out);
  }

  void showBoard(const httplib::Request &req, httplib::Response &res) {
    std::string day = req.get_param_value("day");
    if (day.empty()) {
      BoardTime now;
      std::string error;
      if (!boardNow(now, error)) {
        refuse(res, 500, "the board's clock is wrong");
        return;
      }
      day = now.date;
    }
    if (!seedOfDate(day)) {
      refuse(res, 400, "day must be a date YYYY-MM-DD");
      return;
    }
    int limit = 20;
    if (req.has_param("limit")) {
      const std::string text = req.get_param_value("limit");
      if (text.empty() || text.size() > 3 ||
          text.find_first_not_of("0123456789") != std::string::npos ||
          std::stoi(text) < 1 || std::stoi(text) > kMostBoardLimit) {
        refuse(res, 400, "limit must be a whole number from 1 to 100");
        return;
      }
      limit = std::stoi(text);
    }
    const std::vector<Entry> entries = store_.top(day, limit);
    const std::int64_t of = store_.countOn(day);
    json list = json::array();
    std::int64_t rank = 0;
    for (const Entry &e : entries)
      list.push_back(entryJson(e, ++rank, of, false));
    answer(res, 200,
           json{{"day", day},
                {"yesterday", dayBefore(day)},
                {"of", of},
                {"entries", list}});
  }

  void showEntry(const httplib::Request &req, httplib::Response &res) {
    const std::int64_t id = std::stoll(req.matches[1].str());
    const std::optional<Entry> entry = store_.find(id);
    if (!entry || entry->removed) {
      refuse(res, 404, "there is no entry " + std::to_string(id));
      return;
    }
    std::int64_t rank = 0;
    std::int64_t of = 0;
    store_.rankOf(*entry, rank, of);
    answer(res, 200, entryJson(*entry, rank, of, true));
  }

  void servePage(const httplib::Request &req, httplib::Response &res) {
    // The API's paths answer JSON, whatever else is served beside them.
    if (req.path == "/api" || req.path.starts_with("/api/")) {
      refuse(res, 404, "there is nothing here");
      return;
    }
    const SiteFile *file = site_.find(req.path);
    if (file == nullptr) {
      res.status = 404;
      res.set_content("Not found\n", "text/plain; charset=utf-8");
      return;
    }
    res.set_header("Content-Security-Policy", kPagePolicy);
    // The release's names stay the same from one release to the next, so
    // the browser asks each time; an unchanged file costs a 304.
    res.set_header("Cache-Control", "no-cache");
    res.set_header("Vary", "Accept-Encoding");
    res.set_header("Accept-Ranges", "bytes");
    const Chosen chosen =
        Site::choose(*file, req.get_header_value("Accept-Encoding"));
    const std::string &etag = chosen.body->etag;
    res.set_header("ETag", etag);
    if (req.has_header("If-None-Match") &&
        noneMatchHits(req.get_header_value("If-None-Match"), etag)) {
      res.status = 304;
      return;
    }
    // A range of the copy sent, as encoded; If-Range with another tag (or
    // a date: the files carry none) asks for the whole file.
    const std::string *body = &chosen.body->bytes;
    std::size_t first = 0;
    std::size_t length = body->size();
    const std::optional<ByteRange> range =
        req.has_header("Range") ? parseByteRange(req.get_header_value("Range"))
                                : std::nullopt;
    if (range && (!req.has_header("If-Range") ||
                  req.get_header_value("If-Range") == etag)) {
      const auto span = rangeWithin(*range, body->size());
      if (!span) {
        res.status = 416;
        res.set_header("Content-Range",
                       "bytes */" + std::to_string(body->size()));
        res.set_content("the range is outside the file\n",
                        "text/plain; charset=utf-8");
        return;
      }
      first = span->first;
      length = span->second - span->first + 1;
      res.status = 206;
      res.set_header("Content-Range", "bytes " + std::to_string(span->first) +
                                          "-" + std::to_string(span->second) +
                                          "/" + std::to_string(body->size()));
    }
    if (chosen.encoding != nullptr)
      res.set_header("Content-Encoding", chosen.encoding);
    if (length == 0) {
      res.set_content(std::string(), file->type);
      return;
    }
    // Given as a provider of known length, which the library sends as it is:
    // a body it would compress again on its own.
    res.set_content_provider(
        length, file->type,
        [body, first, length](std::size_t offset, std::size_t size,
                              httplib::DataSink &sink) {
          if (offset >= length)
            return false;
          return sink.write(body->data() + first + offset,
                            std::min(size, length - offset));
        });
  }

  // Entries stored before the board told plays apart have no play noted:
  // the open days' are played again in the background, one check at a time
  // between the requests', so that a new recording of an old play is known.
  // (Closed days take no new entries; reverify notes theirs.)
  void notePlays(std::stop_token stop) {
    BoardTime now;
    std::string error;
    if (!boardNow(now, error))
      return;
    long long noted = 0;
    try {
      for (const std::string &day : {now.date, dayBefore(now.date)}) {
        std::int64_t after = 0;
        for (;;) {
          const std::vector<Entry> page =
              store_.entriesWithoutPlay(day, after, 100);
          if (page.empty())
            break;
          for (const Entry &entry : page) {
            if (stop.stop_requested())
              return;
            after = entry.id;
            replay::ScriptHeader header;
            std::vector<replay::Event> events;
            const RoundResult result =
                checkLink(checker_,
                          std::string(replay::kWatchMark) +
                              replay::toBase64Url(entry.recording),
                          header, events);
            if (result.accepted && store_.notePlay(entry.id, playHash(result)))
              ++noted;
          }
        }
      }
    } catch (const std::exception &e) {
      std::fprintf(stderr, "%s noting plays: %s\n", logTime().c_str(),
                   e.what());
    }
    if (noted > 0)
      std::fprintf(stderr, "%s noted the plays of %lld earlier entries\n",
                   logTime().c_str(), noted);
  }

  const ServeOptions &options_;
  Store &store_;
  RoundChecker &checker_;
  const Site &site_;
  RateLimit submits_;
  RateLimit reads_;
  std::jthread notingPlays_; // last: it uses the rest
};

} // namespace

int serve(const ServeOptions &options) {
  Site site;
  std::string error;
  if (!options.site.empty() && !site.load(options.site, error)) {
    std::fprintf(stderr, "seahaul-board: %s\n", error.c_str());
    return 1;
  }
  for (const std::string &name : site.skipped())
    std::fprintf(stderr,
                 "seahaul-board: not serving %s: it links outside the site\n",
                 name.c_str());
  // Listening first: a port another server holds ends the start here.
  FrontLimits limits;
  limits.mostBodyBytes = kMostBodyBytes;
  limits.workers = options.threads;
  Front front(limits);
  if (!front.listen(options.bind, options.port, error)) {
    std::fprintf(stderr, "seahaul-board: %s\n", error.c_str());
    return 1;
  }
  std::unique_ptr<Store> store;
  try {
    store = openStore(options.db);
  } catch (const std::exception &e) {
    std::fprintf(stderr, "seahaul-board: cannot open the board: %s\n",
                 e.what());
    return 1;
  }
  RoundChecker checker;
  if (!checker.start(options.dataDir, error)) {
    std::fprintf(stderr, "seahaul-board: %s\n", error.c_str());
    return 1;
  }
  Router router;
  Board board(options, *store, checker, site);
  board.route(router);
  struct sigaction stop {};
  stop.sa_handler = stopServing;
  sigemptyset(&stop.sa_mask);
  sigaction(SIGINT, &stop, nullptr);
  sigaction(SIGTERM, &stop, nullptr);
  std::fprintf(stderr, "seahaul-board: serving on %s\n", front.url().c_str());
  std::fflush(stderr);
  const Router::Lasting lasting = [&site](const char *bytes, std::size_t size) {
    return site.holds(bytes, size);
  };
  const int signal = front.run(
      [&](FramedRequest &&request) {
        return router.answer(std::move(request), lasting);
      },
      [](int status, std::string_view method, std::string_view path) {
        std::fprintf(stderr, "%s %d %.*s %.*s refused as read\n",
                     logTime().c_str(), status, static_cast<int>(method.size()),
                     method.data(), static_cast<int>(path.size()), path.data());
      });
  std::fprintf(stderr, "seahaul-board: stopped by %s after %zu answers\n",
               signal == SIGINT    ? "SIGINT (Ctrl+C)"
               : signal == SIGTERM ? "SIGTERM"
                                   : "a signal",
               front.answered());
  return 128 + signal;
}

} // namespace board
