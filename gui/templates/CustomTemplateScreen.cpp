/*
 * Builds the template entry page: a title, a wrapping description and a row with the create and
 * execute buttons, all set up in the constructor. The widgets are children of the screen, so Qt
 * deletes them with it and the destructor has nothing to do. Both buttons start disabled.
 */
#include "CustomTemplateScreen.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/KavriTranslator.h"
#include "shell/KavriLook.h"

CustomTemplateScreen::CustomTemplateScreen(KavriController* controller)
    : KavriScreen(controller) {
  setObjectName(QStringLiteral("CustomTemplateScreen"));
  QVBoxLayout* layout = new QVBoxLayout(this);
  layout->setObjectName(QStringLiteral("verticalLayout"));
  layout->setContentsMargins(20, 20, 20, 20);
  layout->setSpacing(10);
  title_label_ = new QLabel(KavriTranslate("CUSTOM_TEMPLATE_TITLE"), this);
  title_label_->setObjectName(QStringLiteral("title_label"));
  title_label_->setStyleSheet(QStringLiteral("font-size: 14pt; color: #191919;"));
  layout->addWidget(title_label_);
  description_label_ = new QLabel(
      QCoreApplication::translate("CustomTemplateScreen", "CUSTOM_TEMPLATE_DESCRIPTION"), this);
  description_label_->setObjectName(QStringLiteral("description_label"));
  description_label_->setWordWrap(true);
  layout->addWidget(description_label_);
  // Made without a parent, the row is adopted by addLayout below; the buttons already have the
  // screen as theirs.
  QHBoxLayout* buttons = new QHBoxLayout;
  buttons->setObjectName(QStringLiteral("buttons_layout"));
  create_button_ = new QPushButton(KavriTranslate("CREATE_TEMPLATE"), this);
  create_button_->setObjectName(QStringLiteral("create_pushButton"));
  create_button_->setAccessibleName(KavriLook::WHITE_BUTTON);
  create_button_->setEnabled(false);
  execute_button_ = new QPushButton(KavriTranslate("EXECUTE_TEMPLATE"), this);
  execute_button_->setObjectName(QStringLiteral("execute_pushButton"));
  execute_button_->setAccessibleName(KavriLook::WHITE_BUTTON);
  execute_button_->setEnabled(false);
  buttons->addWidget(create_button_);
  buttons->addWidget(execute_button_);
  // The stretch takes the spare width, so the buttons stay together at the start of the row; the
  // one added after the row does the same for the height and holds the content at the top.
  buttons->addStretch(1);
  layout->addLayout(buttons);
  layout->addStretch(1);
}

CustomTemplateScreen::~CustomTemplateScreen() = default;

bool CustomTemplateScreen::isBusy(QString&) { return false; }

void CustomTemplateScreen::Stop() { emit Stopped(this); }

void CustomTemplateScreen::Unload() { loaded_ = false; }
