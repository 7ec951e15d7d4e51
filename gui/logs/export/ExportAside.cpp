#include "ExportAside.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>

#include "ReportDialogs.h"
#include "core/KavriSession.h"
#include "core/KavriTranslator.h"
#include "core/TranslationKeys.h"
#include "shell/KavriProgressDialog.h"

namespace {

// How often the window looks for news: often enough that a step of a few hundredths of a
// second shows, and seldom enough that a quick work's thousands of steps cost it nothing.
constexpr int kShowEveryMs = 20;

// The latest state the work told, which the window's thread shows when it looks; news between
// two looks replaces what came before it, so the latest always shows.
class AsideSlot final : public AsideStepListener {
 public:
  void Tell(int done, int all) {
    const std::lock_guard<std::mutex> hold(lock_);
    // A new step has told nothing of itself yet.
    if (done != state_.done || all != state_.all) state_.part = state_.parts = 0;
    state_.done = done;
    state_.all = all;
    ++version_;
  }
  void TellWithin(qint64 part, qint64 parts) {
    const std::lock_guard<std::mutex> hold(lock_);
    state_.part = part;
    state_.parts = parts;
    ++version_;
  }
  // The state when it changed since `seen`, which then becomes its version.
  bool Latest(quint64* seen, AsideState* state) {
    const std::lock_guard<std::mutex> hold(lock_);
    if (version_ == *seen) return false;
    *seen = version_;
    *state = state_;
    return true;
  }
  bool Within(qint64 part, qint64 parts) override {
    TellWithin(part, parts);
    return !stop.load(std::memory_order_relaxed);
  }
  bool Stopping() const override { return stop.load(std::memory_order_relaxed); }
  std::atomic<bool> stop{false};

 private:
  std::mutex lock_;
  AsideState state_;
  quint64 version_ = 0;
};

// Whether the user cancelled the last work run aside on this thread.
bool& LastCancelled() {
  thread_local bool cancelled = false;
  return cancelled;
}

// How many RunAside are under way: while one is, the program has work to stop before it closes.
std::atomic<int> g_running{0};

}  // namespace

int PercentOf(qint64 part, qint64 parts) {
  if (parts <= 0) return 0;
  return static_cast<int>(std::min<qint64>(100, std::max<qint64>(0, part * 100 / parts)));
}

QString Filled(const std::string& key, std::initializer_list<qint64> values) {
  QString text = KavriTranslate(key);
  if (!text.contains(QStringLiteral("%%1").arg(static_cast<int>(values.size())))) return text;
  for (const qint64 value : values) text = text.arg(value);
  return text;
}

AsideShown PageBuildingShown(const AsideState& state) {
  if (state.parts <= 0) return {KavriTranslate(TranslationKeys::EXPORT_BUILDING_PAGE), 0, 0};
  const int percent = PercentOf(state.part, state.parts);
  return {Filled(TranslationKeys::EXPORT_BUILDING_PAGE_SHARE, {percent}), percent, 100};
}

bool RunAside(const QString& title, const std::function<QString(int done, int all)>& text,
              const std::function<bool(const AsideProgress&)>& work) {
  return RunAside(
      title,
      [&text](const AsideState& state) {
        return AsideShown{text(state.done, state.all), state.done, state.all};
      },
      work);
}

bool RunAside(const QString& title, const std::function<AsideShown(const AsideState&)>& show,
              const std::function<bool(const AsideProgress&)>& work) {
  ++g_running;
  // Guarded: a window the program takes away meanwhile takes its child with it.
  QPointer<KavriProgressDialog> window;
  if (qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr) {
    window = new KavriProgressDialog(title, ReportDialogs::DialogParent());
    const AsideShown first = show(AsideState());
    window->SetProgress(first.text, first.value, first.maximum);
  }
  AsideSlot slot;
  // The first state is shown already.
  quint64 seen = 0;
  const auto show_latest = [&] {
    AsideState state;
    if (window == nullptr || !slot.Latest(&seen, &state)) return;
    const AsideShown shown = show(state);
    window->SetProgress(shown.text, shown.value, shown.maximum);
  };
  QTimer looks;
  looks.setInterval(kShowEveryMs);
  QObject::connect(&looks, &QTimer::timeout, show_latest);
  // CANCEL stops the work as a close of the program does; the export then says nothing.
  bool cancelled = false;
  // The session ending (its first request) stops the work as CANCEL does, so that whatever
  // ends the program after finds nothing half written. The program refuses that request and
  // stays, so the export ends as a cancelled one: a failure dialog would blame the folder.
  QObject session_news;
  if (KavriSession* session = KavriSession::instance()) {
    const auto stop = [&slot, &cancelled] {
      cancelled = true;
      slot.stop = true;
    };
    QObject::connect(session, &KavriSession::ShutdownDetected, &session_news, stop);
    QObject::connect(session, &KavriSession::LogoffDetected, &session_news, stop);
  }
  if (window != nullptr) {
    QObject::connect(window, &KavriProgressDialog::CancelRequested, window, [&slot, &cancelled] {
      cancelled = true;
      slot.stop = true;
    });
  }
  QEventLoop loop;
  std::atomic<bool> done{false};
  bool ok = false;
  const AsideProgress progress = [&slot](int steps, int all) {
    slot.Tell(steps, all);
    return !slot.stop.load(std::memory_order_relaxed);
  };
  const std::unique_ptr<QThread> thread(QThread::create([&] {
    SetAsideStepListener(&slot);
    ok = work(progress);
    SetAsideStepListener(nullptr);
    done = true;
    QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
  }));
  thread->start();
  if (window != nullptr) {
    window->show();
    looks.start();
  }
  loop.exec();
  if (!done) {
    // The program is closing: its loops end at once, so the window is kept painting here.
    slot.stop = true;
    // Until `done` is seen set: it orders what the work wrote before what follows.
    while (!done) {
      if (!thread->wait(50)) QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
  }
  thread->wait();
  looks.stop();
  // The work's last news, however soon after the last look it came.
  show_latest();
  if (window != nullptr) {
    window->Finish();
    delete window;
  }
  LastCancelled() = cancelled && !ok;
  --g_running;
  return ok;
}

bool LastAsideCancelled() { return LastCancelled(); }

bool AsideWorkRunning() { return g_running > 0; }
