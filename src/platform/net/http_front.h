// The board's side of its connections. One thread reads every client's
// bytes, under caps and deadlines, and frames each HTTP/1.1 request with
// Boost.Beast's parser as the bytes come; a worker sees only a whole
// request, in memory, and its answer goes back the same way. A slow, idle or
// hostile client so holds a socket and a few kilobytes, never a worker
// (HACKING.md, "Running the board").
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace board {

struct FrontLimits {
  std::size_t mostBodyBytes = 64 * 1024;  // after its chunks are joined
  std::size_t mostRequestLine = 8 * 1024; // and each header line
  std::size_t mostHeadBytes = 16 * 1024;  // the request line and header lines
  std::size_t mostHeaderLines = 100;
  // A request's head from its first byte, its body from the head's end, the
  // quiet between two requests, and an answer's bytes between two sends.
  std::chrono::milliseconds headTime{10000};
  std::chrono::milliseconds bodyTime{10000};
  std::chrono::milliseconds idleTime{5000};
  std::chrono::milliseconds writeTime{30000};
  std::size_t mostRequestsPerConnection = 1000;
  std::size_t mostConnections = 4096;
  int workers = 16;
};

// A whole request as the front read it, framed again for the router: the
// head as the parser read it, less what the front answered itself (the body's
// framing and coding, Expect, a Range it does not take), then a Content-Length
// and the body with its chunks joined.
struct FramedRequest {
  std::string bytes;
  std::string peerAddress; // "::ffff:1.2.3.4" is given as "1.2.3.4"
  int peerPort = 0;
  std::string localAddress;
  int localPort = 0;
  bool closeAfter = false; // the client asked for it, or the front will
};

// An answer's bytes in order. A piece either owns its bytes or points at
// bytes that outlive every connection (the page's files), sent uncopied.
struct AnswerPiece {
  std::string owned;
  const char *lasting = nullptr;
  std::size_t size = 0;
};

struct Answer {
  std::vector<AnswerPiece> pieces; // none: the connection is closed
  bool close = false;
};

class Front {
public:
  using Handler = std::function<Answer(FramedRequest &&)>;
  // A request the front answered itself: its status, method and path ("-"
  // when it never said).
  using RefusalLog = std::function<void(int status, std::string_view method,
                                        std::string_view path)>;

  explicit Front(const FrontLimits &limits);
  ~Front();
  Front(const Front &) = delete;
  Front &operator=(const Front &) = delete;

  // Listens on host:port (0: a free port). Another listener on the port,
  // whatever its socket options, is an error, never a share of its clients.
  bool listen(const std::string &host, int port, std::string &error);
  // Where it listens: "http://127.0.0.1:8080/", "http://[::1]:8080/".
  std::string url() const;

  // Serves until stopFromSignal; returns that signal's number.
  int run(const Handler &handler, const RefusalLog &refused);
  std::size_t answered() const;

  // Safe in a signal handler: run() stops taking connections, finishes the
  // answers under way and returns.
  static void stopFromSignal(int signal);

private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

} // namespace board
