// A token bucket per client address: each client may send `perMinute`
// requests of a kind in a burst, refilled evenly over the minute.
#pragma once

#include <chrono>
#include <cstddef>
#include <mutex>
#include <string>
#include <unordered_map>

namespace board {

class RateLimit {
public:
  using Clock = std::chrono::steady_clock;

  explicit RateLimit(double perMinute) : perMinute_(perMinute) {}

  // True when the client may go on; else the seconds until it may.
  bool take(const std::string &client, int &retryAfterSeconds,
            Clock::time_point now = Clock::now());

private:
  struct Bucket {
    double tokens;
    Clock::time_point last;
  };
  // Past this many clients, the full buckets are forgotten (they would
  // start full anyway), so that many addresses cannot grow the table
  // without end.
  static constexpr std::size_t kMostClients = 100000;

  double perMinute_;
  std::mutex lock_;
  std::unordered_map<std::string, Bucket> buckets_;
};

} // namespace board
