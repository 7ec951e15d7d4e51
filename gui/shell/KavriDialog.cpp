/*
 * Shows an InputRequest as a dialog and writes the user's choice back into it. The constructor
 * does all the building: window and widgets first, then the message, the widths, the header, the
 * label fields and the buttons, and a last adjustSize once all the content is there. The dialog
 * keeps the caller's request pointer and does not delete it, so the request must outlive the
 * dialog. The frame_ member handles the window's shape and the mouse, and the dialog's event
 * handlers pass their events to it.
 */
#include "KavriDialog.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegion>
#include <QStringList>
#include <QVBoxLayout>
#include <cmath>

#include "KavriLook.h"
#include "core/KavriConstants.h"
#include "core/KavriDpi.h"
#include "core/KavriTranslator.h"
#include "core/TranslationKeys.h"
#include "mordu_service/InputFieldLabel.h"

using mordu_service::InputField;
using mordu_service::InputFieldLabel;
using mordu_service::InputRequest;

// In design pixels, before scaling. SetupForm repeats the 331, and the 291 in AdjustSize is
// derived from it, so these change together.
const QSize KavriDialog::BASE_SIZE(331, 138);
const QString KavriDialog::MASK_IMAGE = POPUP_MASK_IMAGE;

// One arg() call replaces every %1, so all the rules select buttons by the same accessible name.
const QString KavriDialog::WHITE_BUTTON_STYLE =
    QStringLiteral(
        "/*White Button stylesheet*/\n"
        "QWidget[accessibleName=\"%1\"] {\n"
        "\tborder: 1px solid #b2b2b2;\n"
        "\tborder-radius: 3px;\n"
        "\tpadding-right: 6px;\n"
        "\tpadding-left: 6px;\n"
        "\theight: 28px;\n"
        "\tmin-width: 90px;\n"
        "\tfont-size: 13px;\n"
        "\tcolor: #191919;\n"
        "}\n"
        "QWidget[accessibleName=\"%1\"]:enabled {\n"
        "\tbackground: qlineargradient(spread:pad, x1:0, y1:0, x2:0, y2:1, stop:0.46 #ffffff, "
        "stop:0.47 #c0c2c4, stop:0.67 #e7e8e9);\n"
        "}\n"
        "QWidget[accessibleName=\"%1\"]:hover {\n"
        "\tbackground: qlineargradient(spread:pad, x1:0, y1:0, x2:0, y2:1, stop:0.46 #e6e6e6, "
        "stop:0.47 #babcbe, stop:0.67 #d1d3d4);\n"
        "}\n"
        "QWidget[accessibleName=\"%1\"]:focus {\n"
        "\tbackground: qlineargradient(spread:pad, x1:0, y1:0, x2:0, y2:1, stop:0.46 #e6e6e6, "
        "stop:0.47 #babcbe, stop:0.67 #d1d3d4);\n"
        "}\n"
        "QWidget[accessibleName=\"%1\"]::pressed {\n"
        "\tborder-color: #737373;\n"
        "\tbackground: qlineargradient(spread:pad, x1:0, y1:0, x2:0, y2:1, stop:0.46 #ffffff, "
        "stop:0.47 #c0c2c4, stop:0.67 #e7e8e9);\n"
        "}\n"
        "QWidget[accessibleName=\"%1\"]:disabled {\n"
        "\tborder-color: #cccccc;\n"
        "\tcolor: #949494;\n"
        "\tfont-size: 14px;\n"
        "\tbackground: qlineargradient(spread:pad, x1:0, y1:0, x2:0, y2:1, stop:0.46 #e6e6e6, "
        "stop:0.47 #cfd0d2, stop:0.67 #dcddde);\n"
        "}\n")
        .arg(KavriLook::WHITE_BUTTON);

namespace {

// Qt's largest widget size, which amounts to no limit.
constexpr int kMaxSize = 16777215;

}  // namespace

// An unknown type gives an empty path, and SetupHeader then sets no icon.
QString KavriDialog::IconFor(int type) {
  switch (type) {
    case mordu_service::REQUEST_QUESTION:
      return QStringLiteral(":/kavri/Resources/Images/General/icnQuestion.png");
    case mordu_service::REQUEST_INFORMATION:
      return QStringLiteral(":/kavri/Resources/Images/General/icnInfo.png");
    case mordu_service::REQUEST_WARNING:
      return QStringLiteral(":/kavri/Resources/Images/General/icnWarning.png");
    case mordu_service::REQUEST_ERROR:
      return QStringLiteral(":/kavri/Resources/Images/General/icnError.png");
    default:
      return QString();
  }
}

// Translates word by word, so a message can mix translation keys with plain text. Keeping the
// empty parts preserves runs of spaces: two spaces between A and B give the parts A, empty and B.
// Only spaces separate, so words joined by a line break are looked up as one.
QString KavriDialog::TranslateMessage(const std::string& text) {
  const QStringList words =
      QString::fromStdString(text).split(QLatin1Char(' '), Qt::KeepEmptyParts);
  QStringList translated;
  for (const QString& word : words) translated << KavriTranslate(word.toStdString());
  return translated.join(QLatin1Char(' '));
}

KavriDialog::KavriDialog(InputRequest* request, QWidget* parent)
    : QDialog(parent),
      request_(request),
      form_(new KavriDialogForm),
      frame_(this, DialogFrame::Mask::STRETCHED) {
  SetupForm();
  QMetaObject::connectSlotsByName(this);
  // Set before anything can be clicked, so a dialog that ends without a button, for instance by
  // Escape, leaves no answer.
  request_->answer_ = mordu_service::ANSWER_NONE;
  connect(form_->close_pushButton, &QPushButton::clicked, this, &KavriDialog::OnClose);
  connect(&button_group_, &QButtonGroup::idClicked, this, &KavriDialog::OnAnswer);
  form_->message_label->setText(TranslateMessage(request_->text_));
  AdjustSize();
  SetupHeader();
  SetupFields();
  SetupButtons();
  // This is Qt's own method, not AdjustSize above. It has to come last, when fields and buttons
  // count towards the size.
  adjustSize();
  setFocusPolicy(Qt::StrongFocus);
}

KavriDialog::~KavriDialog() { delete form_; }

// Creates the widgets without any content from the request. The header comes before the body, as
// both go into dialog_layout from top to bottom.
void KavriDialog::SetupForm() {
  if (objectName().isEmpty()) setObjectName(QStringLiteral("KavriDialog"));
  frame_.SetUpWindow();
  resize(BASE_SIZE);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
  setMinimumSize(331, 0);
  setMaximumSize(kMaxSize, kMaxSize);
  setStyleSheet(WHITE_BUTTON_STYLE);

  frame_.BuildHeader(*form_, kMaxSize, DialogFrame::TITLE_STYLE);

  form_->content_widget = KavriLook::DialogBody(this, QSizePolicy::Expanding);
  form_->content_widget->setMinimumSize(331, 0);
  form_->verticalLayout = new QVBoxLayout(form_->content_widget);
  form_->verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
  form_->verticalLayout->setSpacing(10);
  form_->verticalLayout->setContentsMargins(20, 20, 20, 20);
  form_->message_label = new QLabel(form_->content_widget);
  form_->message_label->setObjectName(QStringLiteral("message_label"));
  form_->message_label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
  form_->message_label->setScaledContents(true);
  form_->message_label->setAlignment(Qt::AlignCenter);
  form_->message_label->setWordWrap(true);
  form_->message_label->setOpenExternalLinks(true);
  form_->message_label->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
  // Narrower than the body once the margins stay in pixels at a higher resolution: centred,
  // as the text in it is.
  form_->verticalLayout->addWidget(form_->message_label, 0, Qt::AlignHCenter);
  form_->fields_widget = new QWidget(form_->content_widget);
  form_->fields_widget->setObjectName(QStringLiteral("fields_widget"));
  form_->fields_widget->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
  form_->verticalLayout_2 = new QVBoxLayout(form_->fields_widget);
  form_->verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
  // Keeps the widget at the size its layout asks for, so it grows with each label that AddField
  // adds.
  form_->verticalLayout_2->setSizeConstraint(QLayout::SetFixedSize);
  form_->verticalLayout->addWidget(form_->fields_widget, 0, Qt::AlignHCenter);
  form_->buttons_widget = new QWidget(form_->content_widget);
  form_->buttons_widget->setObjectName(QStringLiteral("buttons_widget"));
  form_->buttons_widget->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Preferred);
  form_->buttons_layout = new QHBoxLayout(form_->buttons_widget);
  form_->buttons_layout->setObjectName(QStringLiteral("buttons_layout"));
  form_->buttons_layout->setSpacing(0);
  form_->buttons_layout->setContentsMargins(20, 0, 20, 0);
  form_->verticalLayout->addWidget(form_->buttons_widget);
  form_->dialog_layout->addWidget(form_->content_widget);
}

// Scales the widths while the margins stay in pixels. If the scale doubles them, the body is 662
// wide and has 622 between its margins, and the message takes 582 of that, centred.
void KavriDialog::AdjustSize() {
  const int width = KavriDpi::ScaleSize(BASE_SIZE).width();
  setFixedWidth(width);
  // The dialog's layout fixes it at the width its parts ask for, over the width above: the
  // body holds it there, while its margins stay in pixels and the extra lines ask for
  // their own width.
  form_->content_widget->setFixedWidth(width);
  // The body's margins take 40 pixels of the base width.
  form_->message_label->setFixedWidth(KavriDpi::ScaleSize(QSize(291, 0)).width());
}

void KavriDialog::SetupHeader() {
  form_->header_label->setText(KavriTranslate(request_->title_));
  const QString icon = IconFor(request_->type_);
  if (!icon.isEmpty()) form_->header_icon_label->setPixmap(QPixmap(icon));
}

void KavriDialog::SetupFields() {
  const std::vector<InputField*> fields = request_->fields();
  // Without fields the area is hidden, so that it takes no space between message and buttons.
  if (fields.empty()) {
    form_->fields_widget->hide();
    return;
  }
  for (InputField* field : fields) AddField(field);
}

// Shows visible label fields only. Null, hidden fields and other kinds of field are skipped
// without notice.
void KavriDialog::AddField(InputField* field) {
  if (field == nullptr || field->hidden() != 0 ||
      dynamic_cast<InputFieldLabel*>(field) == nullptr) {
    return;
  }
  auto* label = new QLabel(KavriTranslate(field->text()), this);
  label->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
  label->setAlignment(Qt::AlignJustify);
  label->setOpenExternalLinks(true);
  label->setWordWrap(true);
  label->setToolTip(KavriTranslate(field->tooltip()));
  form_->verticalLayout_2->setSpacing(2);
  form_->verticalLayout_2->addWidget(label);

  // Estimates the rows from the label's present height and the height of its text. With 30 and 16,
  // 30 / 16 = 1.875 is rounded up to 2 rows, and the height below is 2 * 16 + 50 = 82 before
  // scaling. An empty text gives 1 * 0 + 50 = 50.
  const int bounding_height = label->fontMetrics().boundingRect(label->text()).height();
  // An empty text has no height: it still takes one row rather than dividing by zero.
  const int rows =
      bounding_height > 0
          ? static_cast<int>(std::ceil(static_cast<double>(label->height()) / bounding_height))
          : 1;
  const int design_height = rows * bounding_height + 50;
  const QSize scaled = KavriDpi::ScaleSize(QSize(275, design_height));
  label->setMaximumHeight(scaled.height());
  label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
  label->setFixedWidth(scaled.width());
}

// The ids are shared with OnAnswer, which turns them into answers, so they must stay as they are.
// Buttons appear from left to right in the order listed. An unknown button set adds none and
// leaves the header's close button.
void KavriDialog::SetupButtons() {
  struct Choice {
    std::string key;
    int id;
  };
  std::vector<Choice> choices;
  switch (request_->buttons_) {
    case mordu_service::BUTTONS_OK:
      choices = {{TranslationKeys::OK, 0}};
      break;
    case mordu_service::BUTTONS_OK_CANCEL:
      choices = {{TranslationKeys::OK, 0}, {TranslationKeys::CANCEL, 1}};
      break;
    case mordu_service::BUTTONS_YES_NO:
      choices = {{TranslationKeys::YES, 2}, {TranslationKeys::NO, 3}};
      break;
    default:
      break;
  }
  for (const Choice& choice : choices) {
    QPushButton* button = KavriLook::DialogButton(choice.key, form_->buttons_widget);
    button_group_.addButton(button, choice.id);
    form_->buttons_layout->addWidget(button);
  }
}

// Null if the request's button set has no button with this id.
QAbstractButton* KavriDialog::answer_button(int id) const { return button_group_.button(id); }

// If the test hook has answered, no event loop is started. The choice is read from the request and
// not from the return value, because the slots end the dialog with close() and not with accept().
int KavriDialog::exec() { return frame_.AnsweredByTestHook() ? result() : QDialog::exec(); }

// Resets the answer, so closing from the header counts as no choice.
void KavriDialog::OnClose() {
  request_->answer_ = mordu_service::ANSWER_NONE;
  close();
}

// Answers are the button ids plus one: OK 0 becomes 1, and No 3 becomes 4. Any other id counts as
// no answer.
void KavriDialog::OnAnswer(int id) {
  request_->answer_ = id >= 0 && id <= 3 ? id + 1 : mordu_service::ANSWER_NONE;
  close();
}

QRegion KavriDialog::MaskRegion(const QString& image_path, int width, int height, bool scaled) {
  return DialogFrame::MaskRegion(image_path, width, height, scaled);
}

// The stretched mask depends on the window's size, so the shape is renewed at every resize.
void KavriDialog::resizeEvent(QResizeEvent*) { frame_.Reshape(); }

void KavriDialog::mousePressEvent(QMouseEvent* event) { frame_.MousePress(event); }

void KavriDialog::mouseMoveEvent(QMouseEvent* event) { frame_.MouseMove(event); }

void KavriDialog::mouseReleaseEvent(QMouseEvent*) { frame_.MouseRelease(); }

// Qt asks this for the dialog's size and resolution. Its own value is passed in, and KavriDpi
// decides what Qt gets back. The explicit QWidget:: call avoids endless recursion.
int KavriDialog::metric(PaintDeviceMetric m) const {
  return KavriDpi::Metric(m, QWidget::metric(m));
}
