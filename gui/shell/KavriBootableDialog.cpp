/*
 * Builds and runs a modal dialog that asks for a file name and records whether OK or cancel ended
 * it. The constructor creates the widgets through SetupForm(), connects them, adds the answer
 * buttons and then puts in the translated texts. Window look, dragging and shape are left to
 * frame_, which gets the mouse and resize events. A click on an answer reaches OnAnswer() through
 * button_group_, which stores the result and closes; the caller then reads getResult() and
 * getText().
 */
#include "KavriBootableDialog.h"

#include <QCoreApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include "KavriDialog.h"
#include "core/KavriDpi.h"
#include "core/KavriTranslator.h"
#include "core/TranslationKeys.h"

namespace {

// Equal to Qt's QWIDGETSIZE_MAX, so as a maximum height it sets no limit.
constexpr int kMaxSize = 16777215;
// The width of the mask picture, which rounds both top corners only at this width.
constexpr int kWidth = 331;

}  // namespace

KavriBootableDialog::KavriBootableDialog(QWidget* parent, QString name)
    : QDialog(parent),
      result_(CANCEL_BUTTON),
      form_(new KavriBootableDialogForm),
      frame_(this, DialogFrame::Mask::AS_DRAWN) {
  // Comes first because the connections and texts below use the widgets that it creates.
  SetupForm();
  connect(form_->close_pushButton, &QPushButton::clicked, this, &KavriBootableDialog::OnClose);
  connect(&button_group_, &QButtonGroup::idClicked, this, &KavriBootableDialog::OnAnswer);
  SetupButtons();
  form_->header_icon_label->setPixmap(
      QPixmap(KavriDialog::IconFor(mordu_service::REQUEST_QUESTION)));
  form_->logNameLabel->setText(KavriTranslate(TranslationKeys::LOG_FILE_NAME));
  form_->descriptionLabel->setText(KavriTranslate(TranslationKeys::BOOTABLE_POUP_UP_TEXT));
  // The program's key is spelt POP, the form's POUP.
  form_->header_label->setText(KavriTranslate(TranslationKeys::BOOTABLE_POP_UP_TITLE));
  form_->logNameField->setText(name);
  // Runs after the texts are in, since the size depends on how long they are and how they wrap.
  adjustSize();
  setFocusPolicy(Qt::StrongFocus);
}

// Frees only the struct of pointers; the widgets belong to their Qt parents and go with the
// dialog.
KavriBootableDialog::~KavriBootableDialog() { delete form_; }

void KavriBootableDialog::SetupForm() {
  if (objectName().isEmpty()) setObjectName(QStringLiteral("KavriBootableDialog"));
  frame_.SetUpWindow();
  resize(kWidth, 150);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::MinimumExpanding);
  setMinimumSize(kWidth, 0);
  setMaximumSize(kWidth, kMaxSize);
  setFocusPolicy(Qt::StrongFocus);
  setStyleSheet(KavriDialog::WHITE_BUTTON_STYLE);
  setModal(true);

  // Has to precede the body and RetranslateForm(), which use the dialog_layout and header_label
  // that the header form receives here.
  frame_.BuildHeader(*form_, kWidth,
                     QStringLiteral(".QLabel { \n  font-size: 8pt;\n\tfont-weight:  "
                                    "bold;\n\tcolor: rgb(255, 255, 255);}\n\n"));
  // The dialog's layout fixes it at the size its widgets ask for, over the sizes above. The
  // body may ask for less than the full width, and the header holds the dialog there; at a
  // high resolution its texts ask for more, and it wraps them at the full width instead.
  form_->header_widget->setMinimumWidth(kWidth);

  form_->content_widget = KavriLook::DialogBody(this, QSizePolicy::MinimumExpanding);
  form_->content_widget->setMaximumWidth(kWidth);
  form_->formLayout = new QFormLayout(form_->content_widget);
  form_->formLayout->setObjectName(QStringLiteral("formLayout"));
  // Lets the input field, whose horizontal policy is Expanding, fill the row.
  form_->formLayout->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
  form_->logNameLabel = new QLabel(form_->content_widget);
  form_->logNameLabel->setObjectName(QStringLiteral("logNameLabel"));
  form_->logNameLabel->setStyleSheet(QStringLiteral(".QLabel { font-weight: bold;}"));
  // All four rows use the field column alone, so name label, input, description and buttons stand
  // below one another.
  form_->formLayout->setWidget(0, QFormLayout::FieldRole, form_->logNameLabel);
  form_->logNameField = new QLineEdit(form_->content_widget);
  form_->logNameField->setObjectName(QStringLiteral("logNameField"));
  form_->logNameField->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  form_->logNameField->setMinimumHeight(25);
  // Only a first value: the constructor replaces it with the name it was given, even an empty one.
  form_->logNameField->setText(QStringLiteral("harvel_diagnostics_log.html"));
  form_->formLayout->setWidget(1, QFormLayout::FieldRole, form_->logNameField);
  form_->descriptionLabel = new QLabel(form_->content_widget);
  form_->descriptionLabel->setObjectName(QStringLiteral("descriptionLabel"));
  QFont description_font = form_->descriptionLabel->font();
  description_font.setBold(false);
  description_font.setItalic(false);
  description_font.setUnderline(false);
  description_font.setStrikeOut(false);
  description_font.setKerning(true);
  form_->descriptionLabel->setFont(description_font);
  form_->descriptionLabel->setWordWrap(true);
  form_->formLayout->setWidget(2, QFormLayout::FieldRole, form_->descriptionLabel);
  form_->buttons_widget = new QWidget(form_->content_widget);
  form_->buttons_widget->setObjectName(QStringLiteral("buttons_widget"));
  form_->buttons_widget->setLayoutDirection(Qt::LeftToRight);
  form_->formLayout->setWidget(3, QFormLayout::FieldRole, form_->buttons_widget);
  form_->dialog_layout->addWidget(form_->content_widget);

  RetranslateForm();
}

// Puts in texts that the constructor replaces with those from KavriTranslate() before the dialog
// is shown.
void KavriBootableDialog::RetranslateForm() {
  form_->header_label->setText(
      QCoreApplication::translate("KavriBootableDialog", "BOOTABLE_POUP_UP_TITLE"));
  form_->descriptionLabel->setText(
      QCoreApplication::translate("KavriBootableDialog", "BOOTABLE_POUP_UP_TEXT"));
  form_->logNameLabel->setText(QCoreApplication::translate("KavriBootableDialog", "LOG_FILE_NAME"));
}

void KavriBootableDialog::SetupButtons() {
  auto* layout = new QHBoxLayout();
  struct Choice {
    std::string key;
    int id;
  };
  for (const Choice& choice :
       {Choice{TranslationKeys::OK, OK_BUTTON}, Choice{TranslationKeys::CANCEL, CANCEL_BUTTON}}) {
    QPushButton* button = KavriLook::DialogButton(choice.key, form_->buttons_widget);
    // The explicit id is what idClicked hands to OnAnswer() and what answer_button() looks up;
    // without one QButtonGroup would assign negative ids of its own.
    button_group_.addButton(button, choice.id);
    layout->addWidget(button);
  }
  form_->buttons_widget->setLayout(layout);
}

QAbstractButton* KavriBootableDialog::answer_button(int id) const {
  return button_group_.button(id);
}

// The return value does not tell OK from cancel. Both buttons end in close(), which QDialog treats
// as a rejection, so a modal run returns 0 even after OK; callers need getResult().
int KavriBootableDialog::exec() { return frame_.AnsweredByTestHook() ? result() : QDialog::exec(); }

// Reads the field itself, so it still works after exec() has returned. It also gives the edited
// text after a cancel, so getResult() decides whether the name counts.
QString KavriBootableDialog::getText() { return form_->logNameField->text(); }

KavriBootableDialog::InputButtonsId KavriBootableDialog::getResult() { return result_; }

void KavriBootableDialog::OnAnswer(int id) {
  // Stored before close(), because closing ends the modal loop and the caller may read the result
  // right after. An id that is neither button leaves the result alone but still closes the dialog.
  if (id == CANCEL_BUTTON || id == OK_BUTTON) result_ = static_cast<InputButtonsId>(id);
  close();
}

void KavriBootableDialog::OnClose() { close(); }

void KavriBootableDialog::resizeEvent(QResizeEvent*) { frame_.Reshape(); }

// The frame decides whether the press starts a drag; moves and the release are passed on without a
// check, since it ignores them when no drag is running.
void KavriBootableDialog::mousePressEvent(QMouseEvent* event) { frame_.MousePress(event); }

void KavriBootableDialog::mouseMoveEvent(QMouseEvent* event) { frame_.MouseMove(event); }

void KavriBootableDialog::mouseReleaseEvent(QMouseEvent*) { frame_.MouseRelease(); }

int KavriBootableDialog::metric(PaintDeviceMetric m) const {
  return KavriDpi::Metric(m, QWidget::metric(m));
}
