#pragma once
#include <new>
#include <pthread.h>

namespace vantor {
namespace internal {

// In a forked child: a condition variable made anew. The old one still records the waiters of
// the parent's threads, which the child does not have; a wake-up would wait for them for good,
// and so would destroying it first.
template <class Condition>
void RenewInChild(Condition& condition) {
  new (&condition) Condition();
}
inline void RenewInChild(pthread_cond_t& condition) {
  pthread_cond_t fresh = PTHREAD_COND_INITIALIZER;
  condition = fresh;
}

}  // namespace internal
}  // namespace vantor
