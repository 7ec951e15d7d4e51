#include "ModulesScreen.h"

#include <QLabel>
#include <QVBoxLayout>

#include "shell/AboutConstants.h"

ModulesScreen::ModulesScreen(KavriController* controller) : KavriScreen(controller) {
  setObjectName(QStringLiteral("ModulesScreen"));
  QVBoxLayout* layout = new QVBoxLayout(this);
  layout->setObjectName(QStringLiteral("verticalLayout"));
  layout->setContentsMargins(20, 20, 20, 20);
  title_label_ = new QLabel(AboutConstants::PRODUCT_TITLE, this);
  title_label_->setObjectName(QStringLiteral("title_label"));
  title_label_->setStyleSheet(QStringLiteral("font-size: 14pt; color: #191919;"));
  layout->addWidget(title_label_);
  layout->addStretch(1);
}

ModulesScreen::~ModulesScreen() = default;

void ModulesScreen::OnEnter() {
  emit ModulesValidationStarted();
  emit ModulesValidationFinished(true);
}

bool ModulesScreen::isBusy(QString&) { return false; }

void ModulesScreen::Stop() { emit Stopped(this); }

void ModulesScreen::Unload() { loaded_ = false; }
