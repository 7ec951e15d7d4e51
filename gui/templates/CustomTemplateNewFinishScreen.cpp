/*
 * Shows the outcome of a template operation as an image, a header and a message, with a button
 * that leads back. The constructor builds the widgets with Setup, connects the button and passes
 * the int result to ShowResult, which turns a CustomTemplateFile code into translation keys. The
 * button is handed to the controller as an action widget instead of joining this layout: OnEnter
 * adds it and OnExit removes it.
 */
#include "CustomTemplateNewFinishScreen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

#include "CustomTemplateFile.h"
#include "core/KavriTranslator.h"
#include "core/TranslationKeys.h"
#include "shell/KavriController.h"
#include "shell/KavriLook.h"

const QString CustomTemplateNewFinishScreen::STATUS_IMAGE_STYLE =
    QStringLiteral("QWidget{width: 50px;height: 50px;background-image: url(%1)};");
const QString CustomTemplateNewFinishScreen::OK_IMAGE =
    QStringLiteral(":/kavri/Resources/Images/Statuses/icn_OK_big.png");
const QString CustomTemplateNewFinishScreen::ERROR_IMAGE =
    QStringLiteral(":/kavri/Resources/Images/Statuses/icn_Error_big.png");

// Creates the widgets as children of the screen, which deletes them. "Status" and "Status Message"
// are placeholders that ShowResult overwrites.
void CustomTemplateNewFinishScreenForm::Setup(QWidget* screen) {
  if (screen->objectName().isEmpty()) {
    screen->setObjectName(QStringLiteral("CustomTemplateNewFinishScreen"));
  }
  screen->resize(400, 300);
  screen->setWindowTitle(QStringLiteral("Form"));
  verticalLayout = new QVBoxLayout(screen);
  verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
  verticalLayout->setContentsMargins(0, 9, 0, 0);
  horizontalLayout = new QHBoxLayout();
  horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
  status_widget = new QWidget(screen);
  status_widget->setObjectName(QStringLiteral("status_widget"));
  status_widget->setMinimumSize(50, 50);
  horizontalLayout->addWidget(status_widget, 0, Qt::AlignTop);
  verticalLayout_2 = new QVBoxLayout();
  verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
  status_label = new QLabel(screen);
  status_label->setObjectName(QStringLiteral("status_label"));
  status_label->setStyleSheet(QStringLiteral(".QLabel { font-weight: bold; font-size: 15pt;}"));
  status_label->setWordWrap(true);
  status_label->setText(QStringLiteral("Status"));
  verticalLayout_2->addWidget(status_label);
  status_message_label = new QLabel(screen);
  status_message_label->setObjectName(QStringLiteral("status_message_label"));
  status_message_label->setStyleSheet(QStringLiteral(".QLabel { font-size: 9pt;}"));
  status_message_label->setWordWrap(true);
  status_message_label->setText(QStringLiteral("Status Message"));
  verticalLayout_2->addWidget(status_message_label);
  horizontalLayout->addLayout(verticalLayout_2, 1);
  verticalLayout->addLayout(horizontalLayout);
  // The expanding spacer takes the spare height, so image and texts stay at the top.
  verticalLayout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
}

CustomTemplateNewFinishScreen::CustomTemplateNewFinishScreen(KavriScreen* back_screen, int result,
                                                             KavriController* controller)
    : KavriScreen(controller),
      ui_(new CustomTemplateNewFinishScreenForm()),
      back_screen_(back_screen),
      back_button_(KavriLook::ActionButton(TranslationKeys::BACK_TO_CUSTOM,
                                           TranslationKeys::BACK_TO_CUSTOM,
                                           KavriLook::ACTION_MINIMUM)) {
  // Setup has to come first: ShowResult writes to the labels and the status widget it creates.
  ui_->Setup(this);
  connect(back_button_, &QPushButton::clicked, this, &CustomTemplateNewFinishScreen::GenerateAgain);
  ShowResult(result);
}

CustomTemplateNewFinishScreen::~CustomTemplateNewFinishScreen() {
  // Only the form object is freed here; its widgets go with the screen, their parent. The button
  // is created without this screen as parent, so it needs its own delete.
  delete ui_;
  delete back_button_;
}

void CustomTemplateNewFinishScreen::ShowResult(int result) {
  SetStatusImage(result == CustomTemplateFile::RESULT_OK ? OK_IMAGE : ERROR_IMAGE);
  // Failure is the default header, so only RESULT_OK replaces it. Result 5, for example, gives the
  // error image, the FAILED header and the invalid-format message.
  std::string header = TranslationKeys::FAILED;
  std::string message;
  switch (result) {
    case CustomTemplateFile::RESULT_OK:
      header = TranslationKeys::CUSTOM_TEMPLATE_SUCCESS;
      message = TranslationKeys::CUSTOM_TEMPLATE_SUCCESS_MESSAGE;
      break;
    case CustomTemplateFile::RESULT_READ_FAILED:
      message = TranslationKeys::CONFIGURATION_TEMPLATE_ERROR_LOADING_CUSTOM_TEMPLATE;
      break;
    case CustomTemplateFile::RESULT_INVALID_NAME:
      message = TranslationKeys::CONFIGURATION_TEMPLATE_ERROR_INVALID_FILE_NAME;
      break;
    case CustomTemplateFile::RESULT_INVALID_FORMAT:
      message = TranslationKeys::CONFIGURATION_TEMPLATE_ERROR_INVALID_FILE_FORMAT;
      break;
    // RESULT_WRITE_FAILED (1) and RESULT_NO_FOLDER (4) end here, as does a code the enum does not
    // know.
    default:
      message = TranslationKeys::CONFIGURATION_TEMPLATE_ERROR_GENERATE_CUSTOM_TEMPLATE;
      break;
  }
  ui_->status_label->setText(KavriTranslate(header));
  ui_->status_message_label->setText(KavriTranslate(message));
}

void CustomTemplateNewFinishScreen::SetStatusImage(QString path) {
  ui_->status_widget->setStyleSheet(STATUS_IMAGE_STYLE.arg(path));
}

void CustomTemplateNewFinishScreen::OnEnter() {
  controller_->ShowActionBar();
  controller_->ShowHomeButton();
  controller_->AddAndShowActionWidget(back_button_);
  controller_->SetModuleName(KavriTranslate(TranslationKeys::CUSTOM_TEMPLATE_NEW_TITLE));
  controller_->ShowModuleName();
}

// Undoes the button and the module name from OnEnter; the action bar and the home button are left
// as they are.
void CustomTemplateNewFinishScreen::OnExit() {
  controller_->RemoveAndHideActionWidget(back_button_);
  controller_->HideModuleName();
}

void CustomTemplateNewFinishScreen::GenerateAgain() {
  // The new-template screen's entry discards this screen; nothing here is touched after.
  controller_->GoToScreen(back_screen_);
}

// Answers no at once and leaves the string argument untouched, as the screen starts no work of its
// own.
bool CustomTemplateNewFinishScreen::isBusy(QString&) { return false; }

// There is no work to end, so the signal goes out within the call itself.
void CustomTemplateNewFinishScreen::Stop() { emit Stopped(this); }

// Only the flag changes; the widgets stay until the destructor.
void CustomTemplateNewFinishScreen::Unload() { loaded_ = false; }
