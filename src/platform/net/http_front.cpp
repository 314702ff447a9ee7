#include "platform/net/http_front.h"

#include "platform/net/byte_range.h"

#include <boost/beast/http/error.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/rfc7230.hpp>
#include <boost/beast/http/string_body.hpp>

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

namespace http = boost::beast::http;
using Clock = std::chrono::steady_clock;
using Parser = http::request_parser<http::string_body>;

// The signal handler's way in: the loop's wake-up counter, and the signal.
std::atomic<int> wakeCounter{-1};
std::atomic<int> stopSignal{0};

constexpr std::uint64_t kListener = 0;
constexpr std::uint64_t kWake = 1;
constexpr std::size_t kReadBytes = 16 * 1024;
// A body is given to the parser this much at a time: a chunk's size line,
// or the trailer, that does not end within it is refused, however its bytes
// came.
constexpr std::size_t kBodyWindow = 4 * 1024;
// After an answer that closes the connection, what the client still sends
// is read and dropped for a moment, so that the answer is not lost to a
// reset; then the connection is closed whatever comes.
constexpr std::size_t kMostDrainedBytes = 1024 * 1024;
constexpr std::chrono::milliseconds kDrainTime{2000};
// How long a stop waits for the answers under way.
constexpr std::chrono::milliseconds kStopTime{5000};
constexpr std::chrono::milliseconds kSweep{100};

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

std::string_view viewOf(boost::beast::string_view s) {
  return {s.data(), s.size()};
}

bool same(boost::beast::string_view a, std::string_view b) {
  return boost::beast::iequals(a,
                               boost::beast::string_view(b.data(), b.size()));
}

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

enum class Phase { Idle, Head, Body, Working, Writing, Draining };

struct Refusal {
  int status = 0;
  std::string reason;
};

// What the parser found wrong, in the board's words.
Refusal refusalOf(const boost::beast::error_code &error, const Parser &parser) {
  const auto &request = parser.get();
  if (error == http::error::header_limit)
    return {431, "the request's header is larger than 16 KiB"};
  if (error == http::error::body_limit)
    return {413, "the request is larger than 64 KiB"};
  if (error == http::error::bad_version)
    return {505, "the board speaks HTTP/1.1"};
  if (error == http::error::bad_method || error == http::error::bad_target)
    return {400, "the request line is not METHOD PATH HTTP/1.1"};
  if (error == http::error::bad_line_ending)
    return {400, "a line of the request ends without CRLF"};
  if (error == http::error::bad_field)
    return {400, "a header line is not NAME: VALUE"};
  if (error == http::error::bad_value)
    return {400, "a header has a control character or a malformed list"};
  // The parser stops at the second of the two; the first is among the
  // headers read.
  if ((error == http::error::bad_content_length &&
       request.count(http::field::transfer_encoding) > 0) ||
      (error == http::error::bad_transfer_encoding &&
       request.count(http::field::content_length) > 0))
    return {400, "a body is either chunked or has a length"};
  if (error == http::error::bad_content_length)
    return {400, "the Content-Length is not one number"};
  if (error == http::error::bad_transfer_encoding)
    return {501, "the body may only be chunked"};
  if (error == http::error::bad_chunk)
    return {400, "a chunk's size is not hex, or its data does not end with "
                 "CRLF"};
  if (error == http::error::bad_chunk_extension)
    return {400, "a chunk's extension is malformed"};
  return {400, "the request is not HTTP/1.1"};
}

struct Connection {
  Descriptor socket;
  std::string peer;
  int peerPort = 0;
  std::string local;
  int localPort = 0;
  Phase phase = Phase::Idle;
  Clock::time_point deadline;
  Clock::time_point opened;
  std::uint32_t events = 0;
  std::size_t requests = 0;
  // Read and not yet taken: the rest of a request, or the next ones.
  std::string in;
  // The request being read: its parser, how much of its head the parser
  // has taken, and how far its request line was looked for.
  std::optional<Parser> parser;
  std::size_t headBytes = 0;
  std::size_t lineScanned = 0;
  bool lineEnded = false;
  std::string head; // framed again, up to its header lines' end
  std::string method = "-";
  std::string path = "-";
  bool chunked = false;
  bool closeAfter = false;
  // The answer being written.
  std::deque<AnswerPiece> out;
  std::size_t outAt = 0;
  bool closeWhenWritten = false;
  std::size_t drained = 0;
};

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
        answer = (*handler)(std::move(job.request));
      } catch (...) {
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
    connections.erase(id);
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
      c.deadline = c.opened + limits.headTime;
      epoll_event e{};
      e.events = EPOLLIN | EPOLLRDHUP;
      e.data.u64 = id;
      c.events = e.events;
      if (epoll_ctl(poll.get(), EPOLL_CTL_ADD, fd, &e) != 0)
        connections.erase(id);
    }
  }

  // The log names a refused request by its method and path once its request
  // line is read.
  void nameRequest(Connection &c) {
    if (!c.parser || c.parser->get().target().empty())
      return;
    const std::string_view target = viewOf(c.parser->get().target());
    c.method = std::string(viewOf(c.parser->get().method_string()));
    c.path = std::string(target.substr(0, target.find('?')));
  }

  void refuse(std::uint64_t id, Connection &c, int status,
              std::string_view reason) {
    nameRequest(c);
    c.parser.reset();
    (*refused)(status, c.method, c.path);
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
    c.in.clear();
    startWriting(id, c);
  }

  // The parser caps the head as a whole; the request line has a cap of its
  // own, and one ending in a bare LF (typed by hand, most likely) is told so
  // at once rather than left waiting for a head the parser will never end.
  std::optional<Refusal> checkRequestLine(Connection &c) {
    const std::size_t lf = c.in.find('\n', c.lineScanned);
    if (lf == std::string::npos) {
      c.lineScanned = c.in.size();
      if (c.in.size() > limits.mostRequestLine + 1)
        return Refusal{414, "the request line is longer than 8 KiB"};
      return std::nullopt;
    }
    if (lf == 0 || c.in[lf - 1] != '\r')
      return Refusal{400, "a line of the request ends without CRLF"};
    if (lf - 1 > limits.mostRequestLine)
      return Refusal{414, "the request line is longer than 8 KiB"};
    c.lineEnded = true;
    return std::nullopt;
  }

  // Gives the parser what has come, or its first `most` bytes. What it
  // leaves (a head not yet whole, a chunk's size line cut short) stays for it
  // to see again with more.
  std::optional<Refusal> feed(Connection &c, std::size_t most) {
    boost::beast::error_code error;
    const std::size_t taken = c.parser->put(
        boost::asio::const_buffer(c.in.data(), std::min(most, c.in.size())),
        error);
    c.in.erase(0, taken);
    if (!error || error == http::error::need_more)
      return std::nullopt;
    return refusalOf(error, *c.parser);
  }

  // The head as the parser read it: checked against the board's own caps
  // and codings, and framed again for the router without what the front
  // answers itself (the body's framing and coding, Expect, a Range it does
  // not take).
  std::optional<Refusal> takeHead(Connection &c) {
    const Parser &parser = *c.parser;
    const http::request<http::string_body> &request = parser.get();
    if (c.headBytes > limits.mostHeadBytes)
      return Refusal{431, "the request's header is larger than 16 KiB"};
    std::string head(viewOf(request.method_string()));
    head += ' ';
    head += viewOf(request.target());
    head += request.version() == 10 ? " HTTP/1.0\r\n" : " HTTP/1.1\r\n";
    std::size_t lines = 0;
    std::size_t codings = 0;
    bool expectContinue = false;
    std::vector<std::string_view> ranges;
    for (const auto &field : request) {
      const std::string_view name = viewOf(field.name_string());
      const std::string_view value = viewOf(field.value());
      if (++lines > limits.mostHeaderLines)
        return Refusal{431, "the request has more than 100 header lines"};
      if (name.size() + 2 + value.size() > limits.mostRequestLine)
        return Refusal{431, "a header line is longer than 8 KiB"};
      switch (field.name()) {
      case http::field::content_length:
        continue; // said again below, for the body as read
      case http::field::transfer_encoding:
        // The parser would read "gzip, chunked" as chunked, and a body
        // under any other coding as none: only "chunked", once, is taken.
        if (++codings > 1 || !same(field.value(), "chunked"))
          return Refusal{501, "the body may only be chunked"};
        continue;
      case http::field::content_encoding: {
        const http::opt_token_list words{field.value()};
        bool plain = http::validate_list(words);
        for (const auto &word : words)
          plain = plain && same(word, "identity");
        if (!plain)
          return Refusal{415, "the body must be sent uncompressed"};
        continue;
      }
      case http::field::expect:
        if (!same(field.value(), "100-continue"))
          return Refusal{417, "the board expects nothing but 100-continue"};
        expectContinue = true;
        continue;
      case http::field::range:
        ranges.push_back(value);
        continue;
      default:
        break;
      }
      // The router names the connection's addresses itself, in these.
      if (same(field.name_string(), "remote_addr") ||
          same(field.name_string(), "remote_port") ||
          same(field.name_string(), "local_addr") ||
          same(field.name_string(), "local_port"))
        continue;
      head += name;
      head += ": ";
      head += value;
      head += "\r\n";
    }
    // One plain range is all the board answers; anything else is left out,
    // and the whole file sent. It goes on as the router's parser reads it.
    if (const std::optional<std::string> range =
            ranges.size() == 1 ? plainRange(ranges.front()) : std::nullopt) {
      head += "Range: " + *range;
      head += "\r\n";
    }
    c.closeAfter = !parser.keep_alive();
    c.chunked = parser.chunked();
    c.head = std::move(head);
    if (expectContinue && !parser.is_done()) {
      static constexpr char kContinue[] = "HTTP/1.1 100 Continue\r\n\r\n";
      [[maybe_unused]] const ssize_t n =
          ::send(c.socket.get(), kContinue, sizeof kContinue - 1, MSG_NOSIGNAL);
    }
    return std::nullopt;
  }

  void dispatch(std::uint64_t id, Connection &c) {
    ++c.requests;
    if (c.requests >= limits.mostRequestsPerConnection || stopping)
      c.closeAfter = true;
    const std::string body = std::move(c.parser->get().body());
    c.parser.reset();
    FramedRequest request;
    request.bytes = std::move(c.head);
    // Chunks joined, the body goes on with its length: the router's parser
    // sees no chunk. A trailer the client sent goes no further.
    if (!body.empty() || c.chunked || c.method == "POST") {
      request.bytes += "Content-Length: " + std::to_string(body.size());
      request.bytes += "\r\n";
    }
    request.bytes += "\r\n";
    request.bytes += body;
    request.peerAddress = c.peer;
    request.peerPort = c.peerPort;
    request.localAddress = c.local;
    request.localPort = c.localPort;
    request.closeAfter = c.closeAfter;
    c.phase = Phase::Working;
    interest(id, c, 0);
    {
      const std::lock_guard<std::mutex> hold(jobsLock);
      jobs.push_back(Job{id, std::move(request)});
    }
    jobsReady.notify_one();
  }

  // Reads as far as the bytes in hand go: a head, a body, a whole request.
  void advance(std::uint64_t id, Connection &c) {
    for (;;) {
      switch (c.phase) {
      case Phase::Idle:
        // A CRLF after a body, as some clients send, is no request.
        while (c.in.starts_with("\r\n"))
          c.in.erase(0, 2);
        if (c.in.empty())
          return;
        c.phase = Phase::Head;
        c.deadline = Clock::now() + limits.headTime;
        c.parser.emplace();
        c.parser->header_limit(
            static_cast<std::uint32_t>(limits.mostHeadBytes));
        c.parser->body_limit(limits.mostBodyBytes);
        // The head alone first: it is checked before a byte of the body is
        // taken.
        c.parser->eager(false);
        c.headBytes = 0;
        c.lineScanned = 0;
        c.lineEnded = false;
        c.method = "-";
        c.path = "-";
        continue;
      case Phase::Head: {
        std::optional<Refusal> refusal;
        if (!c.lineEnded)
          refusal = checkRequestLine(c);
        if (!refusal) {
          const std::size_t held = c.in.size();
          refusal = feed(c, c.in.size());
          c.headBytes += held - c.in.size();
        }
        nameRequest(c);
        // The parser may take the request line before the rest: the head's
        // cap counts both.
        if (!refusal && c.parser->is_header_done())
          refusal = takeHead(c);
        else if (!refusal && c.headBytes + c.in.size() > limits.mostHeadBytes)
          refusal = Refusal{431, "the request's header is larger than 16 KiB"};
        if (refusal) {
          refuse(id, c, refusal->status, refusal->reason);
          return;
        }
        if (!c.parser->is_header_done())
          return;
        c.phase = Phase::Body;
        c.deadline = Clock::now() + limits.bodyTime;
        c.parser->eager(true);
        continue;
      }
      case Phase::Body:
        while (!c.parser->is_done() && !c.in.empty()) {
          const std::size_t held = c.in.size();
          if (const std::optional<Refusal> refusal = feed(c, kBodyWindow)) {
            refuse(id, c, refusal->status, refusal->reason);
            return;
          }
          if (c.in.size() < held)
            continue;
          if (held >= kBodyWindow) {
            refuse(id, c, 400,
                   "a chunk's size line or the trailer is longer than 4 KiB");
            return;
          }
          return;
        }
        if (!c.parser->is_done())
          return;
        dispatch(id, c);
        return;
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
      const char *bytes =
          piece.lasting != nullptr ? piece.lasting : piece.owned.data();
      const std::size_t size =
          piece.lasting != nullptr ? piece.size : piece.owned.size();
      if (c.outAt >= size) {
        c.out.pop_front();
        c.outAt = 0;
        continue;
      }
      const ssize_t n =
          ::send(c.socket.get(), bytes + c.outAt, size - c.outAt, MSG_NOSIGNAL);
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
        return true;
      if (n < 0 && errno == EINTR)
        continue;
      if (n <= 0) {
        close(id);
        return false;
      }
      c.outAt += static_cast<std::size_t>(n);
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
    interest(id, c, EPOLLIN | EPOLLRDHUP);
    // Requests sent behind this one are in hand already.
    advance(id, c);
    return true;
  }

  void readSome(std::uint64_t id, Connection &c) {
    char buffer[kReadBytes];
    for (;;) {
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
    stopping = true;
    stopBy = Clock::now() + kStopTime;
    epoll_ctl(poll.get(), EPOLL_CTL_DEL, listener.get(), nullptr);
    listener.reset();
    std::vector<std::uint64_t> quiet;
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
  if (files.rlim_cur > 128)
    impl_->limits.mostConnections = std::min<std::size_t>(
        impl_->limits.mostConnections, files.rlim_cur - 64);
  return true;
}

std::string Front::url() const { return impl_->url; }

std::size_t Front::answered() const { return impl_->answered; }

void Front::stopFromSignal(int signal) {
  stopSignal = signal;
  const int fd = wakeCounter;
  if (fd >= 0) {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(fd, &one, sizeof one);
  }
}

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
    m.jobs.clear();
  }
  m.jobsReady.notify_all();
  for (std::thread &t : m.workers)
    t.join();
  m.workers.clear();
  return stopSignal;
}

} // namespace board
