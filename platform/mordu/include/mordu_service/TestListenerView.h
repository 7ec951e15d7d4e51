#pragma once
#include <string>

#include "InputRequest.h"

namespace mordu_service {

class DiagnosticView;
class SystemComponentView;
class TestView;

// Implemented by a program; the service calls it on the thread that runs Execute.
class TestListenerView {
 public:
  virtual ~TestListenerView() = default;

  // 1. A test's progress, 0..100, with the step's message (a translation key sentence;
  //    may be empty).
  virtual void OnProgress(DiagnosticView* diagnostic, TestView* test, SystemComponentView* device,
                          int progress, std::string message) = 0;
  // 2. A test's question; called only when IsInteractive() is true. The service reads
  //    request->answer_ after this returns and then disposes of the request.
  virtual void OnInteraction(InputRequest* request) = 0;
  // 3. With every progress step: the estimated seconds left of the running test.
  virtual void OnTimeRemaining(TestView* /*test*/, int /*seconds*/) {}
  // 4. False: no question is asked and each test goes on with the closed answer (0).
  virtual bool IsInteractive() = 0;
  // 5, 6. The listener's own record of the last progress and message.
  virtual int progress() { return progress_; }
  virtual std::string message() { return message_; }

 protected:
  int progress_ = 0;
  std::string message_;
};

}  // namespace mordu_service
