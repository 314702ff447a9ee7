// httplib's routing and answers over a request the front has read whole:
// the library parses it from memory and writes its answer to memory, and
// never holds a socket or a thread of its own.
#pragma once

#include "platform/net/http_front.h"

#include <httplib.h>

#include <cstddef>
#include <functional>

namespace board {

class Router : public httplib::Server {
public:
  // Bytes that outlive every connection (the page's files): sent uncopied.
  using Lasting = std::function<bool(const char *bytes, std::size_t size)>;

  Router();
  ~Router() override;

  Answer answer(FramedRequest &&request, const Lasting &lasting);
};

} // namespace board
