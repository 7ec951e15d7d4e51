#include "ExecutionLogScreen.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "shell/KavriController.h"
#include "shell/KavriDpi.h"
#include "shell/KavriTranslator.h"
#include "shell/TranslationKeys.h"

ExecutionLogScreen::ExecutionLogScreen(KavriController* controller)
    : KavriScreen(controller), title_label_(nullptr), back_button_(new QPushButton(nullptr)) {
  if (objectName().isEmpty()) setObjectName(QStringLiteral("ExecutionLogScreen"));
  QVBoxLayout* layout = new QVBoxLayout(this);
  layout->setObjectName(QStringLiteral("verticalLayout"));
  title_label_ = new QLabel(KavriTranslate(TranslationKeys::VIEW_LOG), this);
  title_label_->setObjectName(QStringLiteral("title_label"));
  title_label_->setAlignment(Qt::AlignCenter);
  layout->addWidget(title_label_, 1);

  const int font_size = qRound(KavriDpi::ScaleValue(9, 7));
  back_button_->setText(KavriTranslate(TranslationKeys::BACK));
  back_button_->setToolTip(KavriTranslate(TranslationKeys::BACK_TOOLTIP));
  back_button_->setAccessibleName(QStringLiteral("white_button"));
  back_button_->setStyleSheet(
      QStringLiteral(".QPushButton{min-width: 90px;min-height: 28px; font-size: %1pt;}").arg(font_size));
  connect(back_button_, &QPushButton::clicked, controller_, &KavriController::GoToPreviousScreen);
}

ExecutionLogScreen::~ExecutionLogScreen() { delete back_button_; }

void ExecutionLogScreen::OnEnter() {
  controller_->HideBreadcrumb();
  controller_->ShowActionBar();
  controller_->AddAndShowActionWidget(back_button_);
  loaded_ = true;
}

void ExecutionLogScreen::OnExit() {
  controller_->RemoveAndHideActionWidget(back_button_);
  controller_->ShowBreadcrumb();
}

bool ExecutionLogScreen::isBusy(QString&) { return false; }

void ExecutionLogScreen::Stop() { emit Stopped(this); }

void ExecutionLogScreen::Unload() { loaded_ = false; }
