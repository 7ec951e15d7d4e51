/*
 * Checks the semaphore, the thread handler and the timer with real threads and short sleeps. A
 * condition that must come about is waited for, with a time limit in the semaphore test; something
 * that must not happen is given a moment to show itself before the check.
 */
#include <atomic>
#include <chrono>
#include <cstring>
#include <gtest/gtest.h>
#include <pthread.h>
#include <thread>

#include "vantor/Semaphore.h"
#include "vantor/ThreadHandler.h"
#include "vantor/Timer.h"

TEST(VantorSemaphore, APostAtTheMaximumDoesNothing) {
  Semaphore* semaphore = GetNewSemaphore();
  ASSERT_EQ(semaphore->Init(0, 2), 0);
  // The count starts at 0 with a maximum of 2, so three of these five posts are lost.
  for (int i = 0; i < 5; ++i) semaphore->Post();
  std::atomic<int> taken{0};
  std::thread waiter([&] {
    for (int i = 0; i < 3; ++i) {
      semaphore->Wait();
      taken++;
    }
  });
  // Only two posts counted: the third Wait blocks until one more post.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (taken < 2 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // Gives a wrongly counted third post time to let the waiter through.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(taken, 2);
  // Without this post the waiter would stay in its third Wait and join would not return.
  semaphore->Post();
  waiter.join();
  EXPECT_EQ(taken, 3);
  ReleaseSemaphoreInstance(semaphore);
}

TEST(VantorSemaphore, InitRejectsCountsOutsideTheMaximum) {
  Semaphore* semaphore = GetNewSemaphore();
  EXPECT_NE(semaphore->Init(2, 1), 0);
  EXPECT_NE(semaphore->Init(0, 0), 0);
  EXPECT_NE(semaphore->Init(-1, 1), 0);
  // The same object must still accept valid counts after three refusals. Starting at 1 lets the
  // Wait below return at once.
  EXPECT_EQ(semaphore->Init(1, 1), 0);
  EXPECT_EQ(semaphore->Wait(), 0);
  ReleaseSemaphoreInstance(semaphore);
}

namespace {
struct ThreadProbe {
  // Atomic because the test reads it while the thread might be running; the name is a plain array
  // and is read after Join.
  std::atomic<bool> ran{false};
  char name[32] = {};
};
int RecordThread(void* argument) {
  ThreadProbe* probe = static_cast<ThreadProbe*>(argument);
  pthread_getname_np(pthread_self(), probe->name, sizeof(probe->name));
  probe->ran = true;
  return 0;
}
}  // namespace

TEST(VantorThreadHandler, ThreadsStartOnlyWhenToldAndCarryTheirNameCut) {
  ThreadProbe probe;
  ThreadHandle handle = nullptr;
  ASSERT_EQ(get_thread()->Create(&handle, 0, RecordThread, &probe, "ThreadManagerWithALongName"),
            0);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(probe.ran);
  ASSERT_EQ(get_thread()->Start(handle, 0), 0);
  EXPECT_EQ(get_thread()->Join(handle), 0);
  EXPECT_TRUE(probe.ran);
  // Linux limits a thread name to 16 bytes with the NUL, which leaves these 15 characters.
  EXPECT_STREQ(probe.name, "ThreadManagerWi");
}

// Join must return although the thread was never started, and without running its function.
TEST(VantorThreadHandler, JoinOfANeverStartedThreadReleasesIt) {
  ThreadProbe probe;
  ThreadHandle handle = nullptr;
  ASSERT_EQ(get_thread()->Create(&handle, 0, RecordThread, &probe, "idle"), 0);
  EXPECT_EQ(get_thread()->Join(handle), 0);
  EXPECT_FALSE(probe.ran);
}

TEST(VantorTimer, ElapsedSecondsIsRightAcrossAWrap) {
  Timer* timer = get_timer();
  EXPECT_DOUBLE_EQ(timer->ElapsedSeconds(1000, 3500), 2.5);
  // From 2147483647 the clock wraps to -2147483648; 999 further on, 1000 ms have passed. A plain
  // signed subtraction would overflow here.
  EXPECT_DOUBLE_EQ(timer->ElapsedSeconds(0x7FFFFFFF, static_cast<int>(0x80000000u) + 999), 1.0);
  EXPECT_DOUBLE_EQ(timer->ElapsedSeconds(-500, 500), 1.0);
}

TEST(VantorTimer, NowFollowsSleep) {
  Timer* timer = get_timer();
  int start = timer->Now();
  timer->Sleep(30);
  double elapsed = timer->ElapsedSeconds(start, timer->Now());
  // One millisecond less than the sleep allows for the clock's whole-millisecond steps; the wide
  // upper bound tolerates a busy machine.
  EXPECT_GE(elapsed, 0.029);
  EXPECT_LT(elapsed, 5.0);
}
