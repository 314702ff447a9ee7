#include "platform/shared/worker.h"

namespace platform::detail {

void Job::runClaimed() {
  run();
  {
    const std::lock_guard lock(mutex_);
    done_.store(true, std::memory_order_release);
  }
  finished_.notify_all();
}

void Job::waitUntilDone() {
  std::unique_lock lock(mutex_);
  finished_.wait(lock, [this] { return done(); });
}

void Job::finish() {
  if (done())
    return;
  if (claim()) {
    runClaimed();
    return;
  }
  if (worker_ != nullptr)
    worker_->helpUntilDone(*this);
  waitUntilDone();
}

void Worker::hand(const std::shared_ptr<Job> &job, Turn turn) {
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
  // The page's build has no threads to start (one would abort it): the work
  // waits until it is needed and is done there, so nothing holds back the
  // first picture, and a tune that is never played is never decoded.
  (void)job;
  (void)turn;
#else
  job->worker_ = this;
  {
    const std::lock_guard lock(mutex_);
    if (stopping_)
      return; // done where it is needed
    (turn == Turn::First ? first_ : next_).push_back(job);
  }
  if (begun_)
    start();
  wake_.notify_one();
#endif
}

void Worker::begin() {
  if (begun_)
    return;
  begun_ = true;
  start();
}

void Worker::start() {
#if !defined(__EMSCRIPTEN__) || defined(__EMSCRIPTEN_PTHREADS__)
  if (thread_.joinable())
    return;
  {
    const std::lock_guard lock(mutex_);
    if (stopping_ || (first_.empty() && next_.empty()))
      return;
  }
  thread_ = std::thread([this] { work(); });
#endif
}

void Worker::stop() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
    first_.clear();
    next_.clear();
  }
  wake_.notify_one();
  if (thread_.joinable())
    thread_.join();
}

void Worker::work() {
  // Left at the game's own priority: the game's thread may wait for a job in
  // hand, and a lowered worker could starve for minutes on a busy machine.
  for (;;) {
    std::unique_lock lock(mutex_);
    wake_.wait(lock, [this] {
      return stopping_ || !first_.empty() || !next_.empty();
    });
    if (stopping_)
      return;
    auto &queue = first_.empty() ? next_ : first_;
    const std::shared_ptr<Job> job = std::move(queue.front());
    queue.pop_front();
    lock.unlock();
    if (job->claim())
      job->runClaimed();
  }
}

void Worker::helpUntilDone(Job &job) {
  // Only the Next turn: a tune taken up here could hold the game's thread
  // long after the job it waits for is done.
  while (!job.done()) {
    std::shared_ptr<Job> other;
    {
      const std::lock_guard lock(mutex_);
      if (next_.empty())
        return;
      other = std::move(next_.front());
      next_.pop_front();
    }
    if (other->claim())
      other->runClaimed();
  }
}

} // namespace platform::detail
