// The new-template screen in the program's window on a display of a given resolution, as a
// user sees it: the action bar lays its fonts out for the display, not for the screen's own
// metrics, which is what an offscreen run cannot show. Off such a display every test is
// skipped; HARVEL_SCREEN_SHOTS=<folder> keeps what the display shows there.
#include <QCheckBox>
#include <QCoreApplication>
#include <QEvent>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>

#include "core/KavriContext.h"
#include "core/KavriDpi.h"
#include "shell/KavriController.h"
#include "shell/KavriLook.h"
#include "shell/KavriWindow.h"
#include "support/FakeModules.h"
#include "support/OnDisplay.h"
#include "support/TempFolder.h"
#include "support/TestSettings.h"
#include "support/TestTranslations.h"
#include "support/WaitUntil.h"
#include "templates/CustomTemplateButton.h"
#include "templates/CustomTemplateCheckBox.h"
#include "templates/CustomTemplateNewScreen.h"
#include "templates/CustomTemplateScreen.h"
#include "templates/CustomTemplateSelectionWidget.h"
#include "templates/TemplateDialogs.h"

namespace {

using harvel_test::DisplayDpi;

class NewTemplateOnDisplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (DisplayDpi() == 0) GTEST_SKIP() << "not on a display of a known resolution";
    ASSERT_TRUE(InstallProgramTranslations(QStringLiteral(HARVEL_BIN_DIR "/kavri.rcc")));
    window_ = harvel_test::ProgramWindow(&controller_);
    entry_ = std::make_unique<CustomTemplateScreen>(controller_);
    controller_->AddDefaultScreen(entry_.get());
    storage_.Setup("Storage", nullptr);
    auto* disk = storage_.AddDevice("disk0");
    storage_.AddDiagnostic("Q", {storage_.AddTest("SMART", {disk})});
    controller_->execution_context()->available_modules_ << &storage_;
    TemplateDialogs::SetFolderChooserForTesting(
        [this](const QString&) { return QString::fromStdString(folder_.path()); });
    ASSERT_TRUE(harvel_test::ShowOnDisplay(window_.get()));
    controller_->GoToScreen(entry_.get());
  }
  void TearDown() override {
    TemplateDialogs::SetFolderChooserForTesting(nullptr);
    entry_.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    window_.reset();
  }

  harvel_test::TestSettings settings_{HARVEL_FIXTURES_DIR "/mordu/basic"};
  harvel_test::TempFolder folder_;
  std::unique_ptr<KavriWindow> window_;
  KavriController* controller_ = nullptr;
  std::unique_ptr<CustomTemplateScreen> entry_;
  harvel_test::FakeModule storage_;
};

// The width of the ink of `text` as `button` draws it in its present state (inside its
// border), from its darkest pixel halfway to its background: what the font's size shows.
int InkWidth(QPushButton* button, const QString& text) {
  const QString shown = button->text();
  button->setText(text);
  const QImage image = button->grab().toImage();
  button->setText(shown);
  int darkest = 255;
  int lightest = 0;
  for (int y = 2; y < image.height() - 2; ++y) {
    for (int x = 2; x < image.width() - 2; ++x) {
      darkest = std::min(darkest, qGray(image.pixel(x, y)));
      lightest = std::max(lightest, qGray(image.pixel(x, y)));
    }
  }
  int left = image.width();
  int right = -1;
  for (int y = 2; y < image.height() - 2; ++y) {
    for (int x = 2; x < image.width() - 2; ++x) {
      if (qGray(image.pixel(x, y)) < (darkest + lightest) / 2) {
        left = std::min(left, x);
        right = std::max(right, x);
      }
    }
  }
  return right - left + 1;
}

// Cancel and Save Template beside it are drawn in one font, the one every screen's action
// buttons have at the display's resolution, whether Save Template can be pressed or not. Each
// draws the same text, so that only the font tells them apart.
TEST_F(NewTemplateOnDisplayTest, CancelAndSaveTemplateShareTheActionButtonsFont) {
  const QString text = QStringLiteral("Cancel");
  const std::unique_ptr<QPushButton> reference(KavriLook::ActionButton("BACK", "BACK_TOOLTIP"));
  controller_->AddAndShowActionWidget(reference.get());
  QCoreApplication::processEvents();
  const int width = InkWidth(reference.get(), text);
  controller_->RemoveAndHideActionWidget(reference.get());
  ASSERT_GT(width, 0);

  entry_->create_button()->click();
  CustomTemplateNewScreen* screen = entry_->new_template_screen();
  ASSERT_TRUE(harvel_test::WaitUntil([&] {
    return screen->form()->tests_stackedWidget->currentWidget() == screen->form()->success_page;
  }));
  QPushButton* cancel = screen->cancel_button();
  QPushButton* generate = screen->generate_button();
  ASSERT_FALSE(generate->isEnabled());
  harvel_test::KeepShot(window_.get(), QStringLiteral("new_template"));
  EXPECT_NEAR(InkWidth(cancel, text), width, 1);
  EXPECT_NEAR(InkWidth(generate, text), width, 1) << "while it cannot be pressed";

  screen->form()->file_name_lineEdit->setText(QStringLiteral("Mine"));
  screen->form()->directory_search_pushButton->click();
  screen->form()->selection_widget->module_rows()[0]->form()->checkBox->click();
  ASSERT_TRUE(generate->isEnabled());
  harvel_test::KeepShot(window_.get(), QStringLiteral("new_template_filled"));
  EXPECT_NEAR(InkWidth(cancel, text), width, 1);
  EXPECT_NEAR(InkWidth(generate, text), width, 1);
}

}  // namespace
