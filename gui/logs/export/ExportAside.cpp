#include "ExportAside.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPointer>
#include <QThread>
#include <atomic>
#include <memory>

#include "ReportDialogs.h"
#include "shell/KavriProgressDialog.h"

bool RunAside(const QString& title, const std::function<QString(int done, int all)>& text,
              const std::function<bool(const AsideProgress&)>& work) {
  // Guarded: a window the program takes away meanwhile takes its child with it.
  QPointer<KavriProgressDialog> window;
  if (qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr) {
    window = new KavriProgressDialog(title, ReportDialogs::DialogParent());
    window->SetProgress(text(0, 0), 0, 0);
  }
  const bool shown = window != nullptr;
  // Where the work's news is queued, on this thread; dropped once it is gone.
  QObject news;
  QEventLoop loop;
  std::atomic<bool> stop{false};
  std::atomic<bool> done{false};
  bool ok = false;
  // On the work's thread only: the window is told at most every kTellEvery, and of the first
  // and the last step, so that it paints a few times a second rather than each step.
  constexpr qint64 kTellEvery = 50;  // ms
  QElapsedTimer told;
  const AsideProgress progress = [&](int steps, int all) {
    const bool tell = steps == 0 || steps == all || told.hasExpired(kTellEvery);
    if (shown && tell) {
      told.start();
      QMetaObject::invokeMethod(
          &news,
          [&window, &text, steps, all] {
            if (window != nullptr) window->SetProgress(text(steps, all), steps, all);
          },
          Qt::QueuedConnection);
    }
    return !stop.load();
  };
  const std::unique_ptr<QThread> thread(QThread::create([&] {
    ok = work(progress);
    done = true;
    QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
  }));
  thread->start();
  if (window != nullptr) window->show();
  loop.exec();
  if (!done) {
    // The program is closing: its loops end at once, so the window is kept painting here.
    stop = true;
    // Until `done` is seen set: it orders what the work wrote before what follows.
    while (!done) {
      if (!thread->wait(50)) QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
  }
  thread->wait();
  if (window != nullptr) {
    window->Finish();
    delete window;
  }
  return ok;
}
