#include "AllTestsScreen.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "shell/KavriController.h"
#include "shell/KavriLook.h"
#include "core/KavriTranslator.h"
#include "core/TranslationKeys.h"

AllTestsScreen::AllTestsScreen(KavriController* controller)
    : ForkScreen(controller),
      title_label_(nullptr),
      run_tests_button_(
          KavriLook::ActionButton(TranslationKeys::RUN_TESTS, TranslationKeys::RUN_TESTS_TOOLTIP)),
      back_button_(KavriLook::ActionButton(TranslationKeys::BACK, TranslationKeys::BACK_TOOLTIP)) {
  if (objectName().isEmpty()) setObjectName(QStringLiteral("AllTestsScreen"));
  set_step(KavriTranslate(TranslationKeys::DIAGNOSTIC_SELECTION_STEP));
  QVBoxLayout* layout = new QVBoxLayout(this);
  layout->setObjectName(QStringLiteral("verticalLayout"));
  title_label_ = new QLabel(KavriTranslate(TranslationKeys::RUN_ALL_TESTS), this);
  title_label_->setObjectName(QStringLiteral("title_label"));
  title_label_->setAlignment(Qt::AlignCenter);
  layout->addWidget(title_label_, 1);

  run_tests_button_->setEnabled(false);
  connect(back_button_, &QPushButton::clicked, controller_, &KavriController::HomeClicked);
}

AllTestsScreen::~AllTestsScreen() {
  DeleteFlowScreens();
  delete run_tests_button_;
  delete back_button_;
}

void AllTestsScreen::OnEnter() {
  controller_->AddAndShowActionWidget(back_button_);
  controller_->AddAndShowActionWidget(run_tests_button_);
  controller_->ShowActionBar();
  controller_->ShowBreadcrumb();
}

void AllTestsScreen::OnExit() {
  controller_->RemoveAndHideActionWidget(back_button_);
  controller_->RemoveAndHideActionWidget(run_tests_button_);
}

bool AllTestsScreen::isBusy(QString&) { return false; }

void AllTestsScreen::Stop() { emit Stopped(this); }
