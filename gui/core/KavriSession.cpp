#include "KavriSession.h"

KavriSession* KavriSession::instance_ = nullptr;

KavriSession::KavriSession(QObject* parent) : QObject(parent), main_window_(nullptr) {
  instance_ = this;
}

KavriSession::~KavriSession() {
  if (instance_ == this) instance_ = nullptr;
}

KavriSession* KavriSession::instance() { return instance_; }
