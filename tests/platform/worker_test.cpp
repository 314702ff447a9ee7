// The start-up worker: a job is done once, by whoever needs it first, and
// the game's thread, while it waits, takes up only the jobs that cannot hold
// it long.
#include "platform/shared/worker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using platform::detail::handOver;
using platform::detail::Worker;
using Turn = Worker::Turn;
using Clock = std::chrono::steady_clock;

// Which thread made a value, and how often it was made.
struct Made {
  std::thread::id by;
  int times = 0;
};

TEST(platformWorker, AJobNotYetBegunIsDoneWhereItIsNeeded) {
  // Before begin (the first picture) and after stop, nothing runs on the
  // worker: the job is done by the thread that asks for it, once.
  for (const bool stopped : {false, true}) {
    SCOPED_TRACE(stopped ? "after stop" : "before begin");
    Worker worker;
    std::atomic<int> runs{0};
    auto job = handOver<Made>(worker, [&runs] {
      ++runs;
      return Made{std::this_thread::get_id(), 1};
    });
    if (stopped) {
      worker.stop();
      worker.begin();
    }
    EXPECT_FALSE(job->done());
    EXPECT_EQ(job->get().by, std::this_thread::get_id());
    EXPECT_TRUE(job->done());
    EXPECT_EQ(job->get().times, 1);
    EXPECT_EQ(runs, 1);
  }
}

TEST(platformWorker, WhileWaitingTheCallerHelpsOnlyWithTheNextTurn) {
  Worker worker;
  std::atomic<bool> inHand{false};
  std::atomic<bool> release{false};
  // A tune in the worker's hands, held until the picture below is decoded.
  auto tune = handOver<Made>(
      worker,
      [&] {
        inHand = true;
        const auto until = Clock::now() + std::chrono::seconds(30);
        while (!release && Clock::now() < until)
          std::this_thread::yield();
        return Made{std::this_thread::get_id(), 1};
      },
      Turn::First);
  auto otherTune = handOver<Made>(
      worker,
      [] {
        return Made{std::this_thread::get_id(), 1};
      },
      Turn::First);
  auto picture = handOver<Made>(worker, [&release] {
    release = true;
    return Made{std::this_thread::get_id(), 1};
  });
  worker.begin();
  while (!inHand)
    std::this_thread::yield();

  const auto caller = std::this_thread::get_id();
  EXPECT_NE(tune->get().by, caller);
  EXPECT_TRUE(release) << "the tune was not held";
  EXPECT_EQ(picture->get().by, caller) << "decoded here while waiting";
  // Left to the worker, never taken up by the waiting caller.
  const auto until = Clock::now() + std::chrono::seconds(30);
  while (!otherTune->done() && Clock::now() < until)
    std::this_thread::yield();
  EXPECT_NE(otherTune->get().by, caller);
}

} // namespace
