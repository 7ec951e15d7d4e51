// The refused starts, in process: the critical box goes through the dialog seam, which
// reads its texts and closes it as a user would; the start then ends with exit code 1.
#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QString>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QWindow>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

#include "app/Kavri.h"
#include "app/KavriStartup.h"
#include "core/KavriSession.h"
#include "core/KavriTranslator.h"
#include "logs/export/ExportAside.h"
#include "shell/KavriController.h"
#include "shell/KavriDialogSeam.h"
#include "shell/KavriScreen.h"
#include "shell/KavriWindow.h"
#include "shell/KavriWindowForm.h"
#include "support/InstanceLock.h"
#include "support/TempFolder.h"
#include "support/WiringWarnings.h"
#include "vantor/Settings.h"
#include "vantor/SystemEvents.h"

namespace {

struct Shown {
  QString title;
  QString text;
  int boxes = 0;
};

Shown RunAndCloseTheBox() {
  Shown shown;
  KavriDialogSeam::SetHookForTesting([&shown](QDialog* dialog) {
    QMessageBox* box = qobject_cast<QMessageBox*>(dialog);
    ASSERT_NE(box, nullptr);
    ++shown.boxes;
    shown.title = box->windowTitle();
    shown.text = box->text();
    EXPECT_EQ(box->icon(), QMessageBox::Critical);
    box->button(QMessageBox::Ok)->click();
  });
  EXPECT_EQ(RunKavri(Kavri::instance()), 1);
  KavriDialogSeam::SetHookForTesting(nullptr);
  return shown;
}

using harvel_test::InstanceLock;
using harvel_test::TempFolder;

// The tests share one application object and leave it as their program left it: a build
// ends its splash 3 s later on whatever interface is current then, windows stay open (a
// start's box is then not the last window, and its loop never ends), and a close outside a
// running loop leaves Qt's quit request pending, so that every later loop of this thread (a
// dialog's, a wait's) returns at once. Each test starts from a quiet application; a hook
// left by a failed test answers nothing after it.
class QuietApplicationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto splash_end = last_build_ + std::chrono::milliseconds(kSplashEndMilliseconds);
    const auto now = std::chrono::steady_clock::now();
    if (built_ && now < splash_end) {
      QTest::qWait(static_cast<int>(
          std::chrono::duration_cast<std::chrono::milliseconds>(splash_end - now).count()));
    }
    for (QWidget* widget : QApplication::topLevelWidgets()) widget->hide();
    QTimer::singleShot(0, [] { QCoreApplication::quit(); });
    QCoreApplication::exec();
  }

  void TearDown() override { KavriDialogSeam::SetHookForTesting(nullptr); }

  static Kavri* Build() {
    Kavri* application = Kavri::instance();
    application->BuildInterface();
    built_ = true;
    last_build_ = std::chrono::steady_clock::now();
    return application;
  }

 private:
  // The program's splash time and a margin.
  static constexpr int kSplashEndMilliseconds = 3000 + 200;
  static bool built_;
  static std::chrono::steady_clock::time_point last_build_;
};

bool QuietApplicationTest::built_ = false;
std::chrono::steady_clock::time_point QuietApplicationTest::last_build_;

class KavriStartup : public QuietApplicationTest {};

TEST_F(KavriStartup, MissingResourceFileIsRefusedInTheCompiledInText) {
  TempFolder folder;
  vantor::SetApplicationDirectoryForTesting(folder.path());
  const Shown shown = RunAndCloseTheBox();
  EXPECT_EQ(shown.boxes, 1);
  EXPECT_EQ(shown.title, QStringLiteral("Error"));
  EXPECT_EQ(shown.text,
            QStringLiteral("Resource file not found. Try to reinstall the application."));
}

TEST_F(KavriStartup, UserWithoutRightsIsRefusedEvenWhileAnotherCopyRuns) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to drop and regain the rights";
  TempFolder root;
  vantor::SetSystemRootForTesting(root.path());
  vantor::SetApplicationDirectoryForTesting(HARVEL_BIN_DIR);
  InstanceLock lock(root.path());
  ASSERT_TRUE(lock.held());
  ASSERT_EQ(seteuid(65534), 0);
  const Shown shown = RunAndCloseTheBox();
  ASSERT_EQ(seteuid(0), 0);
  lock.Release();
  EXPECT_EQ(shown.boxes, 1);
  EXPECT_EQ(shown.title, QStringLiteral("Error"));
  // The program's own translation, read while the box was open.
  EXPECT_EQ(shown.text, QStringLiteral("Harvel Diagnostics needs administrator rights. Start it "
                                       "again as an administrator."));
}

TEST_F(KavriStartup, SecondInstanceIsRefused) {
  if (geteuid() != 0) GTEST_SKIP() << "the rights check comes first";
  TempFolder root;
  vantor::SetSystemRootForTesting(root.path());
  vantor::SetApplicationDirectoryForTesting(HARVEL_BIN_DIR);
  InstanceLock lock(root.path());
  ASSERT_TRUE(lock.held());
  const Shown shown = RunAndCloseTheBox();
  lock.Release();
  EXPECT_EQ(shown.boxes, 1);
  EXPECT_EQ(shown.title, QStringLiteral("Error"));
  EXPECT_EQ(shown.text, QStringLiteral("Harvel Diagnostics or its console program is already "
                                       "running. Close it and try again."));
}

// A screen that stays busy until asked to stop.
class BusyScreen : public KavriScreen {
 public:
  explicit BusyScreen(KavriController* controller) : KavriScreen(controller) {}
  bool isBusy(QString&) override { return busy; }
  void Stop() override {
    ++stops;
    busy = false;
    emit Stopped(this);
  }
  void Unload() override {}
  bool busy = true;
  int stops = 0;
};

void AnswerWith(const QString& button_text, int* dialogs) {
  KavriDialogSeam::SetHookForTesting([button_text, dialogs](QDialog* dialog) {
    ++*dialogs;
    for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
      if (button->text() == button_text) {
        button->click();
        return;
      }
    }
    ADD_FAILURE() << "no button " << button_text.toStdString();
  });
}

class KavriClose : public QuietApplicationTest {};

// While an export runs under its progress window, the main window's close (the system's close
// command or its close button) still asks first: CANCEL lets the export go on, OK stops it and
// closes the program.
TEST_F(KavriClose, CloseDuringAnExportIsAskedFirstAndOkStopsIt) {
  for (const bool by_button : {false, true}) {
    SCOPED_TRACE(by_button ? "close button" : "system close");
    Kavri* application = Build();
    KavriWindow* window = application->main_window();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    // The export is started from the main window, as a click there starts it.
    QApplication::setActiveWindow(window);
    const auto close = [&] {
      if (by_button) {
        QTest::mouseClick(window->form()->close_pushButton, Qt::LeftButton);
      } else {
        window->windowHandle()->close();
      }
    };
    int dialogs = 0;
    std::atomic<bool> stopped{false};
    bool went_on = false;
    // The answers die with this pass, so one that has not come yet never reaches a later one.
    QObject pass;
    QTimer::singleShot(100, &pass, [&] {
      AnswerWith(QStringLiteral("CANCEL"), &dialogs);
      close();
      went_on = !stopped && window->isVisible();
    });
    QTimer::singleShot(300, &pass, [&] {
      AnswerWith(QStringLiteral("OK"), &dialogs);
      close();
    });
    const bool ok = RunAside(
        QStringLiteral("SAVING_HTML"), [](int, int) { return QString(); },
        [&](const AsideProgress& progress) {
          for (int n = 0; n < 2000 && progress(0, 0); ++n) QThread::msleep(5);
          stopped = true;
          return false;
        });
    KavriDialogSeam::SetHookForTesting(nullptr);
    EXPECT_EQ(dialogs, 2);
    EXPECT_TRUE(went_on);
    EXPECT_TRUE(stopped);
    EXPECT_FALSE(ok);
    EXPECT_FALSE(LastAsideCancelled());
    EXPECT_FALSE(application->system_events_registered());
    EXPECT_TRUE(window->accepts_close());
    EXPECT_FALSE(window->isVisible());
    // Ready for the second pass: the loops of this thread may run again.
    QTimer::singleShot(0, [] { QCoreApplication::quit(); });
    QCoreApplication::exec();
  }
}

TEST(KavriSystemEvents, SevenRegistrationsAnswerAndSignal) {
  Kavri* application = Kavri::instance();
  application->RegisterSystemEvents();
  ASSERT_TRUE(application->system_events_registered());
  application->RegisterSystemEvents();  // a second registration changes nothing
  QSignalSpy logoff(application, &Kavri::LogoffDetected);
  QSignalSpy shutdown(application, &Kavri::ShutdownDetected);
  struct Row {
    unsigned message;
    unsigned parameter;
    int64_t answer;
  };
  const Row rows[] = {{0x218, 4, 1}, {0x218, 6, 1}, {0x2B1, 2, 1}, {0x11, 0x80000000u, 0},
                      {0x2B1, 7, 1}, {0x11, 0, 0},  {0x2B2, 0, 42}};
  for (const Row& row : rows) {
    int64_t answer = 42;
    EXPECT_TRUE(GetSystemEvents()->Deliver(row.message, row.parameter, &answer)) << row.message;
    EXPECT_EQ(answer, row.answer) << std::hex << row.message << " " << row.parameter;
  }
  EXPECT_EQ(logoff.count(), 1);
  EXPECT_EQ(shutdown.count(), 1);
  int64_t answer = 42;
  EXPECT_FALSE(GetSystemEvents()->Deliver(0x218, 5, &answer));

  // Closing drops the registrations.
  application->Close();
  EXPECT_FALSE(application->system_events_registered());
  EXPECT_FALSE(GetSystemEvents()->Deliver(0x2B1, 7, &answer));
}

TEST_F(KavriClose, BusyScreenIsAskedFirstAndStoppedOnOk) {
  Kavri* application = Build();
  BusyScreen busy(application->controller());
  application->controller()->AddDefaultScreen(&busy);
  ASSERT_TRUE(application->system_events_registered());

  int dialogs = 0;
  AnswerWith(QStringLiteral("CANCEL"), &dialogs);
  application->ConfirmClose();
  EXPECT_EQ(dialogs, 1);
  EXPECT_EQ(busy.stops, 0);
  EXPECT_TRUE(application->main_window()->isEnabled());
  EXPECT_TRUE(application->system_events_registered());

  AnswerWith(QStringLiteral("OK"), &dialogs);
  application->ConfirmClose();
  EXPECT_EQ(dialogs, 2);
  EXPECT_FALSE(application->main_window()->isEnabled());
  EXPECT_EQ(busy.stops, 1);
  // Every busy screen sent Stopped, so the program closed.
  EXPECT_FALSE(application->system_events_registered());
  EXPECT_TRUE(application->main_window()->accepts_close());
  KavriDialogSeam::SetHookForTesting(nullptr);
  application->controller()->RemoveDefaultScreen(&busy);
}

// A question the run asks while the confirmation shows waits in a loop above the dialog's, so
// the confirmation lets it go when it is answered, before its own loop can return; OK makes
// questions give way to the close, for good (so a test after another's OK finds it set).
TEST_F(KavriClose, ConfirmationHoldsQuestionsUntilItIsAnswered) {
  Kavri* application = Build();
  BusyScreen busy(application->controller());
  application->controller()->AddDefaultScreen(&busy);
  KavriSession* session = KavriSession::instance();
  ASSERT_NE(session, nullptr);
  for (const QString& button : {QStringLiteral("CANCEL"), QStringLiteral("OK")}) {
    SCOPED_TRACE(button.toStdString());
    const bool closing_before = session->closing();
    bool held = false;
    bool let_go = false;
    KavriDialogSeam::SetHookForTesting([&](QDialog* dialog) {
      held = session->close_confirmation_open();
      // Shown, as the dialog's own loop shows it, and answered while a question waits.
      dialog->show();
      QTimer::singleShot(0, dialog, [dialog, button] {
        for (QPushButton* each : dialog->findChildren<QPushButton*>()) {
          if (each->text() == button) each->click();
        }
      });
      QEventLoop question;
      QObject::connect(session, &KavriSession::CloseConfirmationEnded, &question, [&] {
        let_go = true;
        question.quit();
      });
      QTimer::singleShot(5000, &question, &QEventLoop::quit);
      question.exec();
    });
    application->ConfirmClose();
    KavriDialogSeam::SetHookForTesting(nullptr);
    EXPECT_TRUE(held);
    EXPECT_TRUE(let_go);
    EXPECT_FALSE(session->close_confirmation_open());
    EXPECT_EQ(session->closing(), closing_before || button == QStringLiteral("OK"));
  }
  EXPECT_EQ(busy.stops, 1);
  application->controller()->RemoveDefaultScreen(&busy);
}

TEST_F(KavriClose, IdleProgramClosesWithoutAsking) {
  Kavri* application = Build();
  int dialogs = 0;
  AnswerWith(QStringLiteral("OK"), &dialogs);
  application->ConfirmClose();
  KavriDialogSeam::SetHookForTesting(nullptr);
  EXPECT_EQ(dialogs, 0);
  EXPECT_FALSE(application->system_events_registered());
  EXPECT_TRUE(application->main_window()->accepts_close());
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  harvel_test::FailOnWiringWarnings();
  qputenv("QT_QPA_PLATFORM", "offscreen");
  KavriTranslator::SetUiLanguageForTesting(QStringLiteral("en_US"));
  Kavri application(argc, argv);
  return RUN_ALL_TESTS();
}
