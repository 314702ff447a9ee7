/*
 * Serves HTTP over epoll: one thread, in run, owns the sockets and frames the requests, and a pool
 * of workers calls the handler. Bytes go from readSome through advance, which checks the head,
 * gathers the body and hands the request to dispatch; a worker takes it from jobs, puts the answer
 * in done and wakes the loop, and deliver starts the writing. Connections belong to the loop's
 * thread and are not locked; jobs and done pass between threads, each under its own lock. listen
 * must have succeeded before run, which blocks until stopFromSignal is called.
 */
#include "board/http_front.h"

#include "board/site.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>

namespace board {

namespace {

using Clock = std::chrono::steady_clock;

// The signal handler's way in: the loop's wake-up counter, and the signal.
std::atomic<int> wakeCounter{-1};
std::atomic<int> stopSignal{0};

// Ids the loop gives epoll for its own two descriptors; connections are numbered from 2 (nextId),
// so the three kinds cannot be confused.
constexpr std::uint64_t kListener = 0;
constexpr std::uint64_t kWake = 1;
constexpr std::size_t kReadBytes = 16 * 1024;
// A chunk's size line: the size in hex and, rarely, an extension.
constexpr std::size_t kMostChunkLine = 256;
constexpr std::size_t kMostTrailerBytes = 4 * 1024;
// After an answer that closes the connection, what the client still sends
// is read and dropped for a moment, so that the answer is not lost to a
// reset; then the connection is closed whatever comes.
constexpr std::size_t kMostDrainedBytes = 1024 * 1024;
constexpr std::chrono::milliseconds kDrainTime{2000};
// How long a stop waits for the answers under way.
constexpr std::chrono::milliseconds kStopTime{5000};
constexpr std::chrono::milliseconds kSweep{100};

// Owns one file descriptor and closes it once: a move leaves -1 behind, which reset passes over.
// Erasing a Connection therefore closes its socket.
class Descriptor {
public:
  Descriptor() = default;
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(Descriptor &&other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  Descriptor &operator=(Descriptor &&other) noexcept {
    if (this != &other) {
      reset();
      fd_ = other.fd_;
      other.fd_ = -1;
    }
    return *this;
  }
  ~Descriptor() { reset(); }
  void reset() {
    if (fd_ >= 0)
      ::close(fd_);
    fd_ = -1;
  }
  int get() const { return fd_; }

private:
  int fd_ = -1;
};

char lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

std::string lowered(std::string_view s) {
  std::string out(s);
  for (char &c : out)
    c = lower(c);
  return out;
}

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
    s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
    s.remove_suffix(1);
  return s;
}

bool isTokenChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
         (c >= '0' && c <= '9') || std::strchr("!#$%&'*+-.^_`|~", c) != nullptr;
}

bool isToken(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), isTokenChar);
}

// Each comma-separated word of a header, trimmed and in lower case.
std::vector<std::string> wordsOf(std::string_view value) {
  std::vector<std::string> words;
  std::size_t at = 0;
  // The last word ends at value.size(), and at then becomes size + 1, which ends the loop. "close,
  // ,Keep-Alive" gives close and keep-alive: the empty word is dropped.
  while (at <= value.size()) {
    std::size_t comma = value.find(',', at);
    if (comma == std::string_view::npos)
      comma = value.size();
    const std::string_view word = trimmed(value.substr(at, comma - at));
    if (!word.empty())
      words.push_back(lowered(word));
    at = comma + 1;
  }
  return words;
}

// An IPv4 client of an IPv6 socket arrives as a mapped address and is written as plain IPv4, the
// spelling canonicalAddress uses too. Another family gives empty text and port 0.
std::string addressText(const sockaddr_storage &address, int &port) {
  char text[INET6_ADDRSTRLEN] = "";
  port = 0;
  if (address.ss_family == AF_INET) {
    const auto &v4 = reinterpret_cast<const sockaddr_in &>(address);
    inet_ntop(AF_INET, &v4.sin_addr, text, sizeof text);
    port = ntohs(v4.sin_port);
  } else if (address.ss_family == AF_INET6) {
    const auto &v6 = reinterpret_cast<const sockaddr_in6 &>(address);
    port = ntohs(v6.sin6_port);
    if (IN6_IS_ADDR_V4MAPPED(&v6.sin6_addr))
      inet_ntop(AF_INET, &v6.sin6_addr.s6_addr[12], text, sizeof text);
    else
      inet_ntop(AF_INET6, &v6.sin6_addr, text, sizeof text);
  }
  return text;
}

const char *reasonOf(int status) {
  switch (status) {
  case 400:
    return "Bad Request";
  case 408:
    return "Request Timeout";
  case 413:
    return "Payload Too Large";
  case 414:
    return "URI Too Long";
  case 415:
    return "Unsupported Media Type";
  case 417:
    return "Expectation Failed";
  case 431:
    return "Request Header Fields Too Large";
  case 501:
    return "Not Implemented";
  case 503:
    return "Service Unavailable";
  case 505:
    return "HTTP Version Not Supported";
  default:
    return "Error";
  }
}

// A Range the board answers, spelled "bytes=A-B", "bytes=A-" or "bytes=-N"
// with numbers of at most 18 digits; nullopt for any other.
std::optional<std::string> plainRange(std::string_view header) {
  const std::optional<ByteRange> range = parseByteRange(header);
  constexpr std::uint64_t kMost = 999999999999999999;
  if (!range || range->first > kMost || range->last.value_or(0) > kMost)
    return std::nullopt;
  if (range->suffix)
    return "bytes=-" + std::to_string(range->first);
  return "bytes=" + std::to_string(range->first) + "-" +
         (range->last ? std::to_string(*range->last) : std::string());
}

// A connection goes Idle, Head, Body, Working, Writing and back to Idle, or to Draining when the
// answer closes it. A refusal goes from Head or Body straight to Writing. The deadline counts in
// all phases but Working, where the time is the handler's.
enum class Phase { Idle, Head, Body, Working, Writing, Draining };
enum class Chunk { Size, Data, DataEnd, Trailer };

struct Refusal {
  int status = 0;
  std::string reason;
};

// What the loop knows of one client. References to it stay good while other connections come and
// go (unordered_map keeps its elements in place), but end when close erases this one.
struct Connection {
  Descriptor socket;
  std::string peer;
  int peerPort = 0;
  std::string local;
  int localPort = 0;
  Phase phase = Phase::Idle;
  // What it limits depends on the phase: the wait for a request, the head, the body, a stall in
  // writing or the draining.
  Clock::time_point deadline;
  Clock::time_point opened;
  std::uint32_t events = 0;
  std::size_t requests = 0;
  // Read and not yet taken: the rest of a request, or the next ones.
  std::string in;
  // How much of in has been searched for the blank line, so that a head coming in small pieces is
  // not searched for it from the start each time.
  std::size_t headScanned = 0;
  // The request being read.
  std::string head; // framed again, up to its header lines' end
  // A dash stands until the request line has been read: refuse passes both to the log, and a head
  // can fail before that.
  std::string method = "-";
  std::string path = "-";
  std::string body;
  bool chunked = false;
  Chunk chunk = Chunk::Size;
  std::uint64_t chunkLeft = 0;
  std::size_t trailerBytes = 0;
  std::uint64_t bodyLeft = 0;
  // Known from the request, or set by dispatch; deliver turns it into closeWhenWritten, which is
  // what writeSome obeys.
  bool closeAfter = false;
  // The answer being written.
  std::deque<AnswerPiece> out;
  std::size_t outAt = 0;
  bool closeWhenWritten = false;
  std::size_t drained = 0;
};

// Names its connection by id, not by pointer: the client may be gone before the handler is done,
// and deliver then finds no such id and drops the answer.
struct Job {
  std::uint64_t id;
  FramedRequest request;
};

struct Done {
  std::uint64_t id;
  Answer answer;
};

} // namespace

struct Front::Impl {
  FrontLimits limits;
  Descriptor listener;
  Descriptor poll;
  Descriptor wake;
  std::string url;
  std::unordered_map<std::uint64_t, Connection> connections;
  // Ids are not reused, so a late answer or event cannot reach a newer connection that has got the
  // same descriptor number.
  std::uint64_t nextId = 2;
  bool listenerPaused = false;
  bool stopping = false;
  Clock::time_point stopBy;
  std::atomic<std::size_t> answered{0};
  const Handler *handler = nullptr;
  const RefusalLog *refused = nullptr;

  std::mutex jobsLock;
  std::condition_variable jobsReady;
  std::deque<Job> jobs;
  bool workersStop = false;
  std::mutex doneLock;
  std::vector<Done> done;
  std::vector<std::thread> workers;

  void interest(std::uint64_t id, Connection &c, std::uint32_t events) {
    if (c.events == events)
      return;
    epoll_event e{};
    e.events = events;
    e.data.u64 = id;
    epoll_ctl(poll.get(), EPOLL_CTL_MOD, c.socket.get(), &e);
    c.events = events;
  }

  // Adds one to the eventfd. Several answers may add up to a single wake-up, which is why the loop
  // takes the whole of done at once.
  void wakeLoop() {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(wake.get(), &one, sizeof one);
  }

  void work() {
    for (;;) {
      Job job;
      {
        std::unique_lock<std::mutex> hold(jobsLock);
        jobsReady.wait(hold, [&] { return workersStop || !jobs.empty(); });
        if (jobs.empty())
          return;
        job = std::move(jobs.front());
        jobs.pop_front();
      }
      Answer answer;
      try {
        // Called with no lock held, so the workers run the handler side by side: it must stand
        // being called from several threads at once.
        answer = (*handler)(std::move(job.request));
      } catch (...) {
        // An exception leaving a thread would end the process. The empty answer makes deliver
        // close the connection without a reply.
        answer = Answer{};
      }
      {
        const std::lock_guard<std::mutex> hold(doneLock);
        done.push_back(Done{job.id, std::move(answer)});
      }
      wakeLoop();
    }
  }

  void close(std::uint64_t id) {
    // Closes the socket too, which takes it out of the epoll set. The caller's Connection
    // reference is dead from here on.
    connections.erase(id);
    // A descriptor has just come free, so accepting can go on. Not during a stop, when the
    // listener is already closed.
    if (listenerPaused && !stopping) {
      epoll_event e{};
      e.events = EPOLLIN;
      e.data.u64 = kListener;
      epoll_ctl(poll.get(), EPOLL_CTL_ADD, listener.get(), &e);
      listenerPaused = false;
    }
  }

  // Makes room for one more connection: the one idle longest, else the one
  // that has spent longest on its head (a slow client's, most likely).
  bool evictOne() {
    std::optional<std::uint64_t> victim;
    Clock::time_point oldest = Clock::time_point::max();
    for (Phase phase : {Phase::Idle, Phase::Head}) {
      for (const auto &[id, c] : connections)
        if (c.phase == phase && c.opened < oldest) {
          oldest = c.opened;
          victim = id;
        }
      if (victim)
        break;
    }
    if (!victim)
      return false;
    close(*victim);
    return true;
  }

  void acceptAll() {
    for (;;) {
      sockaddr_storage address{};
      socklen_t size = sizeof address;
      const int fd =
          accept4(listener.get(), reinterpret_cast<sockaddr *>(&address), &size,
                  SOCK_NONBLOCK | SOCK_CLOEXEC);
      if (fd < 0) {
        if (errno == EINTR || errno == ECONNABORTED)
          continue;
        // Out of descriptors: closing one connection frees the one this accept needs.
        if ((errno == EMFILE || errno == ENFILE) && evictOne())
          continue;
        if (errno == EMFILE || errno == ENFILE) {
          // Nothing to close: the listener waits for a connection to end.
          epoll_ctl(poll.get(), EPOLL_CTL_DEL, listener.get(), nullptr);
          listenerPaused = true;
        }
        return;
      }
      Descriptor socket(fd);
      if (connections.size() >= limits.mostConnections && !evictOne())
        continue; // the newcomer is closed
      const int on = 1;
      setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
      const std::uint64_t id = nextId++;
      Connection &c = connections[id];
      c.socket = std::move(socket);
      c.peer = addressText(address, c.peerPort);
      sockaddr_storage local{};
      socklen_t localSize = sizeof local;
      getsockname(fd, reinterpret_cast<sockaddr *>(&local), &localSize);
      c.local = addressText(local, c.localPort);
      c.opened = Clock::now();
      // The first request gets headTime to begin; a client that sends nothing by then is closed in
      // sweep without an answer, being still Idle.
      c.deadline = c.opened + limits.headTime;
      epoll_event e{};
      e.events = EPOLLIN | EPOLLRDHUP;
      e.data.u64 = id;
      c.events = e.events;
      if (epoll_ctl(poll.get(), EPOLL_CTL_ADD, fd, &e) != 0)
        connections.erase(id);
    }
  }

  void refuse(std::uint64_t id, Connection &c, int status,
              std::string_view reason) {
    (*refused)(status, c.method, c.path);
    // The reason is put between the quotes as it is, so its text must hold no quote, backslash or
    // control character.
    std::string json = "{\"error\":\"";
    json += reason;
    json += "\"}";
    std::string text = "HTTP/1.1 " + std::to_string(status) + " " +
                       reasonOf(status) +
                       "\r\nContent-Type: application/json\r\n"
                       "Cache-Control: no-store\r\n"
                       "X-Content-Type-Options: nosniff\r\n"
                       "Connection: close\r\nContent-Length: " +
                       std::to_string(json.size()) + "\r\n\r\n" + json;
    c.out.clear();
    c.out.push_back(AnswerPiece{std::move(text), nullptr, 0});
    c.outAt = 0;
    c.closeWhenWritten = true;
    // What is left of the input cannot be framed any more after a bad request, so it is dropped
    // and the connection closes after the answer.
    c.in.clear();
    // May close the connection before it returns, so c is not touched after this, nor by refuse's
    // callers.
    startWriting(id, c);
  }

  // The request's head, from the request line to the blank line (not
  // included): checked and framed again, or a refusal.
  std::optional<Refusal> takeHead(Connection &c, std::string_view text) {
    const std::size_t lineEnd = text.find("\r\n");
    const std::string_view line = text.substr(0, lineEnd);
    if (line.size() > limits.mostRequestLine)
      return Refusal{414, "the request line is longer than 8 KiB"};
    const std::size_t sp1 = line.find(' ');
    const std::size_t sp2 =
        sp1 == std::string_view::npos ? sp1 : line.find(' ', sp1 + 1);
    // Exactly two spaces: "GET /a b HTTP/1.1" has three and is refused.
    if (sp2 == std::string_view::npos ||
        line.find(' ', sp2 + 1) != std::string_view::npos)
      return Refusal{400, "the request line is not METHOD PATH HTTP/1.1"};
    const std::string_view method = line.substr(0, sp1);
    const std::string_view target = line.substr(sp1 + 1, sp2 - sp1 - 1);
    const std::string_view version = line.substr(sp2 + 1);
    if (!isToken(method) || target.empty())
      return Refusal{400, "the request line is not METHOD PATH HTTP/1.1"};
    for (char ch : target)
      if (static_cast<unsigned char>(ch) <= 0x20 || ch == 0x7f)
        return Refusal{400, "the request's path has a control character"};
    // Kept before the remaining checks, so that a later refusal is logged under its method and
    // path. The query is left out of the path.
    c.method = std::string(method);
    c.path = std::string(target.substr(0, target.find('?')));
    if (version != "HTTP/1.1" && version != "HTTP/1.0")
      return Refusal{505, "the board speaks HTTP/1.1"};

    // The head is built anew from the lines that passed. Those which frame the body are left out,
    // and dispatch writes a Content-Length from the bytes really read, so the router has one
    // length to go by.
    std::string head(line);
    head += "\r\n";
    std::optional<std::string> length;
    std::vector<std::string> codings;
    bool expectContinue = false;
    bool keepAlive = false;
    bool close = false;
    std::vector<std::string_view> ranges;
    std::size_t lines = 0;
    std::size_t at =
        lineEnd == std::string_view::npos ? text.size() : lineEnd + 2;
    while (at < text.size()) {
      std::size_t end = text.find("\r\n", at);
      if (end == std::string_view::npos)
        end = text.size();
      const std::string_view field = text.substr(at, end - at);
      at = end + 2;
      if (++lines > limits.mostHeaderLines)
        return Refusal{431, "the request has more than 100 header lines"};
      if (field.size() > limits.mostRequestLine)
        return Refusal{431, "a header line is longer than 8 KiB"};
      // field has at least one character: the head ends at its first empty line, so none is inside
      // it.
      if (field.front() == ' ' || field.front() == '\t')
        return Refusal{400, "a header line is folded"};
      const std::size_t colon = field.find(':');
      // The name must run up to the colon without a space, so "Host : x" is refused.
      if (colon == std::string_view::npos || !isToken(field.substr(0, colon)))
        return Refusal{400, "a header line is not NAME: VALUE"};
      const std::string_view value = trimmed(field.substr(colon + 1));
      for (char ch : value)
        if ((static_cast<unsigned char>(ch) < 0x20 && ch != '\t') || ch == 0x7f)
          return Refusal{400, "a header has a control character"};
      const std::string name = lowered(field.substr(0, colon));
      if (name == "content-length") {
        // Eighteen digits fit in 64 bits, so the stoull below cannot overflow. A repeated header
        // passes when its digits are the same; 5 and 05 together are refused.
        if (value.empty() || value.size() > 18 ||
            value.find_first_not_of("0123456789") != std::string_view::npos ||
            (length && *length != value))
          return Refusal{400, "the Content-Length is not one number"};
        length = std::string(value);
        continue;
      }
      if (name == "transfer-encoding") {
        for (std::string &word : wordsOf(value))
          codings.push_back(std::move(word));
        continue;
      }
      if (name == "content-encoding") {
        for (const std::string &word : wordsOf(value))
          if (word != "identity")
            return Refusal{415, "the body must be sent uncompressed"};
        continue;
      }
      if (name == "expect") {
        if (lowered(value) != "100-continue")
          return Refusal{417, "the board expects nothing but 100-continue"};
        expectContinue = true;
        continue;
      }
      if (name == "range") {
        ranges.push_back(value);
        continue;
      }
      if (name == "connection")
        for (const std::string &word : wordsOf(value)) {
          close = close || word == "close";
          keepAlive = keepAlive || word == "keep-alive";
        }
      // The router names the connection's addresses itself, in these.
      if (name == "remote_addr" || name == "remote_port" ||
          name == "local_addr" || name == "local_port")
        continue;
      head.append(field);
      head += "\r\n";
    }
    // One plain range is all the board answers; anything else is left out,
    // and the whole file sent. It goes on as the router's parser reads it.
    if (const std::optional<std::string> range =
            ranges.size() == 1 ? plainRange(ranges.front()) : std::nullopt) {
      head += "Range: " + *range;
      head += "\r\n";
    }
    if (!codings.empty()) {
      if (codings.size() != 1 || codings.front() != "chunked")
        return Refusal{501, "the body may only be chunked"};
      if (length)
        return Refusal{400, "a body is either chunked or has a length"};
    }
    // HTTP/1.1 stays open unless told close; HTTP/1.0 closes unless told keep-alive, and close
    // wins when both are given.
    c.closeAfter = close || (version == "HTTP/1.0" && !keepAlive);
    c.chunked = !codings.empty();
    c.bodyLeft = 0;
    if (length) {
      c.bodyLeft = std::stoull(*length);
      if (c.bodyLeft > limits.mostBodyBytes)
        return Refusal{413, "the request is larger than 64 KiB"};
    }
    c.head = std::move(head);
    c.body.clear();
    c.chunk = Chunk::Size;
    c.trailerBytes = 0;
    // Sent once the head has passed the checks, so that a client which waits for it does not send
    // a body that would be refused for its head. Written directly, as out is empty while a request
    // is read.
    if (expectContinue && (c.chunked || c.bodyLeft > 0)) {
      static constexpr char kContinue[] = "HTTP/1.1 100 Continue\r\n\r\n";
      [[maybe_unused]] const ssize_t n =
          ::send(c.socket.get(), kContinue, sizeof kContinue - 1, MSG_NOSIGNAL);
    }
    return std::nullopt;
  }

  // Takes the chunks read so far: true when the body is whole, a refusal
  // when it is bad or too long.
  std::optional<Refusal> takeChunks(Connection &c, bool &whole) {
    whole = false;
    std::size_t at = 0;
    std::optional<Refusal> refusal;
    while (!refusal) {
      if (c.chunk == Chunk::Data) {
        const std::size_t n = static_cast<std::size_t>(
            std::min<std::uint64_t>(c.chunkLeft, c.in.size() - at));
        if (n == 0)
          break;
        c.body.append(c.in, at, n);
        at += n;
        c.chunkLeft -= n;
        if (c.chunkLeft == 0)
          c.chunk = Chunk::DataEnd;
        continue;
      }
      if (c.chunk == Chunk::DataEnd) {
        if (c.in.size() - at < 2)
          break;
        if (c.in.compare(at, 2, "\r\n") != 0) {
          refusal = Refusal{400, "a chunk does not end with CRLF"};
          break;
        }
        at += 2;
        c.chunk = Chunk::Size;
        continue;
      }
      const std::size_t end = c.in.find("\r\n", at);
      const std::size_t most =
          c.chunk == Chunk::Size ? kMostChunkLine : kMostTrailerBytes;
      if (end == std::string::npos) {
        if (c.in.size() - at > most)
          refusal = Refusal{400, "a chunk's size line is too long"};
        break;
      }
      const std::string_view line(c.in.data() + at, end - at);
      at = end + 2;
      if (c.chunk == Chunk::Trailer) {
        c.trailerBytes += line.size() + 2;
        if (c.trailerBytes > kMostTrailerBytes) {
          refusal = Refusal{431, "the request's trailer is too long"};
          break;
        }
        if (line.empty()) {
          whole = true;
          break;
        }
        continue;
      }
      // An extension after the semicolon is ignored: "1a;x=y" is 1a, 26 bytes.
      std::string_view size = trimmed(line.substr(0, line.find(';')));
      if (size.empty() || size.find_first_not_of("0123456789abcdefABCDEF") !=
                              std::string_view::npos) {
        refusal = Refusal{400, "a chunk's size is not hex"};
        break;
      }
      // Leading zeros do not count towards the length, but one digit is kept: 0010 becomes 10 (16
      // bytes), 000 becomes 0.
      size.remove_prefix(
          std::min(size.find_first_not_of('0'), size.size() - 1));
      // Nine hex digits are at least 4 GiB; eight at most keep the sum with the body's size far
      // from overflowing.
      if (size.size() > 8) {
        refusal = Refusal{413, "the request is larger than 64 KiB"};
        break;
      }
      c.chunkLeft = std::stoull(std::string(size), nullptr, 16);
      if (c.chunkLeft == 0) {
        c.chunk = Chunk::Trailer;
        continue;
      }
      // Counted as it comes: a chunk that would pass the cap is refused
      // before a byte of it is kept.
      if (c.body.size() + c.chunkLeft > limits.mostBodyBytes) {
        refusal = Refusal{413, "the request is larger than 64 KiB"};
        break;
      }
      c.chunk = Chunk::Data;
    }
    // One erase for all that was taken; after a whole body the rest belongs to the next request.
    c.in.erase(0, at);
    return refusal;
  }

  void dispatch(std::uint64_t id, Connection &c) {
    ++c.requests;
    if (c.requests >= limits.mostRequestsPerConnection || stopping)
      c.closeAfter = true;
    FramedRequest request;
    request.bytes = std::move(c.head);
    // The body goes on without its chunk framing, under its real length. A POST gets the header
    // even when empty, so that its length is stated.
    if (!c.body.empty() || c.chunked || c.method == "POST") {
      request.bytes += "Content-Length: " + std::to_string(c.body.size());
      request.bytes += "\r\n";
    }
    request.bytes += "\r\n";
    request.bytes += c.body;
    c.body.clear();
    c.body.shrink_to_fit();
    request.peerAddress = c.peer;
    request.peerPort = c.peerPort;
    request.localAddress = c.local;
    request.localPort = c.localPort;
    request.closeAfter = c.closeAfter;
    c.phase = Phase::Working;
    // Nothing more is read until the answer is out, so a connection has one request in work and
    // its answers keep their order. epoll still reports EPOLLHUP and EPOLLERR with an empty mask.
    interest(id, c, 0);
    {
      const std::lock_guard<std::mutex> hold(jobsLock);
      jobs.push_back(Job{id, std::move(request)});
    }
    jobsReady.notify_one();
  }

  // Reads as far as the bytes in hand go: a head, a body, a whole request.
  void advance(std::uint64_t id, Connection &c) {
    // Each turn acts on the phase the last one left. It returns when the bytes run out, the
    // request is handed over or a refusal is sent; after the last, c may be gone.
    for (;;) {
      switch (c.phase) {
      case Phase::Idle:
        // A CRLF after a body, as some clients send, is no request.
        while (c.in.starts_with("\r\n"))
          c.in.erase(0, 2);
        if (c.in.empty())
          return;
        c.phase = Phase::Head;
        // Counted from the request's first bytes and not renewed by later ones, so a trickle of
        // bytes does not extend it.
        c.deadline = Clock::now() + limits.headTime;
        c.headScanned = 0;
        c.method = "-";
        c.path = "-";
        continue;
      case Phase::Head: {
        // Three bytes back, as the blank line may be split: with 100 bytes scanned that end in CR
        // LF CR, the search from 97 finds it when the LF comes.
        const std::size_t from = c.headScanned > 3 ? c.headScanned - 3 : 0;
        const std::size_t end = c.in.find("\r\n\r\n", from);
        const std::size_t seen = std::min(end, c.in.size());
        // Lines end with CRLF: a bare LF would leave the head without an
        // end, and the client waiting for its deadline.
        for (std::size_t i = c.in.find('\n', from); i < seen;
             i = c.in.find('\n', i + 1))
          if (i == 0 || c.in[i - 1] != '\r') {
            refuse(id, c, 400, "a line of the request ends without CRLF");
            return;
          }
        // Also tested on an unfinished line, so an endless one is refused as soon as it is seen to
        // pass the limit.
        if (std::min(c.in.find("\r\n"), seen) > limits.mostRequestLine) {
          refuse(id, c, 414, "the request line is longer than 8 KiB");
          return;
        }
        if (seen > limits.mostHeadBytes) {
          refuse(id, c, 431, "the request's header is larger than 16 KiB");
          return;
        }
        if (end == std::string::npos) {
          c.headScanned = c.in.size();
          return;
        }
        const std::optional<Refusal> refusal =
            takeHead(c, std::string_view(c.in).substr(0, end));
        if (refusal) {
          refuse(id, c, refusal->status, refusal->reason);
          return;
        }
        c.in.erase(0, end + 4);
        c.phase = Phase::Body;
        c.deadline = Clock::now() + limits.bodyTime;
        continue;
      }
      case Phase::Body: {
        if (c.chunked) {
          bool whole = false;
          const std::optional<Refusal> refusal = takeChunks(c, whole);
          if (refusal) {
            refuse(id, c, refusal->status, refusal->reason);
            return;
          }
          if (!whole)
            return;
        } else {
          const std::size_t n = static_cast<std::size_t>(
              std::min<std::uint64_t>(c.bodyLeft, c.in.size()));
          c.body.append(c.in, 0, n);
          c.in.erase(0, n);
          c.bodyLeft -= n;
          // Without a body bodyLeft is 0 from the start, and the request goes out at once.
          if (c.bodyLeft > 0)
            return;
        }
        dispatch(id, c);
        return;
      }
      case Phase::Working:
      case Phase::Writing:
      case Phase::Draining:
        return;
      }
    }
  }

  void startWriting(std::uint64_t id, Connection &c) {
    c.phase = Phase::Writing;
    c.deadline = Clock::now() + limits.writeTime;
    interest(id, c, EPOLLOUT);
    writeSome(id, c);
  }

  void lingerClose(std::uint64_t id, Connection &c) {
    if (stopping) {
      close(id);
      return;
    }
    ::shutdown(c.socket.get(), SHUT_WR);
    c.phase = Phase::Draining;
    c.deadline = Clock::now() + kDrainTime;
    c.drained = 0;
    interest(id, c, EPOLLIN | EPOLLRDHUP);
  }

  // Sends what the socket takes now; false when the connection was closed.
  bool writeSome(std::uint64_t id, Connection &c) {
    while (!c.out.empty()) {
      const AnswerPiece &piece = c.out.front();
      // A piece either owns its bytes or points to ones kept elsewhere, which must outlive the
      // sending.
      const char *bytes =
          piece.lasting != nullptr ? piece.lasting : piece.owned.data();
      const std::size_t size =
          piece.lasting != nullptr ? piece.size : piece.owned.size();
      // Passes over empty pieces too: a send of 0 bytes would return 0 and be taken for a failure
      // below.
      if (c.outAt >= size) {
        c.out.pop_front();
        c.outAt = 0;
        continue;
      }
      const ssize_t n =
          ::send(c.socket.get(), bytes + c.outAt, size - c.outAt, MSG_NOSIGNAL);
      // The socket is full: the next EPOLLOUT comes back here and goes on from outAt.
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
        return true;
      if (n < 0 && errno == EINTR)
        continue;
      if (n <= 0) {
        close(id);
        return false;
      }
      c.outAt += static_cast<std::size_t>(n);
      // Renewed by each send, so writeTime limits a stall and not the length of a whole answer.
      c.deadline = Clock::now() + limits.writeTime;
    }
    if (c.closeWhenWritten) {
      lingerClose(id, c);
      return false;
    }
    c.phase = Phase::Idle;
    c.deadline = Clock::now() + limits.idleTime;
    c.closeAfter = false;
    // An idle connection keeps no buffer of its last request.
    if (c.in.empty())
      std::string().swap(c.in);
    // Before advance, which may dispatch a request and set the mask to 0; the other way round
    // would turn reading on again.
    interest(id, c, EPOLLIN | EPOLLRDHUP);
    // Requests sent behind this one are in hand already.
    advance(id, c);
    return true;
  }

  void readSome(std::uint64_t id, Connection &c) {
    char buffer[kReadBytes];
    for (;;) {
      // Looked at before each read, since advance may have gone on to Working; what the client
      // sends then stays in the socket.
      if (c.phase != Phase::Idle && c.phase != Phase::Head &&
          c.phase != Phase::Body && c.phase != Phase::Draining)
        return;
      const ssize_t n = ::recv(c.socket.get(), buffer, sizeof buffer, 0);
      if (n < 0 && errno == EINTR)
        continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
        return;
      if (n <= 0) {
        // The client is gone, or has said all it will: a request cut short
        // gets no answer.
        close(id);
        return;
      }
      if (c.phase == Phase::Draining) {
        c.drained += static_cast<std::size_t>(n);
        if (c.drained > kMostDrainedBytes) {
          close(id);
          return;
        }
        continue;
      }
      // An idle connection's deadline stands until a request begins: blank
      // lines do not keep it open.
      c.in.append(buffer, static_cast<std::size_t>(n));
      advance(id, c);
      // advance may have closed the connection, so its id is looked up before c is used again.
      if (!connections.contains(id))
        return;
    }
  }

  void deliver(std::vector<Done> &finished) {
    for (Done &d : finished) {
      const auto at = connections.find(d.id);
      if (at == connections.end())
        continue;
      Connection &c = at->second;
      if (d.answer.pieces.empty()) {
        close(d.id);
        continue;
      }
      ++answered;
      c.out.assign(std::make_move_iterator(d.answer.pieces.begin()),
                   std::make_move_iterator(d.answer.pieces.end()));
      c.outAt = 0;
      c.closeWhenWritten = d.answer.close || c.closeAfter || stopping;
      startWriting(d.id, c);
    }
  }

  void sweep() {
    const Clock::time_point now = Clock::now();
    // Gathered first, as refusing or closing can erase from the map being walked. Both touch just
    // the id they are given, so the lookup below finds the later ones still there.
    std::vector<std::pair<std::uint64_t, Phase>> late;
    for (auto &[id, c] : connections)
      if (c.phase != Phase::Working && now >= c.deadline)
        late.emplace_back(id, c.phase);
    for (const auto &[id, phase] : late) {
      Connection &c = connections.at(id);
      if (phase == Phase::Head || phase == Phase::Body)
        refuse(id, c, 408, "the request came too slowly");
      else
        close(id);
    }
  }

  void beginStop() {
    // Set before the closes below, so that close does not put the listener back.
    stopping = true;
    stopBy = Clock::now() + kStopTime;
    epoll_ctl(poll.get(), EPOLL_CTL_DEL, listener.get(), nullptr);
    listener.reset();
    std::vector<std::uint64_t> quiet;
    // Requests with the handler and answers being written may finish until stopBy; the rest is
    // closed.
    for (auto &[id, c] : connections)
      if (c.phase != Phase::Working && c.phase != Phase::Writing)
        quiet.push_back(id);
      else
        c.closeWhenWritten = true;
    for (std::uint64_t id : quiet)
      close(id);
  }
};

Front::Front(const FrontLimits &limits) : impl_(std::make_unique<Impl>()) {
  impl_->limits = limits;
}

Front::~Front() {
  wakeCounter = -1;
  {
    const std::lock_guard<std::mutex> hold(impl_->jobsLock);
    impl_->workersStop = true;
  }
  impl_->jobsReady.notify_all();
  for (std::thread &t : impl_->workers)
    t.join();
}

bool Front::listen(const std::string &host, int port, std::string &error) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
  addrinfo *found = nullptr;
  const std::string service = std::to_string(port);
  if (const int failed =
          getaddrinfo(host.c_str(), service.c_str(), &hints, &found);
      failed != 0) {
    error = "cannot listen on " + host + ": " + gai_strerror(failed);
    return false;
  }
  const std::unique_ptr<addrinfo, decltype(&freeaddrinfo)> addresses(
      found, freeaddrinfo);
  // The first address the name gives: a port taken there is an error, not
  // a reason to try the next.
  const addrinfo &address = *addresses;
  Descriptor socket(::socket(address.ai_family,
                             address.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC,
                             address.ai_protocol));
  if (socket.get() < 0) {
    error = std::string("cannot make a socket: ") + std::strerror(errno);
    return false;
  }
  // SO_REUSEADDR lets a restart listen past the old connections' TIME_WAIT;
  // Linux still refuses a port another socket listens on. SO_REUSEPORT,
  // which would let two servers share the port's clients, is never set.
  const int on = 1;
  setsockopt(socket.get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  if (address.ai_family == AF_INET6) {
    // Lets an IPv6 socket take IPv4 clients as well; addressText writes theirs plainly.
    const int off = 0;
    setsockopt(socket.get(), IPPROTO_IPV6, IPV6_V6ONLY, &off, sizeof off);
  }
  if (::bind(socket.get(), address.ai_addr, address.ai_addrlen) != 0 ||
      ::listen(socket.get(), SOMAXCONN) != 0) {
    error = "cannot listen on " + host + " port " + service + ": " +
            std::strerror(errno) +
            (errno == EADDRINUSE ? " (another server listens there)" : "");
    return false;
  }
  sockaddr_storage bound{};
  socklen_t size = sizeof bound;
  // Asked back from the system, as port 0 lets it choose one; url then names the real port.
  getsockname(socket.get(), reinterpret_cast<sockaddr *>(&bound), &size);
  int boundPort = 0;
  const std::string text = addressText(bound, boundPort);
  impl_->url = "http://" +
               (bound.ss_family == AF_INET6 ? "[" + text + "]" : text) + ":" +
               std::to_string(boundPort) + "/";
  impl_->listener = std::move(socket);

  // Each connection holds a descriptor: as many as the system allows.
  rlimit files{};
  if (getrlimit(RLIMIT_NOFILE, &files) == 0 &&
      files.rlim_cur < files.rlim_max) {
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);
    getrlimit(RLIMIT_NOFILE, &files);
  }
  // Leaves 64 descriptors for the rest of the program: a limit of 1024 allows 960 connections at
  // most.
  if (files.rlim_cur > 128)
    impl_->limits.mostConnections = std::min<std::size_t>(
        impl_->limits.mostConnections, files.rlim_cur - 64);
  return true;
}

std::string Front::url() const { return impl_->url; }

std::size_t Front::answered() const { return impl_->answered; }

void Front::stopFromSignal(int signal) {
  // Stored before the write, so the loop it wakes sees it. Just atomics and write are used, which
  // a signal handler may call. Without a running loop the value stays, and run stops as soon as it
  // starts.
  stopSignal = signal;
  const int fd = wakeCounter;
  if (fd >= 0) {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(fd, &one, sizeof one);
  }
}

// handler and refused are kept by address while it runs. Returns the signal that stopped it, after
// the workers have ended.
int Front::run(const Handler &handler, const RefusalLog &refused) {
  Impl &m = *impl_;
  m.handler = &handler;
  m.refused = &refused;
  m.poll = Descriptor(epoll_create1(EPOLL_CLOEXEC));
  m.wake = Descriptor(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC));
  epoll_event e{};
  e.events = EPOLLIN;
  e.data.u64 = kListener;
  epoll_ctl(m.poll.get(), EPOLL_CTL_ADD, m.listener.get(), &e);
  e.data.u64 = kWake;
  epoll_ctl(m.poll.get(), EPOLL_CTL_ADD, m.wake.get(), &e);
  wakeCounter = m.wake.get();
  for (int i = 0; i < std::max(1, m.limits.workers); ++i)
    m.workers.emplace_back([&m] { m.work(); });

  Clock::time_point swept = Clock::now();
  epoll_event events[256];
  for (;;) {
    if (stopSignal != 0 && !m.stopping)
      m.beginStop();
    if (m.stopping && (m.connections.empty() || Clock::now() >= m.stopBy))
      break;
    // The timeout keeps the sweeps going without traffic. A signal can make it return -1; the loop
    // over events is then skipped and the stop is seen at the top.
    const int n =
        epoll_wait(m.poll.get(), events, 256, static_cast<int>(kSweep.count()));
    for (int i = 0; i < n; ++i) {
      const std::uint64_t id = events[i].data.u64;
      if (id == kListener) {
        if (!m.stopping)
          m.acceptAll();
        continue;
      }
      if (id == kWake) {
        // Reset before done is taken: an answer that comes after the swap has its own wake-up. In
        // the other order one could arrive in between and lose it.
        std::uint64_t count = 0;
        [[maybe_unused]] const ssize_t r =
            ::read(m.wake.get(), &count, sizeof count);
        std::vector<Done> finished;
        {
          const std::lock_guard<std::mutex> hold(m.doneLock);
          finished.swap(m.done);
        }
        m.deliver(finished);
        continue;
      }
      const auto at = m.connections.find(id);
      // An earlier event of the same batch may have closed it, by evictOne for instance.
      if (at == m.connections.end())
        continue;
      Connection &c = at->second;
      const std::uint32_t what = events[i].events;
      if (what & EPOLLERR) {
        m.close(id);
        continue;
      }
      if (c.phase == Phase::Writing) {
        if (what & EPOLLHUP)
          m.close(id);
        else if (what & EPOLLOUT)
          m.writeSome(id, c);
        continue;
      }
      if (c.phase == Phase::Working) {
        // Gone both ways: its answer has nowhere to go.
        if (what & EPOLLHUP)
          m.close(id);
        continue;
      }
      // A hang-up is read as well: recv first gives what is still in the buffer, then 0, which
      // closes.
      if (what & (EPOLLIN | EPOLLRDHUP | EPOLLHUP))
        m.readSome(id, c);
    }
    if (Clock::now() - swept >= kSweep) {
      swept = Clock::now();
      m.sweep();
    }
  }
  wakeCounter = -1;
  m.connections.clear();
  {
    const std::lock_guard<std::mutex> hold(m.jobsLock);
    m.workersStop = true;
    // Requests not yet begun are dropped; the joins wait for those a handler has in hand, whose
    // answers go nowhere.
    m.jobs.clear();
  }
  m.jobsReady.notify_all();
  for (std::thread &t : m.workers)
    t.join();
  m.workers.clear();
  return stopSignal;
}

} // namespace board
