// Opening a template: read errors, matching against fake modules scanned on the worker
// thread, the lists, the plan in the template's order, DO_NOT_SKIP_TEST, and the run's
// screens with the not-loaded note, the service's log line and the warning.
#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QResource>
#include <QStackedWidget>
#include <QTranslator>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

#include "core/ConfigIniGlobals.h"
#include "core/DevicesScanController.h"
#include "core/KavriContext.h"
#include "core/KavriTranslator.h"
#include "core/MorduServiceExecutor.h"
#include "run/ExecutionScreen.h"
#include "shell/KavriController.h"
#include "shell/KavriDialog.h"
#include "shell/KavriDialogSeam.h"
#include "support/FakeModules.h"
#include "support/Files.h"
#include "support/TempFolder.h"
#include "support/TestSettings.h"
#include "support/WaitUntil.h"
#include "templates/CustomTemplateButton.h"
#include "templates/CustomTemplateExecuteSelectFileScreen.h"
#include "templates/CustomTemplateExecutionScreen.h"
#include "templates/CustomTemplateLogScreen.h"
#include "templates/CustomTemplateScreen.h"
#include "templates/CustomTemplateSelectionWidget.h"
#include "templates/TemplateDialogs.h"

namespace {

using harvel_test::FakeModule;
using harvel_test::WaitUntil;

// Opens templates on the execute screen over fake modules and checks what is matched, planned and
// shown. A file written by Template is chosen through a hooked file dialog. The screen then scans
// the modules asynchronously and sorts the entries into runnable, missing and not loaded, which
// the text helpers render for comparison. Later tests go on to the run and its log, or call the
// end-of-run steps directly through the probe classes. A started run has to end before its screens
// and modules may go, so tests that press the run button wait for it.
std::string Entries(const std::vector<TemplateEntry>& entries) {
  std::string text;
  for (const TemplateEntry& entry : entries) {
    text += (text.empty() ? "" : " ") + entry.name() + ":";
    for (const std::string& test : entry.tests()) text += test + ",";
  }
  return text;
}

// "module[device:diagnostic(test test)]" per suite, in plan order.
std::string Plan(const ModulesSuites& plan) {
  std::string text;
  for (const auto& module : plan) {
    for (DiagnosticsSuite* suite : module.second) {
      // The module's name is repeated for each suite, so a module with two devices reads
      // "A[a0:...]A[a1:...]" and the order of suites across modules stays visible.
      text += module.first->name() + "[" + suite->device_->information().name + ":";
      for (const auto& diagnostic : *suite->diagnostics_) {
        text += diagnostic.first->name() + "(";
        for (const auto& test : diagnostic.second) {
          text += test.first->name() + (test.second.empty() ? " " : "+parameters ");
        }
        text += ")";
      }
      text += "]";
    }
  }
  return text;
}

// Republishes the two hooks that add the not-loaded note, so they can be called on a bare page and
// string without a run.
class ProbedLogScreen : public CustomTemplateLogScreen {
 public:
  using CustomTemplateLogScreen::AddAditionalLogInformation;
  using CustomTemplateLogScreen::CustomTemplateLogScreen;
  using CustomTemplateLogScreen::ExportAditionalLogInformation;
};

// Makes the end-of-run step callable, which lets the log line and the warning be checked without
// executing tests.
class ProbedExecutionScreen : public CustomTemplateExecutionScreen {
 public:
  using CustomTemplateExecutionScreen::CustomTemplateExecutionScreen;
  using CustomTemplateExecutionScreen::FinishedExecutionAdditionalAction;
};

// Sets up three modules that cover the matching rules: "A" with a shared and an unsupported test,
// "C" with a single test, and "a", which differs from "A" only in case.
class CustomTemplateExecuteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    controller_ = std::make_unique<KavriController>();
    context_ = controller_->execution_context();
    entry_ = std::make_unique<CustomTemplateScreen>(controller_.get());
    controller_->AddDefaultScreen(entry_.get());
    // Module A: t1 applies to both devices and sits in two diagnostics, t2 applies to none.
    a_.Setup("A", nullptr);
    auto* a0 = a_.AddDevice("a0");
    auto* a1 = a_.AddDevice("a1");
    auto* t1 = a_.AddTest("t1", {a0, a1});
    auto* t2 = a_.AddTest("t2", {});
    auto* other = a_.AddTest("other", {a0});
    // The test named "other" can run but is not named by the templates here, so it must not turn
    // up in their plans.
    a_.AddDiagnostic("Q", {t1, t2, other});
    a_.AddDiagnostic("E", {t1});
    c_.Setup("C", nullptr);
    c_.AddDiagnostic("Q", {c_.AddTest("c1", {c_.AddDevice("c0")})});
    lower_.Setup("a", nullptr);
    lower_.AddDiagnostic("Q", {lower_.AddTest("t1", {lower_.AddDevice("x")})});
    context_->available_modules_ << &a_ << &c_ << &lower_;
    // The note before a run and the end-of-run warnings answer at once.
    KavriDialogSeam::SetHookForTesting([](QDialog*) {});
  }
  void TearDown() override {
    TemplateDialogs::SetFileChooserForTesting(nullptr);
    KavriDialogSeam::SetHookForTesting(nullptr);
    // Tests point this static at a local object, so it is cleared here before anything else can
    // read it.
    ExecutionScreen::SetGlobalsForTesting(nullptr);
    entry_.reset();
    // Screens discarded from the event loop go before the controller they refer to.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    controller_.reset();
  }

  // Each call starts from the entry screen's button. A test that opens twice goes back to the
  // entry screen in between.
  CustomTemplateExecuteSelectFileScreen* Open() {
    entry_->execute_button()->click();
    return entry_->select_file_screen();
  }
  // Chooses the file through the search button; waits for the scans when it reads.
  void Choose(CustomTemplateExecuteSelectFileScreen* screen, const std::string& path) {
    // The path is copied into the lambda because the hook stays installed after this method has
    // returned.
    TemplateDialogs::SetFileChooserForTesting(
        [path](const QString&, const QString&) { return QString::fromStdString(path); });
    screen->form()->search_cfg_pushButton->click();
    // The wait ends at the first success or error page it sees. A second choice on the same screen
    // therefore relies on the click itself leaving the earlier page.
    ASSERT_TRUE(WaitUntil([&] {
      QWidget* page = screen->form()->tests_stackedWidget->currentWidget();
      return page == screen->form()->success_page || page == screen->form()->error_page;
    }));
  }
  // Each call writes to the same T.cfg, so only the latest content is on disk and an earlier path
  // then reads the new text.
  std::string Template(const std::string& content) {
    harvel_test::WriteFile(folder_ / "T.cfg", content);
    return folder_ / "T.cfg";
  }

  harvel_test::TestSettings settings_{HARVEL_FIXTURES_DIR "/mordu/basic"};
  harvel_test::TempFolder folder_;
  std::unique_ptr<KavriController> controller_;
  KavriContext* context_ = nullptr;
  std::unique_ptr<CustomTemplateScreen> entry_;
  // Borrowed by the context through plain pointers; as members they are still alive when TearDown
  // resets the controller.
  FakeModule a_, c_, lower_;
};

// A template of many modules lists every one of them: filling the lists once took minutes
// for a few thousand modules.
TEST_F(CustomTemplateExecuteTest, LargeTemplateListsEveryModule) {
  CustomTemplateExecuteSelectFileScreen* screen = Open();
  std::string text = "+A\n-t1\n";
  // None of the names M0 to M4999 is loaded, so all 5000 land in the missing list while A alone
  // can run.
  for (int i = 0; i < 5000; ++i) text += "+M" + std::to_string(i) + "\n-x\n-y\n";
  Choose(screen, Template(text));
  ASSERT_EQ(screen->form()->tests_stackedWidget->currentWidget(), screen->form()->success_page);
  const std::vector<std::string> missing = screen->form()->invalid_modules_widget->ReadOnlyRows();
  // ASSERT, because front and back below are not allowed on an empty vector.
  ASSERT_EQ(missing.size(), 5000u);
  EXPECT_EQ(missing.front(), "M0(x y)");
  EXPECT_EQ(missing.back(), "M4999(x y)");
  EXPECT_EQ(screen->form()->modules_widget->ReadOnlyRows(), std::vector<std::string>{"A(t1)"});
}

TEST_F(CustomTemplateExecuteTest, ReadErrorsShowTheirTextAndKeepTheScreenUsable) {
  CustomTemplateExecuteSelectFileScreen* screen = Open();
  // The content is well formed, so only the upper-case extension can be the reason for the
  // refusal.
  harvel_test::WriteFile(folder_ / "Upper.CFG", "+A\n-t1\n");
  const struct {
    std::string path;
    const char* text;
  } cases[] = {
      {folder_ / "Upper.CFG", "CONFIGURATION_TEMPLATE_ERROR_INVALID_FILE_NAME"},
      {folder_ / "Missing.cfg", "CONFIGURATION_TEMPLATE_ERROR_LOADING_CUSTOM_TEMPLATE"},
      {Template("-t1\n+A\n"), "CONFIGURATION_TEMPLATE_ERROR_INVALID_FILE_FORMAT"},
  };
  // The cases share one screen, so each failure must also leave it ready to take the next file.
  for (const auto& c : cases) {
    Choose(screen, c.path);
    EXPECT_EQ(screen->form()->error_label->text(), KavriTranslate(c.text));
    // The chosen path is shown even when the file can't be read.
    EXPECT_EQ(screen->form()->file_name_lineEdit->text(), QString::fromStdString(c.path));
    EXPECT_FALSE(screen->run_button()->isEnabled());
    EXPECT_TRUE(screen->back_button()->isEnabled());
    EXPECT_TRUE(screen->form()->search_cfg_pushButton->isEnabled());
  }
  // Cancelling the chooser changes nothing.
  TemplateDialogs::SetFileChooserForTesting(
      [](const QString&, const QString&) { return QString(); });
  screen->form()->search_cfg_pushButton->click();
  // Still the page of the last failed case: an empty path from the chooser is not treated as a
  // file.
  EXPECT_EQ(screen->form()->tests_stackedWidget->currentWidget(), screen->form()->error_page);
}

TEST_F(CustomTemplateExecuteTest, MatchListsRunnableAndMissingTestsAndOrdersByTemplate) {
  CustomTemplateExecuteSelectFileScreen* screen = Open();
  // C before A in the file, B not loaded; the lower-case module "a" matches nothing.
  Choose(screen, Template("+C\n-c1\n+B\n-b1\n-b2\n+A\n-t1\n-t2\n"));
  ASSERT_EQ(screen->form()->tests_stackedWidget->currentWidget(), screen->form()->success_page);
  // C stands before A as in the file, although A comes first among the available modules.
  EXPECT_EQ(Entries(screen->available_entries()), "C:c1, A:t1,");
  // A is split between both lists: t1 can run, while t2 exists in the module but applies to no
  // device and counts as missing.
  EXPECT_EQ(Entries(screen->unavailable_entries()), "B:b1,b2, A:t2,");
  // Only modules that are absent altogether belong here, so A with its missing t2 is not included.
  EXPECT_EQ(Entries(screen->not_loaded_entries()), "B:b1,b2,");
  EXPECT_EQ(screen->form()->modules_widget->ReadOnlyRows(),
            (std::vector<std::string>{"C(c1)", "A(t1)"}));
  EXPECT_EQ(screen->form()->invalid_modules_widget->ReadOnlyRows(),
            (std::vector<std::string>{"B(b1 b2)", "A(t2)"}));
  // A test in two diagnostics runs in both, once per device it applies to; no parameters.
  EXPECT_EQ(Plan(screen->ordered_suites()), "C[c0:Q(c1 )]A[a0:Q(t1 )E(t1 )]A[a1:Q(t1 )E(t1 )]");
  // isVisibleTo asks whether the widget would show if the screen did, so the check holds even if
  // the screen itself isn't on display.
  EXPECT_TRUE(screen->form()->invalid_modules_widget->isVisibleTo(screen));
  EXPECT_TRUE(screen->run_button()->isEnabled());

  screen->run_button()->click();
  CustomTemplateExecutionScreen* execution = screen->execution_screen();
  CustomTemplateLogScreen* log = screen->log_screen();
  ASSERT_NE(execution, nullptr);
  EXPECT_EQ(execution->not_loaded_modules(), QStringLiteral("B"));
  EXPECT_EQ(log->not_loaded_modules(), QStringLiteral("B"));
  // The run must take over the plan as matched, with the same order and the same repeats.
  EXPECT_EQ(Plan(execution->components_diagnostics_suites()), Plan(screen->ordered_suites()));
  EXPECT_EQ(execution->module_title(),
            KavriTranslate("CUSTOM_TEMPLATE_EXECUTE_TITLE") + QStringLiteral(": \"T.cfg\""));
  EXPECT_EQ(context_->run_times_, 1);
  QString message;
  // The run may still be using the modules and the controller, so the test stays until it is over,
  // for up to 10000 ms.
  EXPECT_TRUE(WaitUntil([&] { return !execution->isBusy(message); }, 10000));
}

TEST_F(CustomTemplateExecuteTest, DoNotSkipTestBlocksARunThatWouldSkipTests) {
  const struct {
    int value;  // -1: key absent
    bool run_enabled;
  } cases[] = {{-1, true}, {0, true}, {1, false}};
  for (const auto& c : cases) {
    ConfigIniGlobals globals;
    // With -1 the setter is not called at all, which keeps an absent key apart from one set to 0.
    if (c.value >= 0) globals.set_do_not_skip_test(c.value == 1);
    ExecutionScreen::SetGlobalsForTesting(&globals);
    CustomTemplateExecuteSelectFileScreen* screen = Open();
    Choose(screen, Template("+A\n-t1\n-t2\n"));
    // t2 applies to no device and would be skipped. Only the value 1 turns that into a disabled
    // run button.
    EXPECT_EQ(screen->run_button()->isEnabled(), c.run_enabled) << c.value;
    // Nothing skipped: the run stays possible whatever the key says.
    Choose(screen, Template("+A\n-t1\n"));
    EXPECT_TRUE(screen->run_button()->isEnabled()) << c.value;
    EXPECT_FALSE(screen->form()->invalid_modules_widget->isVisibleTo(screen));
    // Ends this round's flow, so the next Open builds a new screen under the next round's globals.
    controller_->GoToScreen(entry_.get());
  }
}

TEST_F(CustomTemplateExecuteTest, NothingRunnableAndNoModuleShowTheNoTestsText) {
  CustomTemplateExecuteSelectFileScreen* screen = Open();
  // B is not loaded and t2 applies to no device, so each entry fails for a different reason and
  // nothing is left to run.
  Choose(screen, Template("+B\n-b1\n+A\n-t2\n"));
  EXPECT_EQ(screen->form()->error_label->text(),
            KavriTranslate("CONFIGURATION_TEMPLATE_ERROR_NO_VALID_TESTS_TO_BE_EXECUTED"));
  // Another file can still be chosen at this point, in contrast to the second half, where no
  // module is available and the search button is disabled too.
  EXPECT_TRUE(screen->form()->search_cfg_pushButton->isEnabled());
  EXPECT_FALSE(screen->back_button()->isEnabled());

  context_->available_modules_.clear();
  controller_->GoToScreen(entry_.get());
  screen = Open();
  Choose(screen, Template("+A\n-t1\n"));
  EXPECT_EQ(screen->form()->error_label->text(),
            KavriTranslate("CONFIGURATION_TEMPLATE_ERROR_NO_VALID_TESTS_TO_BE_EXECUTED"));
  EXPECT_FALSE(screen->form()->search_cfg_pushButton->isEnabled());
  EXPECT_FALSE(screen->back_button()->isEnabled());
}

TEST_F(CustomTemplateExecuteTest, AnswersToScansNotAskedForCountForNothing) {
  CustomTemplateExecuteSelectFileScreen* screen = Open();
  // Closed before the file is chosen, so the scan of A can't end before the foreign answers have
  // been sent.
  a_.gate_.Close();
  TemplateDialogs::SetFileChooserForTesting([this](const QString&, const QString&) {
    return QString::fromStdString(Template("+A\n-t1\n"));
  });
  // Choose isn't used because it waits for a final page, which can't appear while the gate is
  // closed.
  screen->form()->search_cfg_pushButton->click();
  // Another screen's answers, even for modules of this template, leave the count alone.
  FakeModule stranger;
  // It has the name of the awaited module but is another object, so matching answers by name alone
  // would wrongly accept it.
  stranger.Setup("A", nullptr);
  emit context_->scan_controller_->ScanFinished(&stranger);
  ASSERT_TRUE(WaitUntil([&] { return a_.gate_.waiting(); }));
  // The template asks for one module, so even a single one of these would complete a plain count.
  for (int i = 0; i < 3; ++i) emit context_->scan_controller_->ScanFinished(&c_);
  QCoreApplication::processEvents();
  EXPECT_EQ(screen->form()->tests_stackedWidget->currentWidget(), screen->form()->loading_page);
  // An ignored answer must leave no partial match behind either, not merely keep the loading page
  // up.
  EXPECT_TRUE(screen->found_entries().empty());
  a_.gate_.Open();
  ASSERT_TRUE(WaitUntil([&] {
    return screen->form()->tests_stackedWidget->currentWidget() == screen->form()->success_page;
  }));
  EXPECT_EQ(Entries(screen->found_entries()), "A:t1,");
}

TEST_F(CustomTemplateExecuteTest, LeavingTheFlowRemovesEveryScreenOfIt) {
  CustomTemplateExecuteSelectFileScreen* screen = Open();
  Choose(screen, Template("+C\n-c1\n"));
  screen->run_button()->click();
  // The file selection, the execution and the log screen together make up the flow.
  ASSERT_EQ(controller_->flow_screens().size(), 3);
  QPointer<QWidget> execution = screen->execution_screen();
  QString message;
  // The run has to be over before the flow is left, or its screens would be discarded while it is
  // still working.
  ASSERT_TRUE(WaitUntil([&] { return !screen->execution_screen()->isBusy(message); }, 10000));
  controller_->GoToScreen(entry_.get());
  EXPECT_TRUE(controller_->flow_screens().isEmpty());
  EXPECT_EQ(entry_->select_file_screen(), nullptr);
  // Deleted from the event loop, not inside the click that came back.
  EXPECT_FALSE(execution.isNull());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(execution.isNull());
}

TEST_F(CustomTemplateExecuteTest, NotLoadedModulesReachTheServiceLogTheWarningAndTheLog) {
  // The program's own texts, for the one whose place marker matters here.
  ASSERT_TRUE(QResource::registerResource(QStringLiteral(HARVEL_BIN_DIR "/kavri.rcc")));
  KavriTranslator::SetUiLanguageForTesting(QStringLiteral("en_US"));
  KavriTranslator::InitTranslator();
  ASSERT_TRUE(KavriTranslator::InstallKavriTranslator(new QTranslator(qApp)));
  const QString note_text = KavriTranslate("CUSTOM_TEMPLATE_MODULE_NOT_LOADED");
  // Without the place marker the arg calls below would insert nothing, and the comparisons would
  // say little.
  ASSERT_TRUE(note_text.contains(QLatin1String("%1")));
  // The names contain markup on purpose, to show where they are kept literal and where they are
  // escaped. The arg call works on a copy, so note_text stays usable as the pattern.
  const QString expected_note = QString(note_text).arg(QStringLiteral("B, <i>C</i>"));
  MorduServiceExecutor* executor = context_->executor_;
  // Runs LoadModules on the executor's own thread and waits for it. A blocking queued call
  // deadlocks if both sides share one thread, so the executor must live on another.
  ASSERT_TRUE(QMetaObject::invokeMethod(
      executor, [executor] { executor->LoadModules(false); }, Qt::BlockingQueuedConnection));
  const std::string service_log = settings_.root() + "/var/lib/harvel/mordu/mordu.log";
  int dialogs = 0;
  QString dialog_text;
  KavriDialogSeam::SetHookForTesting([&](QDialog* dialog) {
    ++dialogs;
    dialog_text = dialog->findChild<QLabel*>(QStringLiteral("message_label"))->text();
  });
  // The log line depends only on there being names. The dialog also needs the key to be absent:
  // with the key set to 0 the line is written, but nobody is asked to look.
  const struct {
    const char* names;
    int do_not_skip;  // -1: key absent
    bool logged;
    int dialogs;
  } cases[] = {{"", -1, false, 0}, {"B, <i>C</i>", -1, true, 1}, {"B, <i>C</i>", 0, true, 0}};
  for (const auto& c : cases) {
    ConfigIniGlobals globals;
    if (c.do_not_skip >= 0) globals.set_do_not_skip_test(c.do_not_skip == 1);
    ExecutionScreen::SetGlobalsForTesting(&globals);
    dialogs = 0;
    // The log grows from round to round. Cutting off the earlier length leaves only this round's
    // text, so a line from the second case can't satisfy the third.
    const std::string before = harvel_test::ReadFile(service_log);
    ProbedExecutionScreen execution(QStringLiteral("T.cfg"), controller_.get());
    execution.set_not_loaded_modules(QString::fromUtf8(c.names));
    // Called directly, so the step's effects are seen without a run before it.
    execution.FinishedExecutionAdditionalAction();
    const std::string added = harvel_test::ReadFile(service_log).substr(before.size());
    const std::string line =
        "The B, <i>C</i> module(s) was(were) not loaded. Maybe you don't "
        "have the B, <i>C</i> device(s) or it(they) is(are) not correctly "
        "installed.";
    EXPECT_EQ(added.find(line) != std::string::npos, c.logged) << c.names << added;
    EXPECT_EQ(dialogs, c.dialogs) << c.names;
  }
  // Shown as the names read, never as markup.
  EXPECT_EQ(dialog_text, expected_note);

  ProbedLogScreen log(controller_.get());
  QWidget page;
  new QVBoxLayout(&page);
  QString html = QStringLiteral("<p>body</p>");
  // Called first without names: neither the page nor the text may change, not even by an empty
  // note.
  log.AddAditionalLogInformation(&page);
  log.ExportAditionalLogInformation(&html);
  EXPECT_EQ(page.layout()->count(), 0);
  EXPECT_EQ(html, QStringLiteral("<p>body</p>"));
  log.set_not_loaded_modules(QStringLiteral("B, <i>C</i>"));
  log.AddAditionalLogInformation(&page);
  log.ExportAditionalLogInformation(&html);
  // Checked with ASSERT because itemAt(0) below needs the one widget to be there.
  ASSERT_EQ(page.layout()->count(), 1);
  QLabel* note = qobject_cast<QLabel*>(page.layout()->itemAt(0)->widget());
  ASSERT_NE(note, nullptr);
  // Plain text makes the label show "<i>C</i>" letter by letter instead of a slanted C.
  EXPECT_EQ(note->textFormat(), Qt::PlainText);
  EXPECT_EQ(note->text(), expected_note);
  // The export is HTML, so here the names must be escaped: "<i>" becomes "&lt;i&gt;". The note
  // goes after the existing body, which stays as it was.
  EXPECT_EQ(html, QStringLiteral("<p>body</p><span style=\"font-weight: bold;\">") +
                      QString(note_text).arg(QStringLiteral("B, &lt;i&gt;C&lt;/i&gt;")) +
                      QStringLiteral("</span>"));
}

}  // namespace
