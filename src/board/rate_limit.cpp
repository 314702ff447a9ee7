/*
 * Spends one token per accepted request from the client's bucket, which is topped up for the time
 * passed only when it is looked at, under one lock.
 */
#include "board/rate_limit.h"

#include <algorithm>
#include <cmath>

namespace board {

bool RateLimit::take(const std::string &client, int &retryAfterSeconds,
                     Clock::time_point now) {
  const std::lock_guard<std::mutex> hold(lock_);
  const double perSecond = perMinute_ / 60.0;
  auto refilled = [&](Bucket &b) {
    const double seconds = std::chrono::duration<double>(now - b.last).count();
    b.tokens = std::min(perMinute_, b.tokens + seconds * perSecond);
    b.last = now;
  };
  // A known client adds no entry, so only a newcomer to a full table sets off the sweep.
  if (buckets_.size() >= kMostClients && !buckets_.contains(client)) {
    for (auto it = buckets_.begin(); it != buckets_.end();) {
      refilled(it->second);
      it = it->second.tokens >= perMinute_ ? buckets_.erase(it) : std::next(it);
    }
  }
  auto [at, fresh] = buckets_.try_emplace(client, Bucket{perMinute_, now});
  Bucket &bucket = at->second;
  if (!fresh)
    refilled(bucket);
  if (bucket.tokens >= 1.0) {
    bucket.tokens -= 1.0;
    return true;
  }
  // At 30 a minute, a bucket at 0.25 lacks 0.75: 1.5 seconds, rounded up to 2.
  retryAfterSeconds = std::max(
      1, static_cast<int>(std::ceil((1.0 - bucket.tokens) / perSecond)));
  return false;
}

} // namespace board
