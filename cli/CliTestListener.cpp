/*
 * Stores progress reports under a mutex and hands out copies, so a poll never sees a half-written
 * message. Progress and message are fetched by separate calls and may stem from different reports.
 */
#include "CliTestListener.h"

#include "mordu_service/InputRequest.h"

CliTestListener::CliTestListener() {
  // -1 is the state before a first report; ResetProgress goes back to it.
  progress_ = -1;
  message_.clear();
}

void CliTestListener::OnProgress(mordu_service::DiagnosticView*, mordu_service::TestView*,
                                 mordu_service::SystemComponentView*, int progress,
                                 std::string message) {
  std::lock_guard<std::mutex> hold(lock_);
  progress_ = progress;
  // An empty text keeps the previous message; ClearMessage removes it.
  if (!message.empty()) message_ = message;
}

void CliTestListener::OnInteraction(mordu_service::InputRequest* request) {
  if (request != nullptr) request->answer_ = mordu_service::ANSWER_NONE;
}

void CliTestListener::OnTimeRemaining(mordu_service::TestView*, int) {}

bool CliTestListener::IsInteractive() { return false; }

int CliTestListener::progress() {
  std::lock_guard<std::mutex> hold(lock_);
  return progress_;
}

std::string CliTestListener::message() {
  std::lock_guard<std::mutex> hold(lock_);
  return message_;
}

void CliTestListener::ClearMessage() {
  std::lock_guard<std::mutex> hold(lock_);
  message_.clear();
}

void CliTestListener::ResetProgress() {
  std::lock_guard<std::mutex> hold(lock_);
  progress_ = -1;
}
