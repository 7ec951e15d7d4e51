#include "AllTestsScreen.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "shell/KavriController.h"
#include "core/KavriDpi.h"
#include "core/KavriTranslator.h"
#include "core/TranslationKeys.h"

AllTestsScreen::AllTestsScreen(KavriController* controller)
    : ForkScreen(controller),
      title_label_(nullptr),
      run_tests_button_(new QPushButton(nullptr)),
      back_button_(new QPushButton(nullptr)) {
  if (objectName().isEmpty()) setObjectName(QStringLiteral("AllTestsScreen"));
  set_step(KavriTranslate(TranslationKeys::DIAGNOSTIC_SELECTION_STEP));
  QVBoxLayout* layout = new QVBoxLayout(this);
  layout->setObjectName(QStringLiteral("verticalLayout"));
  title_label_ = new QLabel(KavriTranslate(TranslationKeys::RUN_ALL_TESTS), this);
  title_label_->setObjectName(QStringLiteral("title_label"));
  title_label_->setAlignment(Qt::AlignCenter);
  layout->addWidget(title_label_, 1);

  const QString style =
      QStringLiteral(".QPushButton{min-width: 90px;min-height: 28px; font-size: %1pt;}")
          .arg(qRound(KavriDpi::ScaleValue(9, 7)));
  run_tests_button_->setText(KavriTranslate(TranslationKeys::RUN_TESTS));
  run_tests_button_->setToolTip(KavriTranslate(TranslationKeys::RUN_TESTS_TOOLTIP));
  run_tests_button_->setAccessibleName(QStringLiteral("white_button"));
  run_tests_button_->setStyleSheet(style);
  run_tests_button_->setEnabled(false);
  back_button_->setText(KavriTranslate(TranslationKeys::BACK));
  back_button_->setToolTip(KavriTranslate(TranslationKeys::BACK_TOOLTIP));
  back_button_->setAccessibleName(QStringLiteral("white_button"));
  back_button_->setStyleSheet(style);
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
