// The template log screen's export: the modules' entries are joined on the export's thread,
// under the progress window, while the screen's own note is added on the window's thread, once,
// after the joined body.
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QThread>
#include <gtest/gtest.h>
#include <memory>
#include <string>

#include "core/KavriContext.h"
#include "core/KavriTranslator.h"
#include "core/TranslationKeys.h"
#include "logs/export/ReportDialogs.h"
#include "logs/pages/HtmlEscape.h"
#include "mordu_service/InputRequest.h"
#include "shell/KavriController.h"
#include "shell/KavriProgressDialog.h"
#include "support/FakeModules.h"
#include "support/Files.h"
#include "support/TestSettings.h"
#include "templates/CustomTemplateLogScreen.h"

namespace {

// Builds one log block: an opening line with the module and its group, a single failed test, and
// the closing lines. The error codes run from A0 to A(messages - 1), so 3000 messages end in
// "A2999 ", which the test looks for as proof that the last entry came through.
std::string Block(const std::string& module, int64_t group, int messages) {
  std::string block = "+++ 20240501T120000+0000 " + module + " " + std::to_string(group) +
                      "\nUDI: " + module + "-" + std::to_string(group) +
                      "\nDISPLAY_NAME: DISK\nSTART TESTS\n20240501T120000+0000 START T\n";
  for (int i = 0; i < messages; ++i) {
    block += "20240501T120000+0000 ERROR Mismatch at A" + std::to_string(i) + " CODE 1\n";
  }
  return block + "20240501T120000+0000 STOP T FAILED 1 S\nSTOP TESTS CODE\n--- " + module + "\n";
}

// Notes the thread its note is added on.
class WatchedLogScreen : public CustomTemplateLogScreen {
 public:
  using CustomTemplateLogScreen::CustomTemplateLogScreen;
  int off_window_thread = 0;
  int calls = 0;

 protected:
  void ExportAditionalLogInformation(QString* html) override {
    ++calls;
    // The application object lives in the window's thread, so a call made from the export's own
    // thread is counted here.
    if (QThread::currentThread() != qApp->thread()) ++off_window_thread;
    CustomTemplateLogScreen::ExportAditionalLogInformation(html);
  }
};

// Sees the progress window show.
class ShowWatch : public QObject {
 public:
  bool shown = false;
  bool eventFilter(QObject* object, QEvent* event) override {
    // A filter on the application sees the events of its objects of many kinds, so the cast
    // narrows them to the progress window.
    if (event->type() == QEvent::Show && qobject_cast<KavriProgressDialog*>(object) != nullptr) {
      shown = true;
    }
    // False lets the event go on to its receiver; true would swallow it.
    return false;
  }
};

TEST(TemplateLogExportTest, EntriesAreJoinedAsideAndTheNoteIsAddedOnTheWindowsThread) {
  harvel_test::TestSettings settings(HARVEL_FIXTURES_DIR "/mordu/basic");
  const std::string page_path = settings.root() + "/export.html";
  // Both blocks carry group 100, the start time given to the controller below.
  ASSERT_TRUE(harvel_test::WriteFile(settings.root() + "/var/lib/harvel/mordu/mordu.log",
                                     Block("alpha", 100, 3000) + Block("beta", 100, 3000)));
  ReportDialogs::SetSaveFileChooserForTesting(
      [&](QWidget*, const QString&, const QString&, const QString& filter, QString* selected) {
        // Takes the first of the filters separated by ";;", as "A (*.a);;B (*.b)" gives "A (*.a)".
        if (selected != nullptr) *selected = filter.section(QStringLiteral(";;"), 0, 0);
        return QString::fromStdString(page_path);
      });
  // Each result window appends its title and a space, so comparing the whole string also shows
  // that just one appeared.
  std::string results;
  ReportDialogs::SetResultDialogForTesting(
      [&](QWidget*, mordu_service::InputRequest& request) { results += request.title_ + " "; });
  auto controller = std::make_unique<KavriController>();
  KavriContext* context = controller->execution_context();
  context->run_times_ = 1;
  context->iteration_start_times_ = {100};
  context->current_iteration_ = 0;
  harvel_test::FakeModule alpha("alpha"), beta("beta");
  {
    // The screen sits in an inner scope so that it is destroyed while the controller and the fake
    // modules it points to still exist.
    WatchedLogScreen screen(controller.get());
    screen.set_used_modules({&alpha, &beta});
    screen.set_not_loaded_modules(QStringLiteral("gamma"));
    controller->AddFlowScreen(&screen, false);
    controller->GoToScreen(&screen);
    ShowWatch watch;
    qApp->installEventFilter(&watch);
    // The checks that follow read plain counters at once, so they rely on the export being over
    // when click() returns.
    screen.export_button()->click();
    qApp->removeEventFilter(&watch);
    EXPECT_TRUE(watch.shown);
    EXPECT_EQ(screen.calls, 1);
    EXPECT_EQ(screen.off_window_thread, 0);
    // The controller was given the address of a local screen and must let go of it before the
    // scope ends.
    controller->RemoveFlowScreen(&screen);
  }
  EXPECT_EQ(results, "LOG_SAVED_HEADER ");
  const std::string page = harvel_test::ReadFile(page_path);
  const std::string note =
      "<span style=\"font-weight: bold;\">" +
      HtmlEscaped(KavriTranslate(TranslationKeys::CUSTOM_TEMPLATE_MODULE_NOT_LOADED))
          .arg(QStringLiteral("gamma"))
          .toStdString() +
      "</span></font></body></html>";
  // Sizes are unsigned, so a page shorter than the note would wrap the subtraction below round to
  // a huge offset.
  ASSERT_GE(page.size(), note.size());
  EXPECT_EQ(page.substr(page.size() - note.size()), note);
  const size_t alpha_at = page.find("alpha-100");
  const size_t beta_at = page.find("beta-100");
  EXPECT_NE(alpha_at, std::string::npos);
  // A missing beta entry gives npos, which would pass here, but the search that starts from it
  // below would then fail.
  EXPECT_LT(alpha_at, beta_at);
  EXPECT_NE(page.find("A2999 ", beta_at), std::string::npos);
  // Both callbacks hold references to locals of this test, so they are cleared before those locals
  // go.
  ReportDialogs::SetSaveFileChooserForTesting(nullptr);
  ReportDialogs::SetResultDialogForTesting(nullptr);
}

}  // namespace
