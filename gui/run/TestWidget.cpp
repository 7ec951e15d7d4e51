/*
 * Shows one test as a row whose child widgets may be made long after the row itself. State changes
 * are recorded in look_ and the plain members, and go to the widgets as well once these exist.
 * EnsureForm builds the widgets a single time and ApplyLook replays the recorded state on them;
 * painting, a UI getter or a size question without a measuring row triggers it. Until then a row
 * with a measuring row gets its size and line spacing from that one, which caches sizes by state.
 * Code that touches a label must first check form_built_ or call EnsureForm.
 */
#include "TestWidget.h"

#include <QApplication>
#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QMovie>
#include <QPixmap>
#include <QProgressBar>
#include <QResizeEvent>
#include <QSpacerItem>
#include <QStringList>
#include <QVBoxLayout>
#include <algorithm>

#include "DiagnosticWidget.h"
#include "core/KavriDpi.h"
#include "core/KavriTranslator.h"
#include "core/StatusIcons.h"
#include "core/TranslationKeys.h"

namespace {

const char* const kBarGradient = "stop:0 rgba(146, 252, 66, 255), stop:1 rgba(42, 198, 29, 255)";

// A partly filled chunk is rounded at its left end and flat where it stops; a completed one is
// rounded at all four corners. Both strings go in through one arg() call, so nothing inside them
// is taken for a placeholder.
QString BarStyle(bool completed) {
  const QString corners = completed ? QStringLiteral("border-radius: 5px;")
                                    : QStringLiteral(
                                          "border-top-left-radius: 5px; "
                                          "border-bottom-left-radius: 5px; border-right: none;");
  return QStringLiteral(
             "QProgressBar { border: none; background-color: rgb(189, 189, 189); } "
             "QProgressBar::chunk { %1 background-color: qlineargradient(spread:pad, x1:0, "
             "y1:0, x2:0, y2:1, %2); }")
      .arg(corners, QLatin1String(kBarGradient));
}

// Borrows the address of shared constants and owns nothing.
struct RowLook {
  const std::string* key;
  const QString* icon;
};

// Text key and icon of the finished states, by KavriTestStatus value.
bool FinishedLookOf(int state, RowLook* look) {
  switch (state) {
    case ROW_SUCCESS:
      *look = {&TranslationKeys::SUCCESS, &StatusIcons::STATUS_ICON_OK};
      return true;
    case ROW_FAILED:
      *look = {&TranslationKeys::FAILED, &StatusIcons::STATUS_ICON_ERROR};
      return true;
    case ROW_NOT_APPLICABLE:
      *look = {&TranslationKeys::NOT_APPLICABLE, &StatusIcons::STATUS_ICON_UNSUPPORTED};
      return true;
    case ROW_ABORTED:
      *look = {&TranslationKeys::ABORTED, &StatusIcons::STATUS_ICON_ABORTED};
      return true;
    case ROW_WARNING:
      *look = {&TranslationKeys::STATE_WARNING, &StatusIcons::STATUS_ICON_WARNING};
      return true;
    case ROW_INVALID:
      *look = {&TranslationKeys::INVALID, &StatusIcons::STATUS_ICON_INVALID};
      return true;
    default:
      // Waiting, running and unknown values end here with `look` untouched, so callers must test
      // the result before following its pointers.
      return false;
  }
}

}  // namespace

// Builds the widgets at once, so a row made this way answers its own size questions.
TestWidget::TestWidget(QString name, int index, QWidget* parent)
    : QWidget(parent),
      movie_(nullptr),
      name_(name),
      max_messages_(3),
      test_status_(ROW_WAITING),
      progress_(0),
      row_height_(23) {
  Init(index);
  EnsureForm();
}

// Puts off the widgets when there is a row to measure with. With a null `measure` it acts like the
// public constructor. measure_ is a QPointer and turns null if the measuring row is deleted, after
// which this row builds its own form when asked for a size.
TestWidget::TestWidget(QString name, int index, QWidget* parent, TestWidget* measure)
    : QWidget(parent),
      movie_(nullptr),
      name_(name),
      max_messages_(3),
      test_status_(ROW_WAITING),
      progress_(0),
      row_height_(23),
      measure_(measure) {
  Init(index);
  if (measure == nullptr) EnsureForm();
}

TestWidget::~TestWidget() = default;

void TestWidget::Init(int index) {
  if (objectName().isEmpty()) setObjectName(QStringLiteral("TestWidget"));
  setWindowTitle(QStringLiteral("TestWidget"));
  resize(790, 46);
  setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
  setMinimumHeight(23);
  // Alternates the row colours by parity: index 0 is white, index 1 grey, index 2 white again.
  setStyleSheet(index % 2 != 0 ? QStringLiteral("background-color: #EEEEEE;")
                               : QStringLiteral("background-color: #FFFFFF;"));
}

// The form, then everything the row was told before it had one.
void TestWidget::EnsureForm() {
  if (form_built_) return;
  // Set before the building starts, so that a nested call, for instance out of sizeHint(), returns
  // at once instead of making a second form.
  form_built_ = true;
  SetupForm();
  name_label_->setText(name_);
  bar_->setTextVisible(false);
  // The label is the movie's parent and deletes it. The movie has to exist before ApplyLook, which
  // may start it.
  movie_ = new QMovie(StatusIcons::SMALL_LOADING_ANIMATION, QByteArray(), loading_label_);
  loading_label_->setMovie(movie_);
  messages_label_->setWordWrap(true);
  // Replaces the unscaled 30 pixels from SetupForm. The cast cuts off fractions: a factor of 1.25
  // gives 37.5 and so 37 pixels.
  progress_label_->setMinimumWidth(static_cast<int>(30 * KavriDpi::ScaleFactor()));
  ApplyLook();
  if (isVisible()) {
    // Made while on screen (about to be painted): shown and laid out now, so that they are
    // painted with the row.
    texts_frame_->show();
    progress_area_->show();
    layout()->activate();
  }
}

// Works on freshly made widgets, which count as shown unless hidden. That is why it hides what
// look_ marks as not shown and never calls show(); it would not bring back a widget hidden
// earlier.
void TestWidget::ApplyLook() {
  status_label_->setText(look_.status_text);
  status_label_->setEnabled(look_.labels_enabled);
  name_label_->setEnabled(look_.labels_enabled);
  progress_label_->setText(QString::number(progress_) + QStringLiteral("%"));
  if (!look_.progress_label_shown) progress_label_->hide();
  // While no picture was set the label keeps its "IMG" text. A path takes precedence over a pixmap
  // and is loaded here.
  if (look_.picture_set) {
    image_label_->setPixmap(look_.picture_path.isEmpty() ? look_.picture
                                                         : QPixmap(look_.picture_path));
  }
  if (!look_.image_shown) image_label_->hide();
  bar_->setValue(look_.bar_value);
  if (look_.bar_completed) bar_->setStyleSheet(BarStyle(true));
  if (!look_.bar_shown) bar_->hide();
  if (!look_.loading_shown) loading_label_->hide();
  if (look_.movie_running) movie_->start();
  messages_label_->setText(MessagesText());
  if (!look_.messages_shown) messages_label_->hide();
  // A negative width means that AdjustSizeToContents has not run, and the label keeps its natural
  // minimum.
  if (look_.status_min_width >= 0) status_label_->setMinimumWidth(look_.status_min_width);
}

QSize TestWidget::sizeHint() const {
  // Off screen, a row's labels count for nothing in its layout; the measuring row answers
  // the size it has on screen, with its widgets or without.
  if (measure_ != nullptr && (!form_built_ || !isVisible())) {
    return measure_->MeasuredSizeHint(*this);
  }
  // Reached without a form only when there is no measuring row, or no longer one. The cast is
  // needed because building the form changes a row that is const here.
  if (!form_built_) const_cast<TestWidget*>(this)->EnsureForm();
  return QWidget::sizeHint();
}

// Like the other UI getters, it may build the whole form, so calling it on many rows gives up the
// saving of late widgets. The row keeps ownership of the returned label.
QLabel* TestWidget::UiTestStatusLabel() const {
  const_cast<TestWidget*>(this)->EnsureForm();
  return status_label_;
}

QLabel* TestWidget::UiTestNameLabel() const {
  const_cast<TestWidget*>(this)->EnsureForm();
  return name_label_;
}

QLabel* TestWidget::UiTestMessagesLabel() const {
  const_cast<TestWidget*>(this)->EnsureForm();
  return messages_label_;
}

QLabel* TestWidget::UiProgressLabel() const {
  const_cast<TestWidget*>(this)->EnsureForm();
  return progress_label_;
}

QLabel* TestWidget::UiImageLabel() const {
  const_cast<TestWidget*>(this)->EnsureForm();
  return image_label_;
}

QProgressBar* TestWidget::UiProgressBar() const {
  const_cast<TestWidget*>(this)->EnsureForm();
  return bar_;
}

// Creates the widgets and layouts and nothing more: texts at the left, progress and result at the
// right, at most 330 pixels wide. The name set here is a filler that EnsureForm replaces, as
// ApplyLook does with the progress text.
void TestWidget::SetupForm() {
  QHBoxLayout* layout = new QHBoxLayout(this);
  layout->setObjectName(QStringLiteral("test_widget_layout"));
  layout->setSpacing(0);
  layout->setContentsMargins(0, 0, 0, 0);

  texts_frame_ = new QFrame(this);
  texts_frame_->setObjectName(QStringLiteral("texts_frame"));
  texts_frame_->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
  texts_frame_->setMinimumHeight(23);
  texts_frame_->setFrameShape(QFrame::NoFrame);
  texts_frame_->setFrameShadow(QFrame::Plain);
  texts_frame_->setLineWidth(0);
  QVBoxLayout* texts_layout = new QVBoxLayout(texts_frame_);
  texts_layout->setObjectName(QStringLiteral("texts_layout"));
  texts_layout->setSpacing(0);
  texts_layout->setContentsMargins(0, 4, 0, 4);

  // Copies the row's font and changes its size, so family and weight follow the row.
  QFont small_font = font();
  small_font.setPointSize(8);
  name_label_ = new QLabel(texts_frame_);
  name_label_->setObjectName(QStringLiteral("test_name_label"));
  name_label_->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Minimum);
  name_label_->setMinimumHeight(20);
  name_label_->setMaximumHeight(50);
  name_label_->setFont(small_font);
  name_label_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  name_label_->setWordWrap(true);
  name_label_->setIndent(10);
  name_label_->setText(QStringLiteral("TEST_NAME_LABEL"));
  texts_layout->addWidget(name_label_);

  messages_label_ = new QLabel(texts_frame_);
  messages_label_->setObjectName(QStringLiteral("test_messages_label"));
  messages_label_->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Minimum);
  messages_label_->setFrameShape(QFrame::NoFrame);
  messages_label_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  messages_label_->setWordWrap(true);
  messages_label_->setMargin(0);
  messages_label_->setIndent(20);
  texts_layout->addWidget(messages_label_);
  layout->addWidget(texts_frame_);

  progress_area_ = new QWidget(this);
  progress_area_->setObjectName(QStringLiteral("progress_bar_widgets"));
  progress_area_->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::MinimumExpanding);
  progress_area_->setMinimumHeight(23);
  progress_area_->setMaximumWidth(330);
  QHBoxLayout* progress_layout = new QHBoxLayout(progress_area_);
  progress_layout->setObjectName(QStringLiteral("horizontalLayout"));
  progress_layout->setSpacing(6);
  progress_layout->setContentsMargins(0, 0, 10, 0);
  // Pushes the progress widgets to the right edge, so they line up from row to row whichever of
  // them are hidden.
  progress_layout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));

  loading_label_ = new QLabel(progress_area_);
  loading_label_->setObjectName(QStringLiteral("loading_gif_label"));
  loading_label_->setFixedSize(16, 16);
  progress_layout->addWidget(loading_label_);

  progress_label_ = new QLabel(progress_area_);
  progress_label_->setObjectName(QStringLiteral("progress_label"));
  progress_label_->setFont(small_font);
  // 20 pixels high, or a line of its 8-point text where that is more (at high resolutions);
  // no more, so that a row is as high running as waiting.
  const int progress_height = std::max(20, progress_label_->fontMetrics().height());
  // Equal minimum and maximum fix the height. The width has only a minimum, so longer text such as
  // "100%" can widen the label.
  progress_label_->setMinimumSize(30, progress_height);
  progress_label_->setMaximumHeight(progress_height);
  progress_label_->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
  progress_label_->setText(QStringLiteral("0%"));
  progress_label_->setAlignment(Qt::AlignCenter);
  progress_layout->addWidget(progress_label_);

  bar_ = new QProgressBar(progress_area_);
  bar_->setObjectName(QStringLiteral("test_progressBar"));
  bar_->setFixedSize(90, 7);
  bar_->setFocusPolicy(Qt::StrongFocus);
  bar_->setValue(0);
  bar_->setTextVisible(false);
  bar_->setFormat(QStringLiteral("%p%"));
  bar_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  bar_->setStyleSheet(BarStyle(false));
  progress_layout->addWidget(bar_);

  image_label_ = new QLabel(progress_area_);
  image_label_->setObjectName(QStringLiteral("img_label"));
  image_label_->setFixedHeight(20);
  image_label_->setText(QStringLiteral("IMG"));
  progress_layout->addWidget(image_label_);

  status_label_ = new QLabel(progress_area_);
  status_label_->setObjectName(QStringLiteral("test_status"));
  status_label_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
  status_label_->setMinimumHeight(20);
  status_label_->setFrameShape(QFrame::NoFrame);
  status_label_->setScaledContents(true);
  status_label_->setWordWrap(true);
  progress_layout->addWidget(status_label_);
  layout->addWidget(progress_area_);
}

// Waiting and running have looks of their own; the other known states share the finished look and
// differ in text and icon. The raw value is stored first, so test_status() returns even one that
// has no look.
void TestWidget::set_status(KavriTestStatus status) {
  test_status_ = status;
  if (status == ROW_WAITING) {
    UiWhenTestWaiting();
    SetStatusText(KavriTranslate(TranslationKeys::WAITING));
    return;
  }
  if (status == ROW_RUNNING) {
    UiWhenTestRunning();
    SetStatusText(KavriTranslate(TranslationKeys::RUNNING));
    return;
  }
  RowLook look{};
  if (FinishedLookOf(status, &look)) {
    SetStatusText(KavriTranslate(*look.key));
    FinishedLook(*look.icon, QPixmap());
  } else {
    // An unknown value gets the finished look with an empty picture, and the status text stays as
    // it was.
    FinishedLook(QString(), QPixmap());
  }
}

int TestWidget::test_status() { return test_status_; }

void TestWidget::SetStatusText(const QString& text) {
  look_.status_text = text;
  if (form_built_) status_label_->setText(text);
}

void TestWidget::set_progress(int progress) {
  // Adds the change rather than the value, so it must come before progress_ is overwritten. With a
  // sum of 120, going from 30 to 45 adds 15 and gives 135. The 64-bit subtraction cannot overflow.
  if (progress_box_ != nullptr) progress_box_->progress_sum_ += qint64{progress} - progress_;
  progress_ = progress;
  UpdateProgressBar();
}

void TestWidget::UpdateProgressBar() {
  if (form_built_) {
    progress_label_->setText(QString::number(progress_) + QStringLiteral("%"));
    bar_->setValue(progress_);
    // Reads back what the bar accepted. With 150 the label says "150%", while the bar and look_
    // keep their last value, just as the range test does for a row without widgets.
    look_.bar_value = bar_->value();
  } else if (progress_ >= 0 && progress_ <= 100) {
    look_.bar_value = progress_;  // the bar leaves out a value outside its range
  }
  // Once is enough: the style stays, and each new style sheet styles the bar again.
  if (look_.bar_value == 100 && !look_.bar_completed) SetCompletedProgressBarStyle();
}

void TestWidget::SetCompletedProgressBarStyle() {
  // Recorded even without a bar, so that ApplyLook can give the style to one made later.
  look_.bar_completed = true;
  if (form_built_) bar_->setStyleSheet(BarStyle(true));
}

// Translates a message word by word, using `context` as the module. A result equal to the word
// counts as no translation. The returned line ends in a space, as one follows each word.
QString TestWidget::HandleMessageTranslation(QString message, QString context) {
  const std::string module = context.toStdString();
  QString line;
  // Empty parts stay in the list, so each space of a run adds its own space to the line.
  const QStringList parts = message.split(QLatin1Char(' '), Qt::KeepEmptyParts);
  for (const QString& part : parts) {
    QString taken = part;
    const QString translated = KavriTranslate(module, part.toStdString());
    if (translated != part) {
      taken = translated;
    } else {
      // Second try, without bars and punctuation. For "|DONE|." the lookup is "DONE", and a hit
      // gives the translation followed by ".". Without a hit the word goes into the line
      // unchanged, bars included.
      QString shortened = part;
      shortened.remove(QLatin1Char('|'));
      QChar removed;
      // The first mark in this order that the word contains is removed wherever it occurs, and the
      // search stops. One copy is put back behind the translation.
      for (QChar mark : {QLatin1Char('.'), QLatin1Char(':'), QLatin1Char(','), QLatin1Char('?'),
                         QLatin1Char(';')}) {
        if (shortened.contains(mark)) {
          shortened.remove(mark);
          removed = mark;
          break;
        }
      }
      const QString again = KavriTranslate(module, shortened.toStdString());
      if (again != shortened) {
        taken = again;
        if (!removed.isNull()) taken += removed;
      }
    }
    line += taken + QLatin1Char(' ');
  }
  return line;
}

// Keeps the last max_messages_ lines and grows the row while there is room. From 23 pixels with a
// line spacing of 13, three messages give 36, 49 and 62; a fourth pushes out the oldest and the
// height stays 62. An empty message changes nothing and sends no signal.
void TestWidget::AddTestMessage(QString message, QString context) {
  if (message.isEmpty()) return;
  const QString line = HandleMessageTranslation(message, context);
  if (messages_.size() < max_messages_) {
    row_height_ += MessageLineSpacing();
  } else {
    // Needs max_messages_ to be above zero, since removeFirst() must not run on an empty list.
    messages_.removeFirst();
  }
  messages_.append(line);
  if (form_built_) messages_label_->setText(MessagesText());
  // The minimum makes a surrounding layout respect the new height; the resize applies it where the
  // row's size is set directly.
  setMinimumHeight(row_height_);
  resize(width(), row_height_);
  look_.messages_shown = true;
  if (form_built_) {
    if (!messages_label_->isVisible()) messages_label_->show();
    texts_frame_->adjustSize();
  }
  // Sent last, so that a receiver finds the message stored and total_height() already updated.
  emit TestMessageAdded();
}

QString TestWidget::MessagesText() const {
  QString text;
  // The last message gets a line break too, so the text is never trimmed to its lines.
  for (const QString& kept : messages_) text += kept + QLatin1Char('\n');
  return text;
}

// Lets a row without widgets grow by the right amount without building them, by asking its
// measuring row. The value is kept until a style or font change sets it back to -1.
int TestWidget::MessageLineSpacing() {
  if (!form_built_ && measure_ != nullptr) return measure_->MessageLineSpacing();
  EnsureForm();
  if (message_line_spacing_ < 0) {
    message_line_spacing_ = QFontMetrics(messages_label_->font()).lineSpacing();
  }
  return message_line_spacing_;
}

void TestWidget::ClearMessages() {
  messages_.clear();
  row_height_ = 23;
  // Has to precede the resize below, because a widget cannot be made smaller than its minimum
  // height.
  setMinimumHeight(23);
  look_.messages_shown = false;
  if (form_built_) {
    messages_label_->clear();
    messages_label_->hide();
  }
  // Brings back the waiting look; test_status_, progress_ and the status text are not changed by
  // it.
  UiWhenTestWaiting();
  resize(width(), row_height_);
}

void TestWidget::AdjustSizeToContents() {
  // The same for every row: measured once for the application font.
  static QFont measured_font;
  static int widest = -1;
  const QFont font = QApplication::font();
  // The statics are shared by all rows, so the words are measured on the first call and again when
  // the application font differs from the measured one.
  if (widest < 0 || font != measured_font) {
    const QFontMetrics metrics(font);
    widest = 0;
    for (const char* word : {"WAITING", "FAILED", "SUCCESS", "RUNNING", "NOT_APPLICABLE"}) {
      widest = std::max(widest, metrics.horizontalAdvance(QLatin1String(word)));
    }
    measured_font = font;
  }
  look_.status_min_width = widest;
  if (form_built_) status_label_->setMinimumWidth(widest);
}

void TestWidget::UiWhenTestWaiting() {
  look_.labels_enabled = false;
  look_.progress_label_shown = false;
  look_.image_shown = false;
  look_.bar_shown = false;
  // The assignments above and the calls below have to stay in step. If one side is changed alone,
  // the row looks different depending on when its widgets were made.
  if (!form_built_) return;
  status_label_->setEnabled(false);
  name_label_->setEnabled(false);
  progress_label_->hide();
  image_label_->hide();
  bar_->hide();
}

void TestWidget::UiWhenTestRunning() {
  look_.labels_enabled = true;
  look_.progress_label_shown = true;
  look_.image_shown = false;
  look_.bar_shown = true;
  look_.loading_shown = true;
  look_.movie_running = true;
  if (!form_built_) return;
  status_label_->setEnabled(true);
  name_label_->setEnabled(true);
  progress_label_->show();
  image_label_->hide();
  bar_->show();
  loading_label_->show();
  movie_->start();
}

// A null image is allowed and gives an empty picture. The pixels are converted right away, so the
// pointer is not kept.
void TestWidget::UiWhenFinishedTest(QImage* image) {
  FinishedLook(QString(), image != nullptr ? QPixmap::fromImage(*image) : QPixmap());
}

// Expects either a path or a pixmap; a path wins if both are given. Without widgets the path is
// only noted, which spares loading an icon for a row that is never painted.
void TestWidget::FinishedLook(const QString& picture_path, const QPixmap& picture) {
  look_.progress_label_shown = false;
  look_.picture_set = true;
  look_.picture_path = picture_path;
  look_.picture = picture;
  look_.image_shown = true;
  look_.bar_shown = false;
  look_.labels_enabled = true;
  look_.loading_shown = false;
  look_.movie_running = false;
  if (!form_built_) return;
  progress_label_->hide();
  image_label_->setPixmap(picture_path.isEmpty() ? picture : QPixmap(picture_path));
  image_label_->show();
  bar_->hide();
  status_label_->setEnabled(true);
  name_label_->setEnabled(true);
  loading_label_->hide();
  movie_->stop();
}

void TestWidget::PrepareForMeasuring() {
  EnsureForm();
  // Never shown itself, it still has to lay out like a row on screen: its widgets count
  // in the layout once they are not hidden.
  hide();
  // A widget that is never shown is not polished by itself, and without its style sheet and font
  // applied the sizes would be off.
  ensurePolished();
  // These four count in every row state. The remaining widgets are switched for each measured row
  // in MeasuredSizeHint.
  texts_frame_->setVisible(true);
  progress_area_->setVisible(true);
  name_label_->setVisible(true);
  status_label_->setVisible(true);
}

// Runs on the measuring row and needs its form, so PrepareForMeasuring comes first. It overwrites
// that row's widgets with the state of `row`.
QSize TestWidget::MeasuredSizeHint(const TestWidget& row) {
  const Look& look = row.look_;
  const QString messages = row.MessagesText();
  // Packs the flags into one number, as shifts bind tighter than `|`. A running row without
  // messages or picture gives 2 + 8 + 16 = 26; a finished one gives 4 + 32 = 36.
  const int shown = look.messages_shown | look.progress_label_shown << 1 | look.image_shown << 2 |
                    look.bar_shown << 3 | look.loading_shown << 4 | look.picture_set << 5;
  // Whatever this method passes to the widgets must be part of the key, or rows of different size
  // would share an entry. The separator keeps "A" and "BC" apart from "AB" and "C". cacheKey()
  // stands for the pixmap without comparing pixels.
  const QString key = QStringList{row.name_,
                                  look.status_text,
                                  messages,
                                  QString::number(shown),
                                  QString::number(look.status_min_width),
                                  look.picture_path,
                                  QString::number(look.picture.cacheKey())}
                          .join(QLatin1Char('\x1f'));
  const auto found = measured_sizes_.constFind(key);
  if (found != measured_sizes_.constEnd()) return found.value();
  name_label_->setText(row.name_);
  status_label_->setText(look.status_text);
  if (look.status_min_width >= 0) status_label_->setMinimumWidth(look.status_min_width);
  messages_label_->setText(messages);
  messages_label_->setVisible(look.messages_shown);
  progress_label_->setVisible(look.progress_label_shown);
  image_label_->setVisible(look.image_shown);
  if (look.picture_set) {
    image_label_->setPixmap(look.picture_path.isEmpty() ? look.picture
                                                        : QPixmap(look.picture_path));
  } else {
    // Drops the pixmap that an earlier measured row may have left in the label.
    image_label_->setText(QStringLiteral("IMG"));
  }
  bar_->setVisible(look.bar_shown);
  loading_label_->setVisible(look.loading_shown);
  // Marks the row's outer layout as outdated now; otherwise it could answer with the size of the
  // row measured before.
  texts_frame_->updateGeometry();
  progress_area_->updateGeometry();
  // The qualified call goes straight to the layout's size and bypasses the override above.
  const QSize size = QWidget::sizeHint();
  measured_sizes_.insert(key, size);
  return size;
}

void TestWidget::resizeEvent(QResizeEvent* event) {
  // Takes over heights set from outside, so total_height() matches the real row and the next
  // message grows from there.
  row_height_ = event->size().height();
  QWidget::resizeEvent(event);
}

void TestWidget::paintEvent(QPaintEvent* event) {
  // The first paint is the latest moment for making the widgets; on later paints this returns
  // immediately.
  EnsureForm();
  QWidget::paintEvent(event);
}

void TestWidget::changeEvent(QEvent* event) {
  // Measured sizes belong to the style and font they were measured in.
  if (event->type() == QEvent::StyleChange || event->type() == QEvent::FontChange) {
    measured_sizes_.clear();
    message_line_spacing_ = -1;
  }
  QWidget::changeEvent(event);
}

// Qt's own answer goes through KavriDpi, so sizes that depend on the resolution of this row follow
// its scaling.
int TestWidget::metric(PaintDeviceMetric m) const {
  return KavriDpi::Metric(m, QWidget::metric(m));
}
