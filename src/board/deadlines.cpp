/*
 * One thread cuts the connections of calls that outlive their time. A Watch puts its hold in the
 * shared map under lock_ and wakes the thread, which sleeps until the earliest deadline not yet
 * cut; the Watch's end takes the hold out again.
 */
#include "board/deadlines.h"

namespace board {

Deadlines::Deadlines()
    : thread_([this](std::stop_token stop) { watch(stop); }) {}

Deadlines::~Deadlines() {
  thread_.request_stop();
  changed_.notify_all();
}

void Deadlines::watch(std::stop_token stop) {
  std::unique_lock<std::mutex> hold(lock_);
  while (!stop.stop_requested()) {
    const Clock::time_point now = Clock::now();
    Clock::time_point next = Clock::time_point::max();
    for (auto &[token, watched] : watched_) {
      if (watched.cut)
        continue;
      if (watched.deadline <= now) {
        // Done under lock_, so the Watch cannot take the hold away meanwhile; the mark keeps it
        // from being cut twice.
        watched.hold->cut();
        watched.cut = true;
      } else if (watched.deadline < next) {
        next = watched.deadline;
      }
    }
    // Woken by a new watch (it may end sooner), or at the next deadline.
    const std::uint64_t seen = next_;
    // next_ grows with each new watch, so a wake-up without one goes back to waiting.
    const auto changed = [&] { return next_ != seen; };
    if (next == Clock::time_point::max())
      changed_.wait(hold, stop, changed);
    else
      changed_.wait_until(hold, stop, next, changed);
  }
}

Deadlines::Watch::Watch(Deadlines &deadlines, int socket,
                        Clock::duration within)
    : deadlines_(deadlines) {
  auto hold = std::make_unique<platform::ConnectionHold>(socket);
  {
    const std::lock_guard<std::mutex> guard(deadlines_.lock_);
    token_ = ++deadlines_.next_;
    deadlines_.watched_.emplace(
        token_, Watched{Clock::now() + within, std::move(hold), false});
  }
  deadlines_.changed_.notify_all();
}

Deadlines::Watch::~Watch() {
  // Declared outside the block, so the hold is destroyed after lock_ is released.
  std::unique_ptr<platform::ConnectionHold> hold;
  {
    const std::lock_guard<std::mutex> guard(deadlines_.lock_);
    const auto at = deadlines_.watched_.find(token_);
    hold = std::move(at->second.hold);
    deadlines_.watched_.erase(at);
  }
}

bool Deadlines::Watch::expired() const {
  const std::lock_guard<std::mutex> guard(deadlines_.lock_);
  return deadlines_.watched_.at(token_).cut;
}

} // namespace board
