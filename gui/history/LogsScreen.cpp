#include "LogsScreen.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "shell/KavriController.h"
#include "core/TranslationKeys.h"
#include "shell/KavriLook.h"

LogsScreen::LogsScreen(KavriController* controller)
    : KavriScreen(controller), title_label_(nullptr), description_label_(nullptr) {
  setObjectName(QStringLiteral("LogsScreen"));
  QVBoxLayout* layout = new QVBoxLayout(this);
  layout->setObjectName(QStringLiteral("verticalLayout"));
  layout->setContentsMargins(20, 20, 20, 20);
  layout->setSpacing(10);
  title_label_ = new QLabel(this);
  title_label_->setObjectName(QStringLiteral("title_label"));
  title_label_->setStyleSheet(QStringLiteral("font-size: 14pt; color: #191919;"));
  title_label_->setText(QCoreApplication::translate("LogsScreen", "PREVIOUS_LOGS_SCREEN_TITLE"));
  layout->addWidget(title_label_);
  description_label_ = new QLabel(this);
  description_label_->setObjectName(QStringLiteral("description_label"));
  description_label_->setWordWrap(true);
  description_label_->setText(QCoreApplication::translate("LogsScreen", "LOGS_DATE_SELECTION_TITLE"));
  layout->addWidget(description_label_);
  layout->addStretch(1);

  back_button_ = KavriLook::ActionButton(TranslationKeys::BACK, TranslationKeys::BACK_TOOLTIP,
                                         KavriLook::ACTION_MINIMUM);
  back_button_->setObjectName(QStringLiteral("back_pushButton"));
  connect(back_button_, SIGNAL(clicked()), controller_, SLOT(GoToBackgroundFlowScreen()));
}

LogsScreen::~LogsScreen() { delete back_button_.data(); }

void LogsScreen::OnEnter() {
  if (back_button_ != nullptr) controller_->AddAndShowActionWidget(back_button_);
}

void LogsScreen::OnExit() {
  if (back_button_ != nullptr) controller_->RemoveAndHideActionWidget(back_button_);
}

bool LogsScreen::isBusy(QString&) { return false; }

void LogsScreen::Stop() { emit Stopped(this); }

void LogsScreen::Unload() { loaded_ = false; }
