// Start-up work that need not hold back the first picture: decoding sounds
// and pictures, looking for fonts. A job is handed to one worker thread,
// which begins once the first picture is out, and is done by whoever needs it
// first: the worker, or the game's own thread at the moment the game uses
// the result. Nothing is used before it is ready, and nothing waits for work
// queued ahead of it. In the page's build, which has no threads, a job is
// done only where it is needed.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

namespace platform::detail {

class Worker;

class Job {
public:
  Job() = default;
  Job(const Job &) = delete;
  Job &operator=(const Job &) = delete;
  virtual ~Job() = default;

  // Returns with the work done: here, if the worker has not begun it, or by
  // the worker, while this thread helps with the worker's other jobs.
  void finish();
  // Whether the work is done; never waits.
  bool done() const { return done_.load(std::memory_order_acquire); }

private:
  friend class Worker;
  virtual void run() = 0;
  // True for the one caller that is to do the work.
  bool claim() { return !claimed_.exchange(true, std::memory_order_acq_rel); }
  void runClaimed();
  void waitUntilDone();

  std::atomic<bool> claimed_{false};
  std::atomic<bool> done_{false};
  std::mutex mutex_;
  std::condition_variable finished_;
  // The worker it was handed to; it outlives every use of the job.
  Worker *worker_ = nullptr;
};

// A job that makes a value.
template <class T> class Later final : public Job {
public:
  explicit Later(std::function<T()> make) : make_(std::move(make)) {}
  T &get() {
    finish();
    return value_;
  }

private:
  void run() override {
    value_ = make_();
    make_ = nullptr; // what it was made from (a file's bytes) goes now
  }

  std::function<T()> make_;
  T value_{};
};

class Worker {
public:
  // Which jobs the worker takes first: the sounds, whose first use (the
  // title tune on the first tick) waits for its decoding, then the rest,
  // which the game's thread also takes up while it waits.
  enum class Turn { First, Next };

  Worker() = default;
  Worker(const Worker &) = delete;
  Worker &operator=(const Worker &) = delete;
  ~Worker() { stop(); }

  // Called from the game's thread only, as are begin and stop.
  void hand(const std::shared_ptr<Job> &job, Turn turn = Turn::Next);
  // The worker starts on what it was handed, and on what it is handed
  // from now on.
  void begin();
  // Drops what waits (it is done where it is needed, if ever), lets the job
  // in hand finish, and ends the thread. Harmless twice.
  void stop();

private:
  friend class Job;
  void work();
  void start();
  // Does jobs of the Next turn until `job` is done.
  void helpUntilDone(Job &job);

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::shared_ptr<Job>> first_;
  std::deque<std::shared_ptr<Job>> next_;
  bool stopping_ = false;
  bool begun_ = false;
  std::thread thread_;
};

template <class T>
std::shared_ptr<Later<T>> handOver(Worker &worker, std::function<T()> make,
                                   Worker::Turn turn = Worker::Turn::Next) {
  auto job = std::make_shared<Later<T>>(std::move(make));
  worker.hand(job, turn);
  return job;
}

} // namespace platform::detail
