#pragma once
#include <mutex>
#include <string>

#include "mordu_service/TestListenerView.h"

// Keeps the running test's last progress value and message for the main thread to poll;
// questions are answered with "no answer" at once, so a run never waits for a user.
class CliTestListener : public mordu_service::TestListenerView {
 public:
  CliTestListener();

  void OnProgress(mordu_service::DiagnosticView* diagnostic, mordu_service::TestView* test,
                  mordu_service::SystemComponentView* device, int progress,
                  std::string message) override;
  void OnInteraction(mordu_service::InputRequest* request) override;
  void OnTimeRemaining(mordu_service::TestView* test, int seconds) override;
  bool IsInteractive() override;
  int progress() override;
  std::string message() override;
  virtual void ClearMessage();

  void ResetProgress();

 private:
  // The service thread writes while the main thread reads.
  std::mutex lock_;
};
