#include "CustomTemplateScreen.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QSpacerItem>
#include <QVBoxLayout>

#include "CustomTemplateButton.h"
#include "CustomTemplateExecuteSelectFileScreen.h"
#include "CustomTemplateNewScreen.h"
#include "DiscardFlowScreen.h"
#include "core/KavriTranslator.h"
#include "core/TranslationKeys.h"
#include "shell/KavriController.h"

const QString CustomTemplateScreen::CREATE_IMAGE =
    QStringLiteral(":/kavri/Resources/Images/Buttons/btnCustomTemplateCreate.png");
const QString CustomTemplateScreen::EXECUTE_IMAGE =
    QStringLiteral(":/kavri/Resources/Images/Buttons/btnCustomTemplateExecute.png");

void CustomTemplateScreenForm::Setup(QWidget* screen) {
  if (screen->objectName().isEmpty()) screen->setObjectName(QStringLiteral("CustomTemplateScreen"));
  screen->resize(400, 300);
  screen->setWindowTitle(QStringLiteral("Form"));
  screen->setStyleSheet(QString());
  verticalLayout = new QVBoxLayout(screen);
  verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
  verticalLayout->setSpacing(15);
  verticalLayout->setContentsMargins(0, 0, 0, 0);
  sub_custom_template_label = new QLabel(screen);
  sub_custom_template_label->setObjectName(QStringLiteral("sub_custom_template_label"));
  sub_custom_template_label->setStyleSheet(QStringLiteral(".QLabel { font-size: 9pt;}"));
  sub_custom_template_label->setWordWrap(true);
  sub_custom_template_label->setText(
      QCoreApplication::translate("CustomTemplateScreen", "CUSTOM_TEMPLATE_DESCRIPTION"));
  verticalLayout->addWidget(sub_custom_template_label);
  gridLayout = new QGridLayout();
  gridLayout->setObjectName(QStringLiteral("gridLayout"));
  custom_template_grid = new QGridLayout();
  custom_template_grid->setObjectName(QStringLiteral("custom_template_grid"));
  gridLayout->addLayout(custom_template_grid, 0, 0);
  gridLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 1);
  gridLayout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 1, 0);
  verticalLayout->addLayout(gridLayout);
}

CustomTemplateScreen::CustomTemplateScreen(KavriController* controller)
    : KavriScreen(controller),
      ui_(new CustomTemplateScreenForm()),
      create_button_(new CustomTemplateButton(nullptr)),
      execute_button_(new CustomTemplateButton(nullptr)),
      new_template_screen_(nullptr),
      select_file_screen_(nullptr) {
  ui_->Setup(this);
  create_button_->setObjectName(QStringLiteral("create_template_button"));
  create_button_->SetTextAndImage(KavriTranslate(TranslationKeys::CREATE_TEMPLATE), CREATE_IMAGE);
  create_button_->setStyleSheet(styleSheet());
  ui_->custom_template_grid->addWidget(create_button_, 0, 0);
  execute_button_->setObjectName(QStringLiteral("execute_template_button"));
  execute_button_->SetTextAndImage(KavriTranslate(TranslationKeys::EXECUTE_TEMPLATE),
                                   EXECUTE_IMAGE);
  execute_button_->setStyleSheet(styleSheet());
  ui_->custom_template_grid->addWidget(execute_button_, 0, 1);
  connect(create_button_, &QPushButton::clicked, this, &CustomTemplateScreen::CreateClicked);
  connect(execute_button_, &QPushButton::clicked, this, &CustomTemplateScreen::ExecuteClicked);
}

CustomTemplateScreen::~CustomTemplateScreen() {
  DeleteFlowScreens(false);
  delete ui_;
}

void CustomTemplateScreen::DeleteFlowScreens(bool later) {
  if (new_template_screen_ != nullptr) new_template_screen_->DeleteFlowScreens(later);
  DiscardFlowScreen(controller_, new_template_screen_, later);
  if (select_file_screen_ != nullptr) select_file_screen_->DeleteFlowScreens(later);
  DiscardFlowScreen(controller_, select_file_screen_, later);
}

void CustomTemplateScreen::CreateClicked() {
  DeleteFlowScreens();
  new_template_screen_ = new CustomTemplateNewScreen(this, controller_);
  controller_->AddFlowScreen(new_template_screen_, true);
  controller_->GoToScreen(new_template_screen_);
}

void CustomTemplateScreen::ExecuteClicked() {
  DeleteFlowScreens();
  select_file_screen_ = new CustomTemplateExecuteSelectFileScreen(this, controller_);
  controller_->AddFlowScreen(select_file_screen_, true);
  controller_->GoToScreen(select_file_screen_);
}

void CustomTemplateScreen::OnEnter() {
  DeleteFlowScreens();
  controller_->HideBreadcrumb();
  controller_->ShowActionBar();
  controller_->ShowHomeButton();
  controller_->SetModuleName(KavriTranslate(TranslationKeys::CUSTOM_TEMPLATE_TITLE));
  controller_->ShowModuleName();
}

void CustomTemplateScreen::OnExit() { controller_->HideModuleName(); }

bool CustomTemplateScreen::isBusy(QString&) { return false; }

void CustomTemplateScreen::Stop() { emit Stopped(this); }

void CustomTemplateScreen::Unload() { loaded_ = false; }
