// The create flow on fake modules: the supported tests listed sorted by module, the
// generate button, the overwrite question, the finish screen for every result, and the
// way back that discards the generation screens from the event loop.
#include <QCheckBox>
#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <string>

#include "core/DevicesScanController.h"
#include "core/KavriContext.h"
#include "core/KavriTranslator.h"
#include "shell/KavriController.h"
#include "support/FakeModules.h"
#include "support/Files.h"
#include "support/TempFolder.h"
#include "support/TestSettings.h"
#include "support/WaitUntil.h"
#include "templates/CustomTemplateButton.h"
#include "templates/CustomTemplateCheckBox.h"
#include "templates/CustomTemplateNewFinishScreen.h"
#include "templates/CustomTemplateNewProgressScreen.h"
#include "templates/CustomTemplateNewScreen.h"
#include "templates/CustomTemplateScreen.h"
#include "templates/CustomTemplateSelectionWidget.h"
#include "templates/TemplateDialogs.h"

namespace {

using harvel_test::FakeModule;
using harvel_test::WaitUntil;

// Module rows with their test rows: "A(t1 t2) B()".
std::string Rows(const CustomTemplateSelectionWidget* widget) {
  // A module without tests still gives its name and empty brackets, as in "Bare()", so it can be
  // told apart from a missing row.
  std::string text;
  for (CustomTemplateCheckBox* module : widget->module_rows()) {
    text += (text.empty() ? "" : " ") + module->name() + "(";
    std::string tests;
    for (CustomTemplateCheckBox* test : module->children()) {
      tests += (tests.empty() ? "" : " ") + test->name();
    }
    text += tests + ")";
  }
  return text;
}

// Builds the entry screen over two fake modules and lets the tests go through its buttons. The
// folder question is answered by a hook with a temporary folder, so no real dialog opens.
class CustomTemplateCreateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    controller_ = std::make_unique<KavriController>();
    context_ = controller_->execution_context();
    entry_ = std::make_unique<CustomTemplateScreen>(controller_.get());
    controller_->AddDefaultScreen(entry_.get());
    // Answered in this order; listed by name. t2 applies to no device, so it is left out.
    zeta_.Setup("Zeta", nullptr);
    auto* z0 = zeta_.AddDevice("z0");
    // z1 applies to a device and is listed; t2 has an empty device set and serves as the
    // unsupported test.
    zeta_.AddDiagnostic("Q", {zeta_.AddTest("z1", {z0}), zeta_.AddTest("t2", {})});
    alpha_.Setup("Alpha", nullptr);
    auto* a0 = alpha_.AddDevice("a0");
    auto* a1 = alpha_.AddDevice("a1");
    alpha_.AddDiagnostic("Q", {alpha_.AddTest("a1", {a1}), alpha_.AddTest("a2", {a0, a1})});
    // Zeta goes in first, so a list that starts with Alpha proves sorting and not insertion order.
    context_->available_modules_ << &zeta_ << &alpha_;
    TemplateDialogs::SetFolderChooserForTesting(
        [this](const QString&) { return QString::fromStdString(folder_.path()); });
  }
  void TearDown() override {
    TemplateDialogs::SetFolderChooserForTesting(nullptr);
    TemplateDialogs::SetQuestionForTesting(nullptr);
    // The order matters: the entry screen goes first, then the screens waiting for deferred
    // deletion, and last the controller they refer to. Deferred deletes need this explicit call
    // because no event loop runs here to deliver them.
    entry_.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    controller_.reset();
  }

  // Opens the create screen by its button and returns once loading has ended on either the success
  // or the error page, so callers must check which. It uses EXPECT because ASSERT can't be used in
  // a function that returns a value.
  CustomTemplateNewScreen* Open() {
    entry_->create_button()->click();
    CustomTemplateNewScreen* screen = entry_->new_template_screen();
    EXPECT_TRUE(WaitUntil([&] {
      QWidget* page = screen->form()->tests_stackedWidget->currentWidget();
      return page == screen->form()->success_page || page == screen->form()->error_page;
    }));
    return screen;
  }
  // Gives the name and the folder but no selection, so by itself it must not enable the generate
  // button. The click on the directory button goes to the chooser hook set in SetUp.
  void Fill(CustomTemplateNewScreen* screen, const char* name) {
    screen->form()->file_name_lineEdit->setText(QLatin1String(name));
    screen->form()->directory_search_pushButton->click();
  }

  harvel_test::TestSettings settings_{HARVEL_FIXTURES_DIR "/mordu/basic"};
  harvel_test::TempFolder folder_;
  std::unique_ptr<KavriController> controller_;
  KavriContext* context_ = nullptr;
  std::unique_ptr<CustomTemplateScreen> entry_;
  // The context's list holds plain pointers to these, and as members they outlive the controller
  // that TearDown resets.
  FakeModule zeta_, alpha_;
};

TEST_F(CustomTemplateCreateTest, ListsSupportedTestsByModuleNameAndWritesTheSelection) {
  CustomTemplateNewScreen* screen = Open();
  const CustomTemplateSelectionWidget* selection = screen->form()->selection_widget;
  ASSERT_EQ(screen->form()->tests_stackedWidget->currentWidget(), screen->form()->success_page);
  EXPECT_EQ(Rows(selection), "Alpha(a1 a2) Zeta(z1)");
  EXPECT_TRUE(screen->cancel_button()->isEnabled());
  EXPECT_FALSE(screen->generate_button()->isEnabled());
  Fill(screen, "Mine");
  EXPECT_FALSE(screen->generate_button()->isEnabled());  // nothing ticked yet
  // Rows follow the sorted list, so index 1 is Zeta. Ticking the module takes its test z1 along,
  // while the next click takes only a2 out of Alpha.
  selection->module_rows()[1]->form()->checkBox->click();
  selection->module_rows()[0]->children()[1]->form()->checkBox->click();
  EXPECT_TRUE(screen->generate_button()->isEnabled());
  // The selection and the folder are still set, so the empty name alone has to disable the button.
  screen->form()->file_name_lineEdit->clear();
  EXPECT_FALSE(screen->generate_button()->isEnabled());
  // The validator refuses a blank, a dot and a 21st character as they are typed.
  QLineEdit* name = screen->form()->file_name_lineEdit;
  // "Mi ne." leaves the four letters "Mine", after which only 16 of the 20 typed x characters fit
  // into the 20 allowed. Key clicks are needed because setText does not go through the validator.
  QTest::keyClicks(name, QStringLiteral("Mi ne.") + QString(20, QLatin1Char('x')));
  EXPECT_EQ(name->text(), QStringLiteral("Mine") + QString(16, QLatin1Char('x')));
  name->setText(QStringLiteral("Mine"));
  EXPECT_TRUE(screen->generate_button()->isEnabled());

  // Generation is finished when the click returns: the file and the finish screen are checked at
  // once, with no wait.
  screen->generate_button()->click();
  // The file follows the order of the list, not of the ticking: Zeta was clicked first but is
  // written second. The unticked a1 is absent.
  EXPECT_EQ(harvel_test::ReadFile(folder_ / "Mine.cfg"), "+Alpha\n-a2\n+Zeta\n-z1\n");
  CustomTemplateNewProgressScreen* progress = screen->progress_screen();
  ASSERT_NE(progress, nullptr);
  EXPECT_EQ(controller_->current_screen(), progress->finish_screen());
  EXPECT_EQ(progress->finish_screen()->form()->status_label->text(),
            KavriTranslate("CUSTOM_TEMPLATE_SUCCESS"));
}

// A module row without tests gives nothing to save: the writer would refuse it, so the
// button waits until a test is ticked.
TEST_F(CustomTemplateCreateTest, GenerateWaitsForATestNotJustAModuleWithout) {
  FakeModule bare;
  bare.Setup("Bare", nullptr);
  bare.AddDevice("b0");
  // The module has a device, but its test applies to none, which yields a row that can be ticked
  // and has no children.
  bare.AddDiagnostic("Q", {bare.AddTest("none", {})});
  context_->available_modules_ << &bare;
  CustomTemplateNewScreen* screen = Open();
  const CustomTemplateSelectionWidget* selection = screen->form()->selection_widget;
  ASSERT_EQ(Rows(selection), "Alpha(a1 a2) Bare() Zeta(z1)");
  Fill(screen, "Mine");
  selection->module_rows()[1]->form()->checkBox->click();
  // HasSelection counts the ticked module row, so it can't decide alone whether the button may be
  // enabled.
  EXPECT_TRUE(selection->HasSelection());
  EXPECT_FALSE(screen->generate_button()->isEnabled());
  selection->module_rows()[2]->children()[0]->form()->checkBox->click();
  EXPECT_TRUE(screen->generate_button()->isEnabled());
  // Unticking z1 leaves only Bare ticked, the same state as before, and the button must go back to
  // disabled.
  selection->module_rows()[2]->children()[0]->form()->checkBox->click();
  EXPECT_FALSE(screen->generate_button()->isEnabled());
  // Select-all ticks the tests too.
  selection->select_all()->form()->checkBox->click();
  EXPECT_TRUE(screen->generate_button()->isEnabled());
  // The local module ends with this test, while the context's list lives on into TearDown, so its
  // pointer is taken out first.
  context_->available_modules_.removeAll(&bare);
}

TEST_F(CustomTemplateCreateTest, OverwriteAsksFirstAndNoKeepsTheFile) {
  CustomTemplateNewScreen* screen = Open();
  screen->form()->selection_widget->select_all()->form()->checkBox->click();
  Fill(screen, "Mine");
  // Written after the screen has been filled in, so the existing file has to be noticed at the
  // time of generating.
  ASSERT_TRUE(harvel_test::WriteFile(folder_ / "Mine.cfg", "+OLD\n-kept\n"));
  QString asked;
  bool answer = false;
  // The lambda captures by reference: it records the question's text, and changing answer below
  // changes the next reply without a new hook.
  TemplateDialogs::SetQuestionForTesting([&](QWidget*, const QString& title, const QString& text) {
    asked = title + "|" + text;
    return answer;
  });
  screen->generate_button()->click();
  EXPECT_TRUE(asked.startsWith(KavriTranslate("OVERWRITE_DIALOG_TITLE") + "|"));
  EXPECT_EQ(harvel_test::ReadFile(folder_ / "Mine.cfg"), "+OLD\n-kept\n");
  EXPECT_EQ(controller_->current_screen(), screen);
  // A "no" must stop the flow before a progress screen is created, not just before the file is
  // written.
  EXPECT_EQ(screen->progress_screen(), nullptr);
  answer = true;
  screen->generate_button()->click();
  // The old entries are gone, so a "yes" replaces the file and does not append to it.
  EXPECT_EQ(harvel_test::ReadFile(folder_ / "Mine.cfg"), "+Alpha\n-a1\n-a2\n+Zeta\n-z1\n");
}

TEST_F(CustomTemplateCreateTest, BackToCustomKeepsTheChoiceAndDiscardsTheGenerationLater) {
  CustomTemplateNewScreen* screen = Open();
  screen->form()->selection_widget->module_rows()[0]->form()->checkBox->click();
  Fill(screen, "Mine");
  screen->generate_button()->click();
  // QPointer turns null when its object is deleted, which lets the test see the moment of deletion
  // without touching freed memory.
  QPointer<CustomTemplateNewProgressScreen> progress = screen->progress_screen();
  QPointer<CustomTemplateNewFinishScreen> finish = progress->finish_screen();
  QPointer<QPushButton> button = finish->back_button();
  // The three are the create, progress and finish screens. The click below must leave just the
  // create screen.
  ASSERT_EQ(controller_->flow_screens().size(), 3);
  button->click();
  // Gone from the controller at once, deleted from the event loop after the click.
  EXPECT_EQ(controller_->flow_screens().size(), 1);
  EXPECT_EQ(screen->progress_screen(), nullptr);
  // The finish screen owns the button whose click is still being handled while the flow is taken
  // apart. Deleting it at once would destroy the sender in the middle of its own signal.
  EXPECT_FALSE(finish.isNull());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(progress.isNull() && finish.isNull() && button.isNull());
  // Coming back may load the modules again, so the rows are compared only once the success page is
  // up.
  ASSERT_TRUE(WaitUntil([&] {
    return screen->form()->tests_stackedWidget->currentWidget() == screen->form()->success_page;
  }));
  // Listed modules keep their rows and ticks; name and folder stay.
  EXPECT_EQ(Rows(screen->form()->selection_widget), "Alpha(a1 a2) Zeta(z1)");
  EXPECT_EQ(screen->form()->selection_widget->module_rows()[0]->checkState(), Qt::Checked);
  EXPECT_EQ(screen->form()->file_name_lineEdit->text(), QStringLiteral("Mine"));
  EXPECT_TRUE(screen->generate_button()->isEnabled());

  // Cancel leads back to the entry screen, which discards the whole flow.
  QPointer<CustomTemplateNewScreen> gone = screen;
  screen->cancel_button()->click();
  EXPECT_EQ(controller_->current_screen(), entry_.get());
  // Unlike the way back from the finish screen, this one keeps nothing: the create screen leaves
  // the controller now and is deleted with the next deferred deletes.
  EXPECT_TRUE(controller_->flow_screens().isEmpty());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(gone.isNull());
}

TEST_F(CustomTemplateCreateTest, NoSupportedTestShowsTheLoadError) {
  context_->available_modules_.clear();
  CustomTemplateNewScreen* screen = Open();
  EXPECT_EQ(screen->form()->error_label->text(),
            KavriTranslate("CUSTOM_TEMPLATE_LOAD_MODULE_ERROR"));
  EXPECT_TRUE(screen->cancel_button()->isEnabled());
  // Returning to the entry screen ends the first flow, so the Open below starts with a new screen
  // and the old pointer is not used again.
  controller_->GoToScreen(entry_.get());
  FakeModule bare;
  bare.Setup("Bare", nullptr);
  // Here a module exists, but its one test applies to no device. This must end on the same error
  // page as having no module at all.
  bare.AddDiagnostic("Q", {bare.AddTest("nowhere", {})});
  context_->available_modules_ << &bare;
  screen = Open();
  EXPECT_EQ(screen->form()->tests_stackedWidget->currentWidget(), screen->form()->error_page);
}

TEST_F(CustomTemplateCreateTest, AnswersToScansNotAskedForCountForNothing) {
  // Holds back Alpha's scan, so the screen stays short of one answer for as long as the test
  // needs.
  alpha_.gate_.Close();
  entry_->create_button()->click();
  CustomTemplateNewScreen* screen = entry_->new_template_screen();
  // Once the scan is waiting at the gate, Alpha's real answer can't arrive until the gate opens,
  // and the page checked below is stable.
  ASSERT_TRUE(WaitUntil([&] { return alpha_.gate_.waiting(); }));
  FakeModule stranger;
  stranger.Setup("Stranger", nullptr);
  // Emitted by hand, as if other screens had asked: first a module that isn't listed at all, then
  // Zeta twice. With two modules to wait for, a screen that merely counted signals would be done
  // by now.
  emit context_->scan_controller_->ScanFinished(&stranger);
  emit context_->scan_controller_->ScanFinished(&zeta_);
  emit context_->scan_controller_->ScanFinished(&zeta_);
  // Delivers answers that may be queued, so that the check below sees their effect and not merely
  // their absence.
  QCoreApplication::processEvents();
  EXPECT_EQ(screen->form()->tests_stackedWidget->currentWidget(), screen->form()->loading_page);
  alpha_.gate_.Open();
  ASSERT_TRUE(WaitUntil([&] {
    return screen->form()->tests_stackedWidget->currentWidget() == screen->form()->success_page;
  }));
  // Neither the stranger nor the repeated Zeta may leave a row behind.
  EXPECT_EQ(Rows(screen->form()->selection_widget), "Alpha(a1 a2) Zeta(z1)");
}

TEST_F(CustomTemplateCreateTest, FinishScreenShowsEveryResult) {
  // Result 0 is the only success. Results 1 and 4 share one message, so the text alone doesn't
  // tell them apart.
  const struct {
    int result;
    bool ok;
    const char* header;
    const char* message;
  } cases[] = {
      {0, true, "CUSTOM_TEMPLATE_SUCCESS", "CUSTOM_TEMPLATE_SUCCESS_MESSAGE"},
      {1, false, "FAILED", "CONFIGURATION_TEMPLATE_ERROR_GENERATE_CUSTOM_TEMPLATE"},
      {2, false, "FAILED", "CONFIGURATION_TEMPLATE_ERROR_LOADING_CUSTOM_TEMPLATE"},
      {3, false, "FAILED", "CONFIGURATION_TEMPLATE_ERROR_INVALID_FILE_NAME"},
      {4, false, "FAILED", "CONFIGURATION_TEMPLATE_ERROR_GENERATE_CUSTOM_TEMPLATE"},
      {5, false, "FAILED", "CONFIGURATION_TEMPLATE_ERROR_INVALID_FILE_FORMAT"},
  };
  for (const auto& c : cases) {
    // Built directly with a result code, which reaches every outcome without having to provoke
    // each failure.
    CustomTemplateNewFinishScreen finish(entry_.get(), c.result, controller_.get());
    EXPECT_EQ(finish.form()->status_label->text(), KavriTranslate(c.header)) << c.result;
    EXPECT_EQ(finish.form()->status_message_label->text(), KavriTranslate(c.message)) << c.result;
    EXPECT_EQ(finish.form()->status_widget->styleSheet(),
              CustomTemplateNewFinishScreen::STATUS_IMAGE_STYLE.arg(
                  c.ok ? CustomTemplateNewFinishScreen::OK_IMAGE
                       : CustomTemplateNewFinishScreen::ERROR_IMAGE))
        << c.result;
  }
}

TEST_F(CustomTemplateCreateTest, MissingFolderEndsOnTheFailedScreenWithoutAFile) {
  CustomTemplateNewScreen* screen = Open();
  screen->form()->selection_widget->select_all()->form()->checkBox->click();
  // The name is typed here instead of through Fill, because Fill would click the folder button
  // before the chooser has been replaced.
  screen->form()->file_name_lineEdit->setText(QStringLiteral("Mine"));
  TemplateDialogs::SetFolderChooserForTesting(
      [this](const QString&) { return QString::fromStdString(folder_ / "removed"); });
  screen->form()->directory_search_pushButton->click();
  screen->generate_button()->click();
  CustomTemplateNewFinishScreen* finish = screen->progress_screen()->finish_screen();
  // The result is 4, the code that the table of the finish screen test pairs with the generate
  // error.
  EXPECT_EQ(screen->progress_screen()->result(), 4);
  EXPECT_EQ(finish->form()->status_label->text(), KavriTranslate("FAILED"));
  // The failed write must not create the chosen folder either.
  EXPECT_FALSE(harvel_test::Exists(folder_ / "removed"));
}

TEST_F(CustomTemplateCreateTest, EntryScreenShowsItsTwoButtons) {
  controller_->GoToScreen(entry_.get());
  EXPECT_EQ(entry_->create_button()->caption(), KavriTranslate("CREATE_TEMPLATE").toUpper());
  EXPECT_EQ(entry_->execute_button()->caption(), KavriTranslate("EXECUTE_TEMPLATE").toUpper());
  entry_->execute_button()->click();
  // One flow screen is open after the click. Going back to the entry screen must empty the list
  // and reset the entry's own pointer.
  EXPECT_EQ(controller_->flow_screens().size(), 1);
  controller_->GoToScreen(entry_.get());
  EXPECT_TRUE(controller_->flow_screens().isEmpty());
  EXPECT_EQ(entry_->select_file_screen(), nullptr);
}

}  // namespace
