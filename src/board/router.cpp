/*
 * Runs one whole request through httplib without a socket: a stream over the request's bytes feeds
 * the library's parser and gathers what it writes. The answer grows as a list of pieces, some
 * owning their bytes and some pointing at lasting ones. The stream lives for one call only, so it
 * keeps references to that call's request and answer.
 */
#include "board/router.h"

#include <algorithm>
#include <cstring>

namespace board {

namespace {

class MemoryStream final : public httplib::Stream {
public:
  MemoryStream(const FramedRequest &request, const Router::Lasting &lasting,
               Answer &answer)
      : request_(request), lasting_(lasting), answer_(answer) {}

  bool is_readable() const override { return at_ < request_.bytes.size(); }
  bool is_writable() const override { return true; }

  ssize_t read(char *ptr, size_t size) override {
    // Once all is read, n is 0 and so is the result, which the library takes as the end of input.
    const std::size_t n = std::min(size, request_.bytes.size() - at_);
    std::memcpy(ptr, request_.bytes.data() + at_, n);
    at_ += n;
    return static_cast<ssize_t>(n);
  }

  ssize_t write(const char *ptr, size_t size) override {
    if (size == 0)
      return 0;
    if (lasting_ && lasting_(ptr, size)) {
      answer_.pieces.push_back(AnswerPiece{{}, ptr, size});
    } else {
      // A copied write joins the last piece unless that one points at lasting bytes; a new piece
      // then keeps the bytes in the order written.
      if (answer_.pieces.empty() || answer_.pieces.back().lasting != nullptr)
        answer_.pieces.emplace_back();
      answer_.pieces.back().owned.append(ptr, size);
    }
    return static_cast<ssize_t>(size);
  }

  void get_remote_ip_and_port(std::string &ip, int &port) const override {
    ip = request_.peerAddress;
    port = request_.peerPort;
  }
  void get_local_ip_and_port(std::string &ip, int &port) const override {
    ip = request_.localAddress;
    port = request_.localPort;
  }
  socket_t socket() const override { return INVALID_SOCKET; }

private:
  const FramedRequest &request_;
  const Router::Lasting &lasting_;
  Answer &answer_;
  std::size_t at_ = 0;
};

} // namespace

Router::Router() {
  // The library stops writing a body once its listening socket is gone,
  // and it never has one here.
  svr_sock_ = 0;
}

Router::~Router() { svr_sock_ = INVALID_SOCKET; }

Answer Router::answer(FramedRequest &&request, const Lasting &lasting) {
  Answer answer;
  MemoryStream stream(request, lasting, answer);
  bool closed = false;
  // The board answers a Range itself: the library's own would read past
  // a body.
  process_request(stream, request.closeAfter, closed,
                  [](httplib::Request &req) { req.ranges.clear(); });
  // Either side can end the connection: the library through `closed`, or the request as it was
  // framed.
  answer.close = closed || request.closeAfter;
  return answer;
}

} // namespace board
