#pragma once
// Records the emissions of a signal that another thread emits (the worker's), on the thread
// that makes the recorder, through a queued connection. A QSignalSpy records on the emitting
// thread instead, so the test reading it races that thread, and may destroy the spy while the
// worker is still inside it.
#include <QList>
#include <QObject>
#include <QVariant>

namespace harvel_test {

class QueuedSignalRecorder : public QObject {
 public:
  template <typename Sender, typename... Args>
  QueuedSignalRecorder(Sender* sender, void (Sender::*signal)(Args...)) {
    connect(
        sender, signal, this,
        [this](Args... arguments) {
          emissions_.append(QVariantList{QVariant::fromValue(arguments)...});
        },
        Qt::QueuedConnection);
  }

  int count() const { return emissions_.size(); }
  // The arguments of one emission.
  const QVariantList& at(int emission) const { return emissions_.at(emission); }

 private:
  QList<QVariantList> emissions_;
};

}  // namespace harvel_test
