#pragma once
// What the tests on a virtual display share (DisplayTestMain.cpp): the display's resolution,
// a window shown where a user would see it, and what the display shows of it kept as PNG.
#include <QDir>
#include <QGuiApplication>
#include <QPixmap>
#include <QRect>
#include <QScreen>
#include <QString>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <memory>

#include "core/KavriDpi.h"
#include "shell/KavriController.h"
#include "shell/KavriWindow.h"

namespace harvel_test {

// The display's resolution as its script tells it; 0 off such a display.
inline int DisplayDpi() { return qEnvironmentVariableIntValue("HARVEL_DISPLAY_DPI"); }

// The main window as the program builds it, sized for the display, with its controller, which
// the window owns, in `*controller`.
inline std::unique_ptr<KavriWindow> ProgramWindow(KavriController** controller) {
  auto window = std::make_unique<KavriWindow>(QStringLiteral("Harvel"), nullptr);
  *controller = new KavriController(window.get());
  window->AddScreenWidget(*controller);
  window->resize(KavriDpi::ScaledWindowSize(window.get()));
  return window;
}

// Shows the window `widget` at the display's top left and lets the display lay it out.
inline bool ShowOnDisplay(QWidget* widget) {
  widget->move(0, 0);
  widget->show();
  if (!QTest::qWaitForWindowExposed(widget)) return false;
  QTest::qWait(50);
  return true;
}

// Keeps what the display shows of `widget`'s window as <name>_<dpi>.png in the folder that
// HARVEL_SCREEN_SHOTS names; nothing without it.
inline void KeepShot(QWidget* widget, const QString& name) {
  const QString folder = qEnvironmentVariable("HARVEL_SCREEN_SHOTS");
  if (folder.isEmpty()) return;
  QCoreApplication::processEvents();
  QDir().mkpath(folder);
  QWidget* window = widget->window();
  const QRect at = window->windowHandle()->geometry();
  window->screen()
      ->grabWindow(0, at.x(), at.y(), at.width(), at.height())
      .save(QDir(folder).filePath(QStringLiteral("%1_%2.png").arg(name).arg(DisplayDpi())));
}

}  // namespace harvel_test
