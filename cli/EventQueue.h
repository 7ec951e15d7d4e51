#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>

class Semaphore;
struct CliEvent;

// The FIFO between the suite listener (service thread) and the main thread, with the three
// slots that pace the service thread: a test cannot start before the main thread has
// handled the previous test's end, a diagnostic cannot start before the previous one was
// handled, and a diagnostic start waits until the main thread has taken it.
class EventQueue {
 public:
  EventQueue();
  ~EventQueue();
  EventQueue(const EventQueue&) = delete;
  EventQueue& operator=(const EventQueue&) = delete;

  void Push(CliEvent* event);
  CliEvent* Peek();
  // Removes the front entry; the event itself is not destroyed.
  void Pop();
  bool IsEmpty();

  // Events pushed so far; with WaitForPush the main thread sleeps until something happens
  // instead of polling.
  uint64_t pushes();
  // Returns once more than `seen` events have been pushed, or after `milliseconds`. A
  // short test ends within microseconds: the wait first looks for a push for a bounded
  // moment, yielding the processor, and only then sleeps on the condition. Handing over
  // through a sleep costs tens of microseconds per wake-up, several times per test.
  void WaitForPush(uint64_t seen, int milliseconds);

  void WaitTestSlot();
  void PostTestSlot();
  void WaitDiagSlot();
  void PostDiagSlot();
  void WaitDiagAck();
  void PostDiagAck();

 private:
  Semaphore* test_slot_ = nullptr;
  // The list lock; a mutex with a condition so that the consumer can wait with a limit.
  std::mutex lock_;
  std::condition_variable pushed_;
  Semaphore* diag_ack_ = nullptr;
  Semaphore* diag_slot_ = nullptr;
  std::deque<CliEvent*> events_;
  std::atomic<uint64_t> pushes_{0};
  // Posts of test_slot_ not yet taken; lets the service thread look for the main thread's
  // post for a moment before it sleeps on the semaphore.
  std::atomic<int> test_slot_posts_{1};
};
