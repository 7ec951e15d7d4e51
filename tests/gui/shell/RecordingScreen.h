#pragma once

#include <QString>
#include <QStringList>
#include <functional>

#include "shell/KavriScreen.h"

namespace shell_test {

// A screen that writes every call the controller makes on it into a shared journal
// ("B.enter", "B.exit", ...). A busy screen answers Stop later, when the test calls Finish.
class RecordingScreen : public KavriScreen {
  Q_OBJECT

 public:
  RecordingScreen(KavriController* controller, QString name, QStringList* journal,
                  QString step = QString())
      : KavriScreen(controller), name_(std::move(name)), journal_(journal) {
    setObjectName(name_);
    set_step(step);
  }

  void OnEnter() override {
    journal_->append(name_ + QStringLiteral(".enter"));
    if (on_enter_) on_enter_();
  }
  void OnExit() override { journal_->append(name_ + QStringLiteral(".exit")); }
  void OnKeyPress(QKeyEvent*) override { journal_->append(name_ + QStringLiteral(".key")); }
  bool isBusy(QString&) override { return busy_; }
  void Stop() override {
    journal_->append(name_ + QStringLiteral(".stop"));
    if (!busy_) emit Stopped(this);
  }
  void Unload() override {
    journal_->append(name_ + QStringLiteral(".unload"));
    loaded_ = false;
  }

  // Ends the pending work of a busy screen.
  void Finish() {
    busy_ = false;
    emit Stopped(this);
  }

  bool busy_ = false;
  std::function<void()> on_enter_;

 private:
  QString name_;
  QStringList* journal_;
};

}  // namespace shell_test
