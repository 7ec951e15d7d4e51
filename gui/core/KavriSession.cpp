/*
 * Publishes the most recently constructed session through a static pointer and tracks the close
 * question as a begin and end pair.
 */
#include "KavriSession.h"

KavriSession* KavriSession::instance_ = nullptr;

KavriSession::KavriSession(QObject* parent) : QObject(parent), main_window_(nullptr) {
  instance_ = this;
}

KavriSession::~KavriSession() {
  // A newer session may have taken the pointer over.
  if (instance_ == this) instance_ = nullptr;
}

KavriSession* KavriSession::instance() { return instance_; }

void KavriSession::BeginCloseConfirmation() { close_confirmation_open_ = true; }

void KavriSession::EndCloseConfirmation(bool close) {
  if (!close_confirmation_open_) return;
  close_confirmation_open_ = false;
  // Once true, closing_ stays true, even if a later confirmation is declined.
  closing_ = closing_ || close;
  emit CloseConfirmationEnded();
}
