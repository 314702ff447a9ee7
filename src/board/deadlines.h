// Time limits on calls that wait on another machine: a call that outlives
// its time has its connection cut, so that the thread waiting on it is
// freed at once with an error. libpq has no limit of its own on a
// statement, and a database server that has stopped answering (stopped,
// its disk or network gone) would hold a request's thread for good.
#pragma once

#include "platform/os/connection_cut.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace board {

class Deadlines {
public:
  using Clock = std::chrono::steady_clock;

  Deadlines();
  ~Deadlines();
  Deadlines(const Deadlines &) = delete;
  Deadlines &operator=(const Deadlines &) = delete;

  // One call's limit, from its making to its end.
  class Watch {
  public:
    Watch(Deadlines &deadlines, int socket, Clock::duration within);
    ~Watch();
    Watch(const Watch &) = delete;
    Watch &operator=(const Watch &) = delete;
    // Whether the time ran out and the connection was cut.
    bool expired() const;

  private:
    Deadlines &deadlines_;
    std::uint64_t token_;
  };

private:
  struct Watched {
    Clock::time_point deadline;
    std::unique_ptr<platform::ConnectionHold> hold;
    bool cut = false;
  };

  void watch(std::stop_token stop);

  mutable std::mutex lock_;
  std::condition_variable_any changed_;
  std::map<std::uint64_t, Watched> watched_;
  std::uint64_t next_ = 0;
  std::jthread thread_; // last: started once the rest is made
};

} // namespace board
