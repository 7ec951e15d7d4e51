/*
 * Hands events from one thread to another in push order and paces the threads with three
 * semaphores, each holding at most one post. One mutex guards the list, while a counter that only
 * grows tells a waiting consumer that something new came. A consumer should read pushes() before
 * it drains the list with Peek and Pop, then give that number to WaitForPush, so that a push
 * during the drain ends the wait at once.
 */
#include "EventQueue.h"

#include <chrono>
#include <thread>

#include "CliEvent.h"
#include "vantor/Semaphore.h"

namespace {
// How long a wait looks for a push before it sleeps; bounded, so a slow test costs the
// waiting thread next to nothing.
constexpr auto kLookBeforeSleeping = std::chrono::microseconds(200);
}  // namespace

// The payload is untyped, so the event type alone picks the delete. A new type that owns a payload
// needs its own case here.
void CliEvent::Dispose(CliEvent* event) {
  if (event == nullptr) return;
  switch (event->type) {
    case CLI_EVENT_DIAG_STARTED:
      delete static_cast<std::string*>(event->payload);
      break;
    case CLI_EVENT_TEST_STARTED:
      delete static_cast<TestStartedPayload*>(event->payload);
      break;
    case CLI_EVENT_TEST_FINISHED:
      delete static_cast<TestFinishedPayload*>(event->payload);
      break;
    case CLI_EVENT_DEVICE_FINISHED:
      delete static_cast<DeviceFinishedPayload*>(event->payload);
      break;
    default:
      break;
  }
  delete event;
}

namespace {
Semaphore* NewSemaphore(int initial, int maximum) {
  Semaphore* semaphore = GetNewSemaphore();
  if (semaphore != nullptr) semaphore->Init(initial, maximum);
  return semaphore;
}
}  // namespace

// The two slots start at 1, so the first wait on each passes; the acknowledgement starts at 0 and
// blocks until it is posted. The 1 of test_slot_ must match the start value of test_slot_posts_.
EventQueue::EventQueue() {
  test_slot_ = NewSemaphore(1, 1);
  diag_ack_ = NewSemaphore(0, 1);
  diag_slot_ = NewSemaphore(1, 1);
}

EventQueue::~EventQueue() {
  for (Semaphore* semaphore : {test_slot_, diag_ack_, diag_slot_})
    if (semaphore != nullptr) ReleaseSemaphoreInstance(semaphore);
  // Events nobody took are freed with the list.
  for (CliEvent* event : events_) CliEvent::Dispose(event);
}

void EventQueue::Push(CliEvent* event) {
  {
    std::lock_guard<std::mutex> hold(lock_);
    events_.push_back(event);
    // Counted under the lock, so a waiter cannot check the count, miss this push and then sleep
    // through its notification.
    ++pushes_;
  }
  pushed_.notify_all();
}

// The event stays listed, and the destructor frees what is listed, so Pop must come before the
// caller disposes of it.
CliEvent* EventQueue::Peek() {
  std::lock_guard<std::mutex> hold(lock_);
  return events_.empty() ? nullptr : events_.front();
}

void EventQueue::Pop() {
  std::lock_guard<std::mutex> hold(lock_);
  if (!events_.empty()) events_.pop_front();
}

bool EventQueue::IsEmpty() {
  std::lock_guard<std::mutex> hold(lock_);
  return events_.empty();
}

uint64_t EventQueue::pushes() { return pushes_.load(); }

void EventQueue::WaitForPush(uint64_t seen, int milliseconds) {
  const auto look_until = std::chrono::steady_clock::now() + kLookBeforeSleeping;
  while (pushes_.load() <= seen) {
    if (std::chrono::steady_clock::now() >= look_until) break;
    std::this_thread::yield();
  }
  // With seen 4, a fifth push returns here without taking the lock.
  if (pushes_.load() > seen) return;
  std::unique_lock<std::mutex> hold(lock_);
  pushed_.wait_for(hold, std::chrono::milliseconds(milliseconds),
                   [this, seen] { return pushes_ > seen; });
}

void EventQueue::WaitTestSlot() {
  if (test_slot_ == nullptr) return;
  const auto look_until = std::chrono::steady_clock::now() + kLookBeforeSleeping;
  while (test_slot_posts_.load() <= 0 && std::chrono::steady_clock::now() < look_until)
    std::this_thread::yield();
  // The semaphore stays the gate; the look above only spares a sleep.
  test_slot_->Wait();
  // The poster counts after its post, so this can run first and bring the count to -1 for a
  // moment; hence the look tests for <= 0.
  --test_slot_posts_;
}
void EventQueue::PostTestSlot() {
  if (test_slot_ == nullptr) return;
  // A post at the maximum does nothing, and so the count stays at most 1.
  if (test_slot_->Post() == 0) ++test_slot_posts_;
}
void EventQueue::WaitDiagSlot() {
  if (diag_slot_ != nullptr) diag_slot_->Wait();
}
void EventQueue::PostDiagSlot() {
  if (diag_slot_ != nullptr) diag_slot_->Post();
}
void EventQueue::WaitDiagAck() {
  if (diag_ack_ != nullptr) diag_ack_->Wait();
}
void EventQueue::PostDiagAck() {
  if (diag_ack_ != nullptr) diag_ack_->Post();
}
