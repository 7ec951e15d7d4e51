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
#include "KavriDialogSeam.h"
#include "core/KavriDpi.h"
#include "core/KavriTranslator.h"
#include "core/TranslationKeys.h"

namespace {

constexpr int kMaxSize = 16777215;

}  // namespace

KavriBootableDialog::KavriBootableDialog(QWidget* parent, QString name)
    : QDialog(parent), result_(CANCEL_BUTTON), form_(new KavriBootableDialogForm) {
  SetupForm();
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::FramelessWindowHint);
  setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
  connect(form_->close_pushButton, &QPushButton::clicked, this, &KavriBootableDialog::OnClose);
  connect(&button_group_, &QButtonGroup::idClicked, this, &KavriBootableDialog::OnAnswer);
  SetupButtons();
  form_->header_icon_label->setPixmap(QPixmap(KavriDialog::IconFor(mordu_service::REQUEST_QUESTION)));
  form_->logNameLabel->setText(KavriTranslate(TranslationKeys::LOG_FILE_NAME));
  form_->descriptionLabel->setText(KavriTranslate(TranslationKeys::BOOTABLE_POUP_UP_TEXT));
  // The program's key is spelt POP, the form's POUP.
  form_->header_label->setText(KavriTranslate(TranslationKeys::BOOTABLE_POP_UP_TITLE));
  form_->logNameField->setText(name);
  adjustSize();
  setFocusPolicy(Qt::StrongFocus);
}

KavriBootableDialog::~KavriBootableDialog() { delete form_; }

void KavriBootableDialog::SetupForm() {
  if (objectName().isEmpty()) setObjectName(QStringLiteral("KavriBootableDialog"));
  setWindowModality(Qt::ApplicationModal);
  resize(331, 150);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::MinimumExpanding);
  setMinimumSize(331, 0);
  setMaximumSize(331, kMaxSize);
  setFocusPolicy(Qt::StrongFocus);
  setWindowTitle(QStringLiteral("Kavri"));
  setStyleSheet(KavriDialog::WHITE_BUTTON_STYLE);
  setModal(true);

  form_->dialog_layout = new QVBoxLayout(this);
  form_->dialog_layout->setObjectName(QStringLiteral("dialog_layout"));
  form_->dialog_layout->setSpacing(0);
  form_->dialog_layout->setContentsMargins(0, 0, 0, 0);
  form_->dialog_layout->setSizeConstraint(QLayout::SetFixedSize);

  form_->header_widget = new QWidget(this);
  form_->header_widget->setObjectName(QStringLiteral("header_widget"));
  form_->header_widget->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
  form_->header_widget->setMinimumSize(0, 33);
  form_->header_widget->setMaximumSize(331, 33);
  form_->header_widget->setStyleSheet(QStringLiteral(
      "border-top: 1px solid #595959;\nbackground-color: qlineargradient(spread:pad, x1:0, y1:0, "
      "x2:0, y2:1, stop:0 rgba(74,74,74, 255), stop:0.5 rgba(74,74,74, 255), stop:0.51 rgba(64,64, "
      "64, 255), stop:1 rgba(64, 64, 64, 255));"));
  form_->horizontalLayout = new QHBoxLayout(form_->header_widget);
  form_->horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
  form_->horizontalLayout->setSpacing(5);
  form_->horizontalLayout->setContentsMargins(10, 0, 10, 0);
  form_->header_icon_label = new QLabel(form_->header_widget);
  form_->header_icon_label->setObjectName(QStringLiteral("header_icon_label"));
  form_->header_icon_label->setFixedSize(16, 16);
  form_->header_icon_label->setStyleSheet(QStringLiteral("border: 0px;"));
  form_->header_icon_label->setAlignment(Qt::AlignCenter);
  form_->horizontalLayout->addWidget(form_->header_icon_label);
  form_->header_label = new QLabel(form_->header_widget);
  form_->header_label->setObjectName(QStringLiteral("header_label"));
  form_->header_label->setStyleSheet(QStringLiteral(
      ".QLabel { \n  font-size: 8pt;\n\tfont-weight:  bold;\n\tcolor: rgb(255, 255, 255);}\n\n"));
  form_->horizontalLayout->addWidget(form_->header_label);
  form_->close_pushButton = new QPushButton(form_->header_widget);
  form_->close_pushButton->setObjectName(QStringLiteral("close_pushButton"));
  form_->close_pushButton->setFixedSize(13, 15);
  form_->close_pushButton->setFocusPolicy(Qt::NoFocus);
  form_->close_pushButton->setStyleSheet(QStringLiteral("border: 0px;\ncolor: rgb(255, 255, 255);"));
  form_->close_pushButton->setIcon(QIcon(QStringLiteral(":/kavri/Resources/Images/Buttons/btnClose.png")));
  form_->close_pushButton->setIconSize(QSize(13, 15));
  form_->close_pushButton->setFlat(true);
  form_->horizontalLayout->addWidget(form_->close_pushButton);
  form_->dialog_layout->addWidget(form_->header_widget);

  form_->content_widget = new QWidget(this);
  form_->content_widget->setObjectName(QStringLiteral("content_widget"));
  form_->content_widget->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::MinimumExpanding);
  form_->content_widget->setStyleSheet(QStringLiteral(
      "QWidget#content_widget{\nbackground-color: rgb(255, 255, 255);\nborder: 1px solid;\n"
      "border-color: rgb(88,88,88,255);\nborder-top-color: #969696;\n}"));
  form_->formLayout = new QFormLayout(form_->content_widget);
  form_->formLayout->setObjectName(QStringLiteral("formLayout"));
  form_->formLayout->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
  form_->logNameLabel = new QLabel(form_->content_widget);
  form_->logNameLabel->setObjectName(QStringLiteral("logNameLabel"));
  form_->logNameLabel->setStyleSheet(QStringLiteral(".QLabel { font-weight: bold;}"));
  form_->formLayout->setWidget(0, QFormLayout::FieldRole, form_->logNameLabel);
  form_->logNameField = new QLineEdit(form_->content_widget);
  form_->logNameField->setObjectName(QStringLiteral("logNameField"));
  form_->logNameField->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  form_->logNameField->setMinimumHeight(25);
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

void KavriBootableDialog::RetranslateForm() {
  form_->header_label->setText(QCoreApplication::translate("KavriBootableDialog", "BOOTABLE_POUP_UP_TITLE"));
  form_->descriptionLabel->setText(QCoreApplication::translate("KavriBootableDialog", "BOOTABLE_POUP_UP_TEXT"));
  form_->logNameLabel->setText(QCoreApplication::translate("KavriBootableDialog", "LOG_FILE_NAME"));
}

void KavriBootableDialog::SetupButtons() {
  auto* layout = new QHBoxLayout();
  struct Choice {
    std::string key;
    int id;
  };
  for (const Choice& choice : {Choice{TranslationKeys::OK, OK_BUTTON}, Choice{TranslationKeys::CANCEL, CANCEL_BUTTON}}) {
    auto* button = new QPushButton(KavriTranslate(choice.key), form_->buttons_widget);
    button->setAccessibleName(QStringLiteral("white_button"));
    // The style's minimum width counts its padding on top; polished first, the button
    // keeps the fixed size.
    button->ensurePolished();
    button->setFixedSize(90, 28);
    button_group_.addButton(button, choice.id);
    layout->addWidget(button);
  }
  form_->buttons_widget->setLayout(layout);
}

QAbstractButton* KavriBootableDialog::answer_button(int id) const { return button_group_.button(id); }

int KavriBootableDialog::exec() {
  if (KavriDialogSeam::Answer(this)) {
    if (isVisible()) close();
    return result();
  }
  return QDialog::exec();
}

QString KavriBootableDialog::getText() { return form_->logNameField->text(); }

KavriBootableDialog::InputButtonsId KavriBootableDialog::getResult() { return result_; }

void KavriBootableDialog::OnAnswer(int id) {
  if (id == CANCEL_BUTTON || id == OK_BUTTON) result_ = static_cast<InputButtonsId>(id);
  close();
}

void KavriBootableDialog::OnClose() { close(); }

void KavriBootableDialog::resizeEvent(QResizeEvent*) {
  setMask(KavriDialog::MaskRegion(KavriDialog::MASK_IMAGE, width(), height(), false));
}

void KavriBootableDialog::mousePressEvent(QMouseEvent* event) {
  header_drag_.Press(this, form_->header_widget, form_->close_pushButton, event);
}

void KavriBootableDialog::mouseMoveEvent(QMouseEvent* event) { header_drag_.Move(this, event); }

void KavriBootableDialog::mouseReleaseEvent(QMouseEvent*) { header_drag_.Release(this); }

int KavriBootableDialog::metric(PaintDeviceMetric m) const {
  return KavriDpi::Metric(m, QWidget::metric(m));
}
