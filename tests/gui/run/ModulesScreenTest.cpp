// The home screen against the stand-in service's fixture modules: button order and ids,
// the dialog for modules without resources, the screen's state while checks run, and a stop
// that waits for them.
#include <QAbstractButton>
#include <QDialog>
#include <QLabel>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QStringList>
#include <QTest>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <unistd.h>

#include "core/DevicesScanController.h"
#include "core/KavriContext.h"
#include "core/MorduServiceExecutor.h"
#include "mordu_service/Settings.h"
#include "run/ModuleButton.h"
#include "run/ModulesScreen.h"
#include "shell/KavriController.h"
#include "shell/KavriDialogSeam.h"
#include "support/TempFolder.h"
#include "support/WaitUntil.h"
#include "vantor/FileSystem.h"
#include "vantor/Settings.h"

namespace {

using harvel_test::WaitUntil;

class ModulesScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_folder_ = get_filesystem()->GetApplicationDirectory();
    vantor::SetApplicationDirectoryForTesting(RUN_MODULE_RESOURCES_DIR);
    mordu_service::SetModuleFolderForTesting(HARVEL_FIXTURES_DIR "/gui_run_modules");
    KavriDialogSeam::SetHookForTesting([this](QDialog* dialog) {
      QStringList texts;
      for (QLabel* label : dialog->findChildren<QLabel*>()) texts << label->text();
      dialogs_ << texts.join(QStringLiteral("\n"));
      dialog->reject();
    });
    controller_ = std::make_unique<KavriController>(nullptr);
    screen_ = std::make_unique<ModulesScreen>(controller_.get());
  }
  void TearDown() override {
    screen_.reset();
    controller_.reset();
    KavriDialogSeam::SetHookForTesting(nullptr);
    mordu_service::ResetSettingsForTesting();
    vantor::SetApplicationDirectoryForTesting(previous_folder_);
  }
  KavriContext* context() { return controller_->execution_context(); }
  bool Busy() {
    QString message;
    return screen_->isBusy(message);
  }
  // Waits until every check has answered and the scan controller is idle.
  bool WaitForChecks() {
    return WaitUntil([&] { return !Busy() && !context()->scan_controller_->IsBusy(); }, 10000);
  }

  std::string previous_folder_;
  QStringList dialogs_;
  std::unique_ptr<KavriController> controller_;
  std::unique_ptr<ModulesScreen> screen_;
};

TEST_F(ModulesScreenTest, ButtonsInByteOrderWithoutGapsAndModulesWithoutResourcesReported) {
  QSignalSpy finished(screen_.get(), &ModulesScreen::ModulesValidationFinished);
  // When validation first ends, every check must have answered: omega's slow one included.
  int answered_at_finish = -1;
  QObject::connect(screen_.get(), &ModulesScreen::ModulesValidationFinished, [&] {
    if (answered_at_finish >= 0) return;
    answered_at_finish = 0;
    for (QAbstractButton* button : screen_->buttons_group().buttons())
      answered_at_finish += button->isEnabled();
  });
  screen_->OnEnter();
  // Byte order: upper case before lower case; MIDDLE has no resource file and no button,
  // and the ids after it close up.
  EXPECT_EQ(screen_->button_modules(), (QMap<int, QString>{{0, QStringLiteral("Zeta")},
                                                           {1, QStringLiteral("alpha")},
                                                           {2, QStringLiteral("beta")},
                                                           {3, QStringLiteral("omega")}}));
  for (int id = 0; id < 4; ++id) {
    auto* button = qobject_cast<ModuleButton*>(screen_->buttons_group().button(id));
    ASSERT_NE(button, nullptr) << id;
    EXPECT_FALSE(button->isEnabled()) << id;
  }
  EXPECT_EQ(screen_->form()->modules_screen_stackedWidget->currentIndex(), 1);
  // Disabled until every check has answered.
  EXPECT_FALSE(screen_->isEnabled());
  EXPECT_TRUE(Busy());
  // The dialog opens once OnEnter has returned.
  EXPECT_TRUE(dialogs_.isEmpty());
  ASSERT_TRUE(WaitUntil([&] { return !dialogs_.isEmpty(); }));
  ASSERT_EQ(dialogs_.size(), 1);
  EXPECT_TRUE(dialogs_[0].contains(QStringLiteral("MIDDLE")));
  EXPECT_FALSE(dialogs_[0].contains(QStringLiteral("ALPHA")));

  ASSERT_TRUE(WaitForChecks());
  EXPECT_TRUE(screen_->isEnabled());
  EXPECT_TRUE(screen_->all_tests_button()->isEnabled());
  EXPECT_TRUE(screen_->buttons_group().button(0)->isEnabled());
  EXPECT_FALSE(screen_->buttons_group().button(2)->isEnabled());  // beta answered false
  EXPECT_TRUE(screen_->buttons_group().button(3)->isEnabled());
  ASSERT_FALSE(finished.isEmpty());
  EXPECT_TRUE(finished.last().at(0).toBool());
  EXPECT_EQ(answered_at_finish, 3);
  // Only modules with a button whose check succeeded, each once.
  QStringList available;
  for (auto* module : context()->available_modules_)
    available << QString::fromStdString(module->name());
  available.sort();
  EXPECT_EQ(available, (QStringList{QStringLiteral("Zeta"), QStringLiteral("alpha"),
                                    QStringLiteral("omega")}));
}

TEST_F(ModulesScreenTest, StopWhileChecksArePendingIsReportedWithTheLastResult) {
  QSignalSpy stopped(screen_.get(), &KavriScreen::Stopped);
  screen_->OnEnter();
  ASSERT_TRUE(Busy());
  screen_->Stop();
  EXPECT_TRUE(stopped.isEmpty());
  ASSERT_TRUE(WaitUntil([&] { return !stopped.isEmpty(); }, 10000));
  EXPECT_FALSE(Busy());
  EXPECT_EQ(stopped.size(), 1);

  // With nothing pending a stop is reported at once.
  ModulesScreen idle(controller_.get());
  QSignalSpy idle_stopped(&idle, &KavriScreen::Stopped);
  idle.Stop();
  EXPECT_EQ(idle_stopped.size(), 1);
  ASSERT_TRUE(WaitForChecks());
}

TEST_F(ModulesScreenTest, ReloadRebuildsTheButtonsAndOldResultsChangeNothing) {
  screen_->OnEnter();
  ASSERT_TRUE(Busy());
  // Coming home again while the first checks are still out: they belong to
  // modules that are gone, even where a new module object takes an old one's address.
  screen_->OnEnter();
  EXPECT_EQ(screen_->button_modules().size(), 4);
  EXPECT_EQ(screen_->buttons_group().buttons().size(), 4);
  EXPECT_FALSE(screen_->isEnabled());
  ASSERT_TRUE(WaitForChecks());
  EXPECT_TRUE(screen_->isEnabled());
  QStringList available;
  for (auto* module : context()->available_modules_)
    available << QString::fromStdString(module->name());
  available.sort();
  EXPECT_EQ(available, (QStringList{QStringLiteral("Zeta"), QStringLiteral("alpha"),
                                    QStringLiteral("omega")}));
  EXPECT_EQ(dialogs_.size(), 2);
}

TEST_F(ModulesScreenTest, ModuleNamesAreEscapedInTheErrorDialog) {
  screen_->DisplayModulesErrorsMessage({QStringLiteral("a<b>&c"), QStringLiteral("Second")});
  ASSERT_EQ(dialogs_.size(), 1);
  EXPECT_TRUE(dialogs_[0].contains(QStringLiteral("A&lt;B&gt;&amp;C, SECOND")))
      << dialogs_[0].toStdString();
  EXPECT_FALSE(dialogs_[0].contains(QStringLiteral("<B>")));
  // Nothing to report, no dialog.
  screen_->DisplayModulesErrorsMessage({});
  EXPECT_EQ(dialogs_.size(), 1);
}

TEST_F(ModulesScreenTest, NoModulesShowsTheEmptyPageAndKeepsTheScreenDisabled) {
  harvel_test::TempFolder folder;
  ASSERT_FALSE(folder.path().empty());
  mordu_service::SetModuleFolderForTesting(folder.path());
  QSignalSpy finished(screen_.get(), &ModulesScreen::ModulesValidationFinished);
  screen_->OnEnter();
  EXPECT_EQ(screen_->form()->modules_screen_stackedWidget->currentIndex(), 0);
  EXPECT_TRUE(screen_->button_modules().isEmpty());
  EXPECT_FALSE(screen_->isEnabled());
  QTest::qWait(50);
  EXPECT_TRUE(finished.isEmpty());
  EXPECT_FALSE(Busy());
}

}  // namespace
