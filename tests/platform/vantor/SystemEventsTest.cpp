#include <atomic>
#include <chrono>
#include <future>
#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "vantor/SystemEvents.h"

namespace {

std::atomic<int> g_last_handler{0};
std::atomic<pthread_t> g_handler_thread;

template <int kId, int64_t kAnswer>
int AnsweringHandler(int64_t* answer) {
  g_last_handler = kId;
  g_handler_thread = pthread_self();
  if (answer != nullptr) *answer = kAnswer;
  return 0;
}

int SilentHandler(int64_t*) {
  g_last_handler = 7;
  return 0;
}

std::atomic<bool> g_release{false};
std::atomic<bool> g_entered{false};

int BlockingHandler(int64_t* answer) {
  g_entered = true;
  while (!g_release) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  if (answer != nullptr) *answer = 5;
  return 0;
}

struct Row {
  unsigned message;
  unsigned parameter;
  SystemEventHandler handler;
  int id;
  bool writes;
  int64_t answer;
};

// The keys both programs register, each with a handler of its own and its answer.
const Row kRows[] = {
    {0x218, 4, AnsweringHandler<1, 1>, 1, true, 1},
    {0x218, 6, AnsweringHandler<2, 1>, 2, true, 1},
    {0x2B1, 2, AnsweringHandler<3, 1>, 3, true, 1},
    {0x11, 0x80000000u, AnsweringHandler<4, 0>, 4, true, 0},
    {0x2B1, 7, AnsweringHandler<5, 1>, 5, true, 1},
    {0x11, 0, AnsweringHandler<6, 0>, 6, true, 0},
    {0x2B2, 0, SilentHandler, 7, false, 0},
};

}  // namespace

TEST(VantorSystemEvents, EachKeyReachesItsHandlerOnTheDispatcherThreadWithItsAnswer) {
  SystemEvents* events = GetSystemEvents();
  for (const Row& row : kRows) events->Register(row.handler, row.message, row.parameter);
  for (const Row& row : kRows) {
    g_last_handler = 0;
    int64_t answer = -1;
    EXPECT_TRUE(events->Deliver(row.message, row.parameter, &answer)) << row.id;
    EXPECT_EQ(g_last_handler, row.id);
    EXPECT_EQ(answer, row.writes ? row.answer : -1) << row.id;
    if (row.writes) {
      EXPECT_FALSE(pthread_equal(g_handler_thread.load(), pthread_self()));
    }
  }
  // A key nobody registered, and a registered message with another parameter.
  int64_t answer = -1;
  EXPECT_FALSE(events->Deliver(0x218, 7, &answer));
  EXPECT_FALSE(events->Deliver(0x999, 0, &answer));
  EXPECT_EQ(answer, -1);
  // A null answer location reaches the handler as such.
  EXPECT_TRUE(events->Deliver(0x11, 0, nullptr));
  events->Clear();
  EXPECT_FALSE(events->Deliver(0x11, 0, &answer));
}

TEST(VantorSystemEvents, ARegistrationOfTheSameKeyReplacesTheEarlierOne) {
  SystemEvents* events = GetSystemEvents();
  events->Register(AnsweringHandler<1, 1>, 0x11, 0);
  events->Register(AnsweringHandler<2, 0>, 0x11, 0);
  events->Register(AnsweringHandler<3, 1>, 0x11, 0x80000000u);
  int64_t answer = -1;
  ASSERT_TRUE(events->Deliver(0x11, 0, &answer));
  EXPECT_EQ(g_last_handler, 2);
  EXPECT_EQ(answer, 0);
  ASSERT_TRUE(events->Deliver(0x11, 0x80000000u, &answer));
  EXPECT_EQ(g_last_handler, 3);
  events->Clear();
}

TEST(VantorSystemEvents, ClearReturnsOnlyWhenTheRunningHandlerHasEnded) {
  SystemEvents* events = GetSystemEvents();
  g_release = false;
  g_entered = false;
  events->Register(BlockingHandler, 0x11, 0);
  int64_t answer = -1;
  auto delivered =
      std::async(std::launch::async, [&] { return events->Deliver(0x11, 0, &answer); });
  while (!g_entered) std::this_thread::sleep_for(std::chrono::milliseconds(2));

  auto cleared = std::async(std::launch::async, [&] { return events->Clear(); });
  EXPECT_EQ(cleared.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
  g_release = true;
  EXPECT_EQ(cleared.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  EXPECT_TRUE(delivered.get());
  EXPECT_EQ(answer, 5);
  // Nothing is registered any more.
  EXPECT_FALSE(events->Deliver(0x11, 0, &answer));
}

namespace {
std::atomic<bool> g_inner_result{false};
int ClearingHandler(int64_t*) {
  // A handler may drop the registrations itself without waiting for itself.
  GetSystemEvents()->Clear();
  return 0;
}
int DeliveringHandler(int64_t* answer) {
  g_inner_result = GetSystemEvents()->Deliver(0x2B1, 7, answer);
  return 0;
}
}  // namespace

TEST(VantorSystemEvents, HandlersMayClearAndDeliverWithoutDeadlock) {
  SystemEvents* events = GetSystemEvents();
  events->Register(DeliveringHandler, 0x2B1, 2);
  events->Register(AnsweringHandler<5, 1>, 0x2B1, 7);
  int64_t answer = -1;
  EXPECT_TRUE(events->Deliver(0x2B1, 2, &answer));
  EXPECT_TRUE(g_inner_result);
  EXPECT_EQ(answer, 1);
  events->Register(ClearingHandler, 0x11, 0);
  EXPECT_TRUE(events->Deliver(0x11, 0, &answer));
  EXPECT_FALSE(events->Deliver(0x2B1, 7, &answer));
}

TEST(VantorSystemEvents, AForkedChildDeliversOnADispatcherThreadOfItsOwn) {
  SystemEvents* events = GetSystemEvents();
  events->Register(AnsweringHandler<6, 0>, 0x11, 0);
  int64_t answer = -1;
  ASSERT_TRUE(events->Deliver(0x11, 0, &answer));  // the parent's dispatcher runs
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    int64_t child_answer = -1;
    bool ran = GetSystemEvents()->Deliver(0x11, 0, &child_answer);
    _exit(ran && child_answer == 0 ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  events->Clear();
}

namespace {

// In a fresh child of the test: registers, which starts the dispatcher and the system-bus
// watcher, forks at once while they are still starting (or the watcher, without a bus,
// already ending) and has the grandchild deliver on a dispatcher of its own. 0 on success.
int ForkWhileTheThreadsStart() {
  alarm(30);
  GetSystemEvents()->Register(AnsweringHandler<6, 0>, 0x11, 0);
  pid_t grandchild = fork();
  if (grandchild < 0) return 2;
  if (grandchild == 0) {
    // A lock inherited from a thread of the parent would hold the grandchild here for good.
    alarm(10);
    int64_t answer = -1;
    _exit(GetSystemEvents()->Deliver(0x11, 0, &answer) && answer == 0 ? 0 : 1);
  }
  int status = 0;
  if (waitpid(grandchild, &status, 0) != grandchild) return 3;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

TEST(VantorSystemEvents, AChildForkedWhileTheThreadsStartDeliversToo) {
  GetSystemEvents();
  // Each round catches the threads at another point of their start; one round alone would
  // mostly miss the moment.
  for (int round = 0; round < 20; ++round) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) _exit(ForkWhileTheThreadsStart());
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "round " << round << ", signal " << WTERMSIG(status);
    ASSERT_EQ(WEXITSTATUS(status), 0) << "round " << round;
  }
}
