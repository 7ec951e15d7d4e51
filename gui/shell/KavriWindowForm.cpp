/*
 * Builds the main window's widget tree in code and composes the style sheets that give it its
 * look. setupUi makes the widgets from the outer grid inwards and leaves their pointers in
 * members, which KavriWindow then uses to install filters, connect buttons and add screens. It
 * ends by calling retranslateUi, which sets texts and tool tips and so needs the widgets to exist.
 * The sheets are put together by small string helpers, where the order of rules matters: of two
 * equally specific rules that match, the later one wins. Several sizes here are tied to the
 * outline in KavriWindow::MaskRegion and have to change with it.
 */
#include "KavriWindowForm.h"

#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMainWindow>
#include <QPixmap>
#include <QPushButton>
#include <QSpacerItem>
#include <QStringList>
#include <QVBoxLayout>
#include <QWidget>

#include "KavriLook.h"

namespace {

// The folders end in a slash, so a file name can be appended as it is. They are filled during
// static initialization, so the sheet functions must not be called from another file's static
// initializer, where these may still be unset.
const QString kImages = QStringLiteral(":/kavri/Resources/Images/");
const QString kGeneral = QStringLiteral(":/kavri/Resources/Images/General/");
const QString kButtons = QStringLiteral(":/kavri/Resources/Images/Buttons/");

// A top-to-bottom gradient with a near-hard edge: `a` fills the upper 46 percent, the colour jumps
// to `b` within the next 1 percent, then fades to `c` at 67 percent and stays there. The three
// values go into one arg call, which fills the places in a single pass.
QString Gradient(const char* a, const char* b, const char* c) {
  return QStringLiteral(
             "qlineargradient(spread:pad, x1:0, y1:0, x2:0, y2:1, stop:0.46 %1, stop:0.47 %2, "
             "stop:0.67 %3)")
      .arg(QLatin1String(a), QLatin1String(b), QLatin1String(c));
}

// Url(kButtons, "btnMinNormal.png") gives url(:/kavri/Resources/Images/Buttons/btnMinNormal.png).
// The path is not quoted, so a file name must not hold a parenthesis.
QString Url(const QString& folder, const char* file) {
  return QStringLiteral("url(") + folder + QLatin1String(file) + QStringLiteral(")");
}

// One button look: its base rule and its six states.
struct ButtonLook {
  // Compared with the accessibleName of widgets, not with their object name.
  QLatin1String name;
  QString base;
  // `enabled` and `hover` hold a background value alone, while `pressed` and `disabled` hold whole
  // declarations ending in a semicolon, because they change the border or the text as well.
  QString enabled;
  QString hover;
  // Gives the button with the keyboard focus the hover background too.
  bool focus_as_hover;
  QString pressed;
  QString disabled;
};

// Writes the rules from weakest to strongest. The states have the same specificity and can hold at
// once: a button held down under the pointer is enabled, hovered and pressed, and shows the
// pressed look because that rule comes after the other two. Moving :enabled to the end would hide
// hover and pressed backgrounds.
QString ButtonRules(const ButtonLook& look) {
  // The selector names no class, so it fits any widget with that accessible name. Qt does not
  // re-evaluate property selectors by itself: a name changed after the sheet was applied needs the
  // style to be applied again.
  const QString selector = QStringLiteral("[accessibleName=\"%1\"]").arg(look.name);
  QString rules;
  rules += selector + QStringLiteral("{") + look.base + QStringLiteral("}\n");
  rules +=
      selector + QStringLiteral(":enabled{background: ") + look.enabled + QStringLiteral(";}\n");
  rules += selector + QStringLiteral(":hover{background: ") + look.hover + QStringLiteral(";}\n");
  if (look.focus_as_hover) {
    rules += selector + QStringLiteral(":focus{background: ") + look.hover + QStringLiteral(";}\n");
  }
  rules += selector + QStringLiteral(":pressed{") + look.pressed + QStringLiteral("}\n");
  rules += selector + QStringLiteral(":disabled{") + look.disabled + QStringLiteral("}\n");
  return rules;
}

// Makes a sheet for a button drawn from four pictures. The file names are all plain strings in the
// order normal, disabled, hover, pressed, so swapped arguments compile and merely show the wrong
// picture. Hover and pressed come after enabled in the sheet so that they win over it.
QString ButtonSheet(const QString& selector, const char* normal, const char* disabled,
                    const char* hover, const char* pressed, const QString& base) {
  return selector + QStringLiteral("{") + base + QStringLiteral("}\n") + selector +
         QStringLiteral(":enabled{background-image: ") + Url(kButtons, normal) +
         QStringLiteral(";}\n") + selector + QStringLiteral(":disabled{background-image: ") +
         Url(kButtons, disabled) + QStringLiteral(";}\n") + selector +
         QStringLiteral(":hover{background-image: ") + Url(kButtons, hover) +
         QStringLiteral(";}\n") + selector + QStringLiteral(":pressed{background-image: ") +
         Url(kButtons, pressed) + QStringLiteral(";}\n");
}

// Two pictures are enough here: with no hover or pressed rule, the normal picture stays in those
// states. The leading dot limits the rule to QPushButton itself, without its subclasses.
QString GlobalButtonSheet(const char* normal, const char* disabled) {
  return QStringLiteral(
             ".QPushButton{border: none; padding: 0px; background: transparent; "
             "background-image: ") +
         Url(kButtons, normal) + QStringLiteral(";}\n.QPushButton:disabled{background-image: ") +
         Url(kButtons, disabled) + QStringLiteral(";}\n");
}

// A grip has no contents that could give it a size, so the minimum sets its thickness, and 0
// leaves that direction to the layout. It does nothing by itself; KavriWindow installs the event
// filter that makes it resize the window.
QWidget* Grip(QWidget* parent, const char* name, QSizePolicy::Policy h, QSizePolicy::Policy v,
              int min_width, int min_height) {
  QWidget* grip = new QWidget(parent);
  grip->setObjectName(QLatin1String(name));
  grip->setSizePolicy(h, v);
  grip->setMinimumSize(min_width, min_height);
  grip->setStyleSheet(QString());
  return grip;
}

// The frame draws no border of its own. It serves as a container, and any background comes from a
// style sheet that finds it by object name or class.
QFrame* Frame(QWidget* parent, const char* name) {
  QFrame* frame = new QFrame(parent);
  frame->setObjectName(QLatin1String(name));
  frame->setFrameShape(QFrame::NoFrame);
  frame->setFrameShadow(QFrame::Plain);
  frame->setLineWidth(0);
  return frame;
}

// Minimum and maximum are equal, which pins the button to `width` by 20 pixels. Without a focus
// policy a click leaves the keyboard focus where it was, and Tab passes the button by.
QPushButton* WindowButton(QWidget* parent, const char* name, int width, const QSize& icon) {
  QPushButton* button = new QPushButton(parent);
  button->setObjectName(QLatin1String(name));
  button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  button->setMinimumSize(width, 20);
  button->setMaximumSize(width, 20);
  button->setFocusPolicy(Qt::NoFocus);
  button->setAccessibleName(QLatin1String(name));
  button->setIconSize(icon);
  return button;
}

// The size is pinned through equal minimum and maximum, so a caller that changes the size policy
// later does not change the size.
QPushButton* GlobalButton(QWidget* parent, const char* name, const QSize& size, int icon) {
  QPushButton* button = new QPushButton(parent);
  button->setObjectName(QLatin1String(name));
  button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  button->setMinimumSize(size);
  button->setMaximumSize(size);
  button->setCursor(QCursor(Qt::PointingHandCursor));
  button->setIconSize(QSize(icon, icon));
  return button;
}

}  // namespace

// This sheet is set on the window and so reaches its descendants. A widget takes one of the button
// looks by getting the matching KavriLook name as its accessible name; the remaining rules go by
// class.
QString KavriWindowForm::WindowStyleSheet() {
  const QString white_enabled = Gradient("#ffffff", "#c0c2c4", "#e7e8e9");
  const QString white_hover = Gradient("#e6e6e6", "#babcbe", "#d1d3d4");
  // Pressing keeps the enabled gradient and darkens the border alone, from #b2b2b2 to #737373.
  const QString white_pressed =
      QStringLiteral("border-color: #737373; background: ") + white_enabled + QStringLiteral(";");
  const QString white_disabled =
      QStringLiteral("border-color: #cccccc; color: #949494; font-size: 8pt; background: ") +
      Gradient("#e6e6e6", "#cfd0d2", "#dcddde") + QStringLiteral(";");
  const QString black_enabled = Gradient("#363636", "#2a2a2a", "#343434");

  // The entries follow the field order of ButtonLook. The three white looks share their state
  // values and differ in the base rule; the black one is the entry without the focus look. With 28
  // pixels of content and a 1-pixel border above and below, the white and black buttons come out
  // 30 pixels high, and at least 90 + 6 + 2 = 98 wide.
  const ButtonLook looks[] = {
      {KavriLook::WHITE_BUTTON,
       QStringLiteral("border: 1px solid #b2b2b2; border-radius: 3px; padding: 0px 3px 0px 3px; "
                      "min-height: 28px; max-height: 28px; min-width: 90px; font-size: 9pt; "
                      "color: #191919;"),
       white_enabled, white_hover, true, white_pressed, white_disabled},
      {KavriLook::BLACK_BUTTON,
       QStringLiteral("border: 1px solid #404040; border-radius: 3px; padding: 0px 3px 0px 3px; "
                      "height: 28px; min-height: 28px; max-height: 28px; min-width: 90px; "
                      "font-size: 9pt; color: #ffffff;"),
       black_enabled, Gradient("#505050", "#404040", "#505050"), false,
       QStringLiteral("border-color: #262626; background: ") + black_enabled + QStringLiteral(";"),
       QStringLiteral("border-color: #3a3a3a; color: #949494; font-size: 8pt; background: ") +
           Gradient("#4a4a4a", "#3d3d3d", "#484848") + QStringLiteral(";")},
      {KavriLook::WHITE_ARROW_BUTTON,
       QStringLiteral("border: 1px solid #b2b2b2; border-radius: 3px; padding: 0px; height: 28px; "
                      "min-width: 28px; font-size: 8pt; color: #191919;"),
       white_enabled, white_hover, true, white_pressed, white_disabled},
      {KavriLook::SMALL_WHITE_ARROW_BUTTON,
       QStringLiteral("border: 1px solid #b2b2b2; border-radius: 3px; padding: 0px; "
                      "font-size: 8pt; color: #191919;"),
       white_enabled, white_hover, true, white_pressed, white_disabled},
  };
  QString sheet;
  for (const ButtonLook& look : looks) sheet += ButtonRules(look);

  sheet += QStringLiteral("QRadioButton, QCheckBox{padding: 0px;}\n");
  // Rules with two states beat those with one, so unchecked:hover wins over unchecked. Between
  // hover and pressed, equally specific, the later pressed rule wins, and a press brings back the
  // picture without the hover effect.
  sheet += QStringLiteral("QRadioButton::indicator:unchecked{image: ") +
           Url(kGeneral, "imgRadio_normal.png") + QStringLiteral(";}\n");
  sheet += QStringLiteral("QRadioButton::indicator:unchecked:hover{image: ") +
           Url(kGeneral, "imgRadio_mouseOver.png") + QStringLiteral(";}\n");
  sheet += QStringLiteral("QRadioButton::indicator:unchecked:pressed{image: ") +
           Url(kGeneral, "imgRadio_normal.png") + QStringLiteral(";}\n");
  sheet += QStringLiteral("QRadioButton::indicator:checked{image: ") +
           Url(kGeneral, "imgRadio_selected.png") + QStringLiteral(";}\n");
  sheet += QStringLiteral("QRadioButton::indicator:checked:hover{image: ") +
           Url(kGeneral, "imgRadio_Selected_Hover.png") + QStringLiteral(";}\n");
  sheet += QStringLiteral("QRadioButton::indicator:checked:pressed{image: ") +
           Url(kGeneral, "imgRadio_selected.png") + QStringLiteral(";}\n");
  // The plain hover rule comes first, so that the two more specific ones win over it.
  sheet += QStringLiteral("QCheckBox::indicator:hover{image: ") +
           Url(kGeneral, "imgCheckbox_PartiallyChecked_Hover.png") + QStringLiteral(";}\n");
  sheet += QStringLiteral("QCheckBox::indicator:unchecked{image: ") +
           Url(kGeneral, "imgCheckbox_Unchecked_Normal.png") + QStringLiteral(";}\n");
  sheet += QStringLiteral("QCheckBox::indicator:unchecked:hover{image: ") +
           Url(kGeneral, "imgCheckbox_Unchecked_Hover.png") + QStringLiteral(";}\n");
  sheet += QStringLiteral("QCheckBox::indicator:unchecked:pressed{image: ") +
           Url(kGeneral, "imgCheckbox_Unchecked_Normal.png") + QStringLiteral(";}\n");
  sheet += QStringLiteral("QCheckBox::indicator:checked{image: ") +
           Url(kGeneral, "imgCheckbox_Checked_Normal.png") + QStringLiteral(";}\n");
  sheet += QStringLiteral("QCheckBox::indicator:checked:hover{image: ") +
           Url(kGeneral, "imgCheckbox_Checked_Hover.png") + QStringLiteral(";}\n");
  sheet += QStringLiteral("QCheckBox::indicator:checked:pressed{image: ") +
           Url(kGeneral, "imgCheckbox_Checked_Normal.png") + QStringLiteral(";}\n");
  sheet += QStringLiteral("QCheckBox::indicator:indeterminate{image: ") +
           Url(kGeneral, "imgCheckbox_PartiallyChecked_Normal.png") + QStringLiteral(";}\n");
  sheet += QStringLiteral("QCheckBox::indicator:indeterminate:pressed{image: ") +
           Url(kGeneral, "imgCheckbox_PartiallyChecked_Normal.png") + QStringLiteral(";}\n");

  // qproperty- sets a real Qt property, here to turn off the scroll bar's context menu. Both
  // gradients run across the bar's thickness, hence along x for the vertical bar and along y for
  // the horizontal one. The handle stays at least 35 pixels long however much there is to scroll,
  // and the arrow buttons and page areas are drawn as nothing. The plain branch rule clears the
  // tree's pictures; the has-children rules that follow are more specific and put the arrows back.
  sheet += QStringLiteral(
      "QScrollBar{qproperty-contextMenuPolicy: NoContextMenu; border: 1px solid #b2b2b2; "
      "border-radius: 5px;}\n"
      "QScrollBar:vertical{width: 13px; margin-left: 3px; background: qlineargradient(spread:pad, "
      "x1:0, y1:0, x2:1, y2:0, stop:0 #2a2a2a, stop:0.5 #333333, stop:1 #2a2a2a);}\n"
      "QScrollBar:horizontal{height: 13px; margin-top: 3px; background: "
      "qlineargradient(spread:pad, x1:0, y1:0, x2:0, y2:1, stop:0 #2a2a2a, stop:0.5 #333333, "
      "stop:1 #2a2a2a);}\n"
      "QScrollBar::handle{border-radius: 4px; background: #e7e8e9;}\n"
      "QScrollBar::handle:vertical{min-height: 35px;}\n"
      "QScrollBar::handle:horizontal{min-width: 35px;}\n"
      "QScrollBar::add-page, QScrollBar::sub-page, QScrollBar::add-line, QScrollBar::sub-line"
      "{background: none; height: 0px; width: 0px;}\n"
      "QAbstractScrollArea::corner{background: transparent;}\n"
      "QTreeView{show-decoration-selected: 1; outline: 1px solid transparent;}\n"
      "QTreeView::item{border: none;}\n"
      "QTreeView::branch{border-image: none; image: none;}\n");
  // The arrow's picture is placed by image-position, not background-position: without it
  // Qt centres the picture in the rest of the row, below the row's check box. Level with
  // the check boxes of both trees, it needs only a 2-pixel top margin.
  sheet += QStringLiteral("QTreeView::branch:has-children:closed{image: ") +
           Url(kGeneral, "imgArrowRight.png") +
           QStringLiteral(
               "; background-position: top center; background-repeat: no-repeat; "
               "image-position: top center; margin-top: 2px;}\n");
  // Uses the same placement as the closed branch, so that the arrow stays put when a row is
  // opened.
  sheet += QStringLiteral("QTreeView::branch:has-children:open{image: ") +
           Url(kGeneral, "imgArrowDown.png") +
           QStringLiteral(
               "; background-position: top center; background-repeat: no-repeat; "
               "image-position: top center; margin-top: 2px;}\n");
  // A line edit is 28 + 2 = 30 pixels high with its border, level with the white and black
  // buttons. CustomTemplateButton is matched by the class name Qt knows at run time, so renaming
  // that class means renaming it here. Its disabled and pressed rules follow the hover rule so
  // that they win over it.
  sheet += QStringLiteral(
      "QLineEdit{background: #ffffff; padding-left: 5px; border: 1px solid #898989; "
      "border-radius: 0px; min-height: 28px; max-height: 28px;}\n"
      "CustomTemplateButton{background: qlineargradient(spread:pad, x1:0, y1:0, x2:0, y2:1, "
      "stop:0 #FFFFFF, stop:1 #e6e6e6); border: 2px solid; border-top-color: #FFFFFF; "
      "border-left-color: #FFFFFF; border-right-color: #e6e6e6; border-bottom-color: #e6e6e6;}\n"
      "CustomTemplateButton:hover{border-color: #d2d2d2;}\n"
      "CustomTemplateButton:disabled{border-color: #d2d2d2; background: #e6e6e6;}\n"
      "CustomTemplateButton:pressed{border-color: #d2d2d2; background: qlineargradient("
      "spread:pad, x1:0, y1:0, x2:0, y2:1, stop:0 #FFFFFF, stop:1 #d2d2d2);}\n");
  return sheet;
}

// KavriWindow disables the size grip while it is maximized. The picture then goes, but both states
// keep 16 by 16 pixels, so the bottom bar does not shift.
QString KavriWindowForm::SizeGripStyleSheet() {
  return QStringLiteral("QSizeGrip:enabled{image: ") + Url(kGeneral, "icnGrip.png") +
         QStringLiteral(
             "; width: 16px; height: 16px;}\n"
             "QSizeGrip:disabled{image: none; background: transparent; width: 16px; "
             "height: 16px;}\n");
}

// The selected row takes the colour of the menu's border. KavriWindow sets this on the help menu
// itself, where it wins over what the window's sheet would give.
QString KavriWindowForm::HelpMenuStyleSheet() {
  return QStringLiteral(
      "QMenu{color: #ffffff; background-color: #000000; border: 1px solid #1e73dc; margin: 0px; "
      "width: 128px;}\n"
      "QMenu::item{width: 128px; height: 25px; padding-left: 10px; border: none;}\n"
      "QMenu::item:selected{background-color: #1e73dc;}\n");
}

// Has to run once on a new window, before anything uses the form's pointers. Widgets get their
// parent on creation or through a layout, so the window deletes them and the form does not. The
// outer grid has the 4-pixel side grips in columns 0 and 5, the top frame in rows 1 to 7, the
// screens in row 8, the serial bar in row 9 and the bottom grips in row 10.
void KavriWindowForm::setupUi(QMainWindow* window) {
  // A name the window already has is kept.
  if (window->objectName().isEmpty()) window->setObjectName(QStringLiteral("KavriWindow"));
  // Qt takes up a change of modality when the window is next shown, so this has to be set before
  // the first show.
  window->setWindowModality(Qt::ApplicationModal);
  window->resize(800, 600);
  QSizePolicy window_policy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
  // The new policy object starts without the height-for-width flag, so the window's own setting is
  // carried over.
  window_policy.setHeightForWidth(window->sizePolicy().hasHeightForWidth());
  window->setSizePolicy(window_policy);
  // A starting value: KavriWindow::CenterOnScreen replaces it with the scaled minimum.
  window->setMinimumSize(800, 600);
  // 16777215 is Qt's largest widget size and means no limit.
  window->setMaximumSize(16777215, 16777215);
  window->setWindowTitle(QStringLiteral("Kavri"));
  QIcon icon;
  icon.addFile(kImages + QStringLiteral("icnXEL_32.png"), QSize(), QIcon::Normal, QIcon::Off);
  window->setWindowIcon(icon);
  window->setStyleSheet(WindowStyleSheet());

  central_widget = new QWidget(window);
  central_widget->setObjectName(QStringLiteral("central_widget"));
  central_widget->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
  central_widget->setMinimumSize(0, 0);
  central_widget->setAccessibleName(QStringLiteral("central_widget"));
  // The 32-pixel top margin stays unpainted, which leaves room for the logo to rise above the
  // visible edge; MaskRegion starts its upper rectangle at the same y = 32. The rounded corner
  // goes with the circle in that mask. The # selector keeps the border and the picture from being
  // repeated on child widgets.
  central_widget->setStyleSheet(
      QStringLiteral("QWidget#central_widget{\nborder: 1px solid #434343;\nmargin-top: 32px;\n"
                     "border-top-left-radius: 25px;\nbackground-color: black;\n"
                     "background-image: url(") +
      kGeneral + QStringLiteral("imgBackground.png);\n}"));
  gridLayout = new QGridLayout(central_widget);
  gridLayout->setObjectName(QStringLiteral("gridLayout"));
  // Without spacing or margins the grips touch both the window's edge and the content.
  gridLayout->setSpacing(0);
  gridLayout->setContentsMargins(0, 0, 0, 0);

  right_grip = Grip(central_widget, "right_grip", QSizePolicy::Fixed, QSizePolicy::Preferred, 4, 0);
  gridLayout->addWidget(right_grip, 4, 5, 6, 1);
  top_left_grip =
      Grip(central_widget, "top_left_grip", QSizePolicy::Fixed, QSizePolicy::Preferred, 4, 0);
  gridLayout->addWidget(top_left_grip, 2, 0, 2, 1);
  bottom_grip =
      Grip(central_widget, "bottom_grip", QSizePolicy::Preferred, QSizePolicy::Fixed, 0, 4);
  gridLayout->addWidget(bottom_grip, 10, 2, 1, 2);
  left_grip = Grip(central_widget, "left_grip", QSizePolicy::Fixed, QSizePolicy::Preferred, 4, 0);
  gridLayout->addWidget(left_grip, 4, 0, 6, 1);
  // Despite its name this piece sits in column 4, to the left of bottom_right_grip in column 5.
  // Together they make a corner 8 + 4 = 12 pixels wide, and KavriWindow gives both the same
  // handler.
  bottom_rightmost_grip =
      Grip(central_widget, "bottom_rightmost_grip", QSizePolicy::Fixed, QSizePolicy::Fixed, 8, 4);
  gridLayout->addWidget(bottom_rightmost_grip, 10, 4, 1, 1);
  bottom_left_grip =
      Grip(central_widget, "bottom_left_grip", QSizePolicy::Fixed, QSizePolicy::Fixed, 8, 4);
  gridLayout->addWidget(bottom_left_grip, 10, 1, 1, 1);
  bottom_right_grip =
      Grip(central_widget, "bottom_right_grip", QSizePolicy::Fixed, QSizePolicy::Fixed, 4, 4);
  gridLayout->addWidget(bottom_right_grip, 10, 5, 1, 1);

  middle_frame = Frame(central_widget, "middle_frame");
  middle_frame->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
  middle_frame->setMinimumSize(0, 0);
  verticalLayout_3 = new QVBoxLayout(middle_frame);
  verticalLayout_3->setObjectName(QStringLiteral("verticalLayout_3"));
  verticalLayout_3->setSpacing(0);
  // Leaves a 10-pixel strip between the screens and the serial bar.
  verticalLayout_3->setContentsMargins(0, 0, 0, 10);
  screens_frame = Frame(middle_frame, "screens_frame");
  screens_frame->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
  screens_frame->setMinimumSize(592, 0);
  // The dot limits the rule to plain QFrame. Without it, labels inside the screens would turn
  // white as well, since QLabel derives from QFrame.
  screens_frame->setStyleSheet(QStringLiteral(".QFrame{background-color: #FFFFFF;}"));
  // KavriWindow::AddScreenWidget puts the screens in here.
  screens_layout = new QVBoxLayout(screens_frame);
  screens_layout->setObjectName(QStringLiteral("screens_layout"));
  screens_layout->setSpacing(0);
  screens_layout->setContentsMargins(0, 0, 0, 0);
  verticalLayout_3->addWidget(screens_frame);
  gridLayout->addWidget(middle_frame, 8, 1, 1, 4);

  bottom_frame = Frame(central_widget, "bottom_frame");
  bottom_frame->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
  // Equal minimum and maximum heights keep the bar at 30 pixels whatever the window's height.
  bottom_frame->setMinimumSize(0, 30);
  bottom_frame->setMaximumSize(16777215, 30);
  bottom_frame->setAccessibleName(QStringLiteral("bottom_frame"));
  bottom_frame_layout = new QVBoxLayout(bottom_frame);
  bottom_frame_layout->setObjectName(QStringLiteral("bottom_frame_layout"));
  bottom_frame_layout->setSpacing(0);
  bottom_frame_layout->setContentsMargins(0, 0, 0, 0);
  gray_bottom_frame = Frame(bottom_frame, "gray_bottom_frame");
  gray_bottom_frame->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  gray_bottom_frame->setMinimumSize(0, 30);
  gray_bottom_frame->setMaximumSize(16777215, 30);
  gray_bottom_frame->setAccessibleName(QStringLiteral("gray_bottom_frame"));
  // Named by id for the same reason: a bare QFrame rule would also paint the labels in the bar.
  gray_bottom_frame->setStyleSheet(
      QStringLiteral("QFrame#gray_bottom_frame {\n\tbackground-color: rgb(50, 50, 50);\n}"));
  horizontalLayout_6 = new QHBoxLayout(gray_bottom_frame);
  horizontalLayout_6->setObjectName(QStringLiteral("horizontalLayout_6"));
  horizontalLayout_6->setSpacing(0);
  horizontalLayout_6->setContentsMargins(10, 0, 0, 0);
  bios_label = new QLabel(gray_bottom_frame);
  bios_label->setObjectName(QStringLiteral("bios_label"));
  bios_label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  bios_label->setMinimumSize(0, 30);
  bios_label->setMaximumSize(16777215, 30);
  // The style sheet set below asks for the same size and weight, and a sheet's font wins over
  // setFont, so a change has to be made in the sheet.
  QFont bios_font;
  bios_font.setPointSize(10);
  bios_font.setBold(true);
  bios_font.setWeight(75);
  bios_font.setItalic(false);
  bios_label->setFont(bios_font);
  bios_label->setStyleSheet(
      QStringLiteral("color: rgb(255, 255, 255);\nfont-size: 10pt;\nfont-weight: bold;"));
  bios_label->setMargin(0);
  horizontalLayout_6->addWidget(bios_label);
  // Stays empty until KavriWindow::SetBiosSerial fills it.
  bios_value_label = new QLabel(gray_bottom_frame);
  bios_value_label->setObjectName(QStringLiteral("bios_value_label"));
  bios_value_label->setStyleSheet(
      QStringLiteral("color: rgb(255, 255, 255);\nfont-size: 10pt;\nfont-weight: regular;"));
  horizontalLayout_6->addWidget(bios_value_label);
  // Takes the spare width, keeping the serial number at the left and the grip at the right. With
  // MinimumExpanding the 700 pixels are also a minimum, so the bar cannot get narrower than that
  // plus its other contents.
  horizontalSpacer = new QSpacerItem(700, 5, QSizePolicy::MinimumExpanding, QSizePolicy::Minimum);
  horizontalLayout_6->addItem(horizontalSpacer);
  dev_widget = new QWidget(gray_bottom_frame);
  dev_widget->setObjectName(QStringLiteral("dev_widget"));
  horizontalLayout_2 = new QHBoxLayout(dev_widget);
  horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
  horizontalLayout_6->addWidget(dev_widget);
  grip_frame = Frame(gray_bottom_frame, "grip_frame");
  grip_frame->setFrameShadow(QFrame::Raised);
  grip_frame->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  // The 14-pixel top margin of the layout below leaves 30 - 14 = 16 pixels, just the height of the
  // size grip that KavriWindow adds here.
  grip_frame->setMinimumSize(16, 30);
  grip_frame->setMaximumSize(16777215, 30);
  grip_frame_layout = new QHBoxLayout(grip_frame);
  grip_frame_layout->setObjectName(QStringLiteral("grip_frame_layout"));
  grip_frame_layout->setSpacing(0);
  grip_frame_layout->setContentsMargins(0, 14, 0, 0);
  horizontalLayout_6->addWidget(grip_frame);
  bottom_frame_layout->addWidget(gray_bottom_frame);
  gridLayout->addWidget(bottom_frame, 9, 1, 1, 4);

  top_right_grip =
      Grip(central_widget, "top_right_grip", QSizePolicy::Fixed, QSizePolicy::Preferred, 4, 0);
  gridLayout->addWidget(top_right_grip, 2, 5, 2, 1);
  bottom_leftmost_grip =
      Grip(central_widget, "bottom_leftmost_grip", QSizePolicy::Fixed, QSizePolicy::Fixed, 4, 4);
  gridLayout->addWidget(bottom_leftmost_grip, 10, 0, 1, 1);

  // KavriWindow puts the move filter on this frame, so the window is dragged by it. Its 109 pixels
  // are the height of the logo column, and on the left they are 33 of spacer, 4 of grip and at
  // least 72 of title.
  top_frame = Frame(central_widget, "top_frame");
  top_frame->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
  top_frame->setMinimumSize(0, 109);
  gridLayout_2 = new QGridLayout(top_frame);
  gridLayout_2->setObjectName(QStringLiteral("gridLayout_2"));
  gridLayout_2->setSpacing(0);
  gridLayout_2->setContentsMargins(0, 0, 0, 0);

  // This column is 130 pixels wide. MaskRegion counts on that width to find the logo beside it.
  buttons_frame = Frame(top_frame, "buttons_frame");
  buttons_frame->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
  buttons_frame->setMinimumSize(130, 0);
  buttons_frame->setMaximumSize(130, 160000);
  verticalLayout_2 = new QVBoxLayout(buttons_frame);
  verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
  verticalLayout_2->setSpacing(0);
  verticalLayout_2->setContentsMargins(0, 0, 0, 0);
  verticalLayout_2->setSizeConstraint(QLayout::SetDefaultConstraint);
  // 33 pixels, the 32-pixel top margin plus the 1-pixel border of the central widget's sheet, put
  // the grip just inside the visible top edge. The spacer on the title side has the same height,
  // so both halves of the top grip are level.
  verticalSpacer = new QSpacerItem(20, 33, QSizePolicy::Minimum, QSizePolicy::Fixed);
  verticalLayout_2->addItem(verticalSpacer);
  top_grip_right =
      Grip(buttons_frame, "top_grip_right", QSizePolicy::Preferred, QSizePolicy::Fixed, 0, 4);
  verticalLayout_2->addWidget(top_grip_right);
  window_buttons_frame = Frame(buttons_frame, "window_buttons_frame");
  window_buttons_frame->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  window_buttons_frame->setMinimumSize(130, 19);
  window_buttons_frame->setMaximumSize(130, 27);
  horizontalLayout_7 = new QHBoxLayout(window_buttons_frame);
  horizontalLayout_7->setObjectName(QStringLiteral("horizontalLayout_7"));
  horizontalLayout_7->setSpacing(3);
  horizontalLayout_7->setContentsMargins(0, 0, 0, 0);
  // Pushes the window buttons to the right end of the column.
  horizontalSpacer_2 = new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
  horizontalLayout_7->addItem(horizontalSpacer_2);
  const QString window_base = QStringLiteral("border: none;");
  minimize_pushButton =
      WindowButton(window_buttons_frame, "minimize_pushButton", 32, QSize(32, 20));
  minimize_pushButton->setStyleSheet(ButtonSheet(QStringLiteral(".QPushButton"), "btnMinNormal.png",
                                                 "btnMinDisabled.png", "btnMinMouseOver.png",
                                                 "btnMinOnClick.png", window_base));
  horizontalLayout_7->addWidget(minimize_pushButton);
  maximize_pushButton =
      WindowButton(window_buttons_frame, "maximize_pushButton", 32, QSize(32, 20));
  maximize_pushButton->setStyleSheet(ButtonSheet(QStringLiteral(".QPushButton"), "btnMaxNormal.png",
                                                 "btnMaxDisabled.png", "btnMaxMouseOver.png",
                                                 "btnMaxOnClick.png", window_base));
  horizontalLayout_7->addWidget(maximize_pushButton);
  // Restore and maximize take turns, and KavriWindow hides one of them. Two 32-pixel buttons, the
  // 50-pixel close button and two gaps of 3 need 120 of the 130 pixels; a further 32-pixel button
  // would not fit.
  restore_pushButton = WindowButton(window_buttons_frame, "restore_pushButton", 32, QSize(0, 0));
  restore_pushButton->setStyleSheet(ButtonSheet(QStringLiteral(".QPushButton"), "btnResNormal.png",
                                                "btnResDisabled.png", "btnResMouseOver.png",
                                                "btnResOnClick.png", window_base));
  horizontalLayout_7->addWidget(restore_pushButton);
  close_pushButton = WindowButton(window_buttons_frame, "close_pushButton", 50, QSize(16, 16));
  close_pushButton->setDefault(false);
  close_pushButton->setStyleSheet(ButtonSheet(QStringLiteral(".QPushButton"), "btnCloseNormal.png",
                                              "btnCloseDisabled.png", "btnCloseMouseOver.png",
                                              "btnCloseOnClick.png", window_base));
  horizontalLayout_7->addWidget(close_pushButton);
  verticalLayout_2->addWidget(window_buttons_frame);

  extra_buttons_frame = Frame(buttons_frame, "extra_buttons_frame");
  extra_buttons_frame->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  extra_buttons_frame->setMinimumSize(130, 49);
  extra_buttons_frame->setMaximumSize(130, 49);
  extra_buttons_layout = new QHBoxLayout(extra_buttons_frame);
  extra_buttons_layout->setObjectName(QStringLiteral("extra_buttons_layout"));
  extra_buttons_layout->setSpacing(10);
  extra_buttons_layout->setContentsMargins(0, 5, 0, 0);
  horizontalSpacer_3 = new QSpacerItem(0, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
  extra_buttons_layout->addItem(horizontalSpacer_3);
  custom_pushButton = GlobalButton(extra_buttons_frame, "custom_pushButton", QSize(28, 27), 32);
  custom_pushButton->setAccessibleName(QString());
  custom_pushButton->setText(QString());
  custom_pushButton->setStyleSheet(
      GlobalButtonSheet("btnCustomTemplate.png", "btnCustomTemplate_Disabled.png"));
  extra_buttons_layout->addWidget(custom_pushButton);
  log_pushButton = GlobalButton(extra_buttons_frame, "log_pushButton", QSize(32, 32), 32);
  log_pushButton->setAccessibleName(QString());
  log_pushButton->setText(QString());
  log_pushButton->setStyleSheet(
      GlobalButtonSheet("btnLogHistory.png", "btnLogHistoryDisabled.png"));
  extra_buttons_layout->addWidget(log_pushButton);
  sysinfo_pushButton = GlobalButton(extra_buttons_frame, "sysinfo_pushButton", QSize(30, 30), 30);
  // The looser policy leaves the size alone, as minimum and maximum are both 30 by 30.
  sysinfo_pushButton->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  sysinfo_pushButton->setText(QString());
  sysinfo_pushButton->setStyleSheet(
      GlobalButtonSheet("btnSysInformation.png", "btnSysInformationDisabled.png"));
  extra_buttons_layout->addWidget(sysinfo_pushButton);
  help_pushButton = GlobalButton(extra_buttons_frame, "help_pushButton", QSize(25, 25), 25);
  // The button gets a menu from KavriWindow, for which Qt would draw an arrow; the added
  // menu-indicator rules take that arrow away.
  help_pushButton->setStyleSheet(
      ButtonSheet(QStringLiteral("QPushButton"), "btnHelpActive.png", "btnHelpDisabled.png",
                  "btnHelpOver.png", "btnHelpSelected.png",
                  QStringLiteral("border: none; padding: 0px;")) +
      QStringLiteral("QPushButton::menu-indicator{image: none;}\n"
                     "QPushButton::menu-indicator:pressed, QPushButton::menu-indicator:open"
                     "{image: none; position: relative; top: 2px; left: 2px;}\n"));
  extra_buttons_layout->addWidget(help_pushButton);
  verticalLayout_2->addWidget(extra_buttons_frame);
  // Spans rows 0 to 4, so the buttons are stacked by their own layout, independently of the
  // title's rows.
  gridLayout_2->addWidget(buttons_frame, 0, 3, 5, 1);

  logo_frame = Frame(top_frame, "logo_frame");
  logo_frame->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  logo_frame->setMinimumSize(74, 109);
  logo_frame->setMaximumSize(74, 109);
  verticalLayout_4 = new QVBoxLayout(logo_frame);
  verticalLayout_4->setObjectName(QStringLiteral("verticalLayout_4"));
  verticalLayout_4->setSpacing(0);
  // Of the frame's 109 pixels the 35 below leave a 74 by 74 square for the logo.
  verticalLayout_4->setContentsMargins(0, 0, 0, 35);
  kavri_icon = new QLabel(logo_frame);
  kavri_icon->setObjectName(QStringLiteral("kavri_icon"));
  kavri_icon->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  // WindowMaskRegion reads this size for the logo's circle, so another size changes the outline
  // too: 74 gives a circle of 76.
  kavri_icon->setMinimumSize(74, 74);
  kavri_icon->setMaximumSize(74, 74);
  // A border image is stretched to the label, so the file need not be 74 pixels wide.
  kavri_icon->setStyleSheet(QStringLiteral("border-image: url(") + kImages +
                            QStringLiteral("Icons/icnKavri_114.png);"));
  kavri_icon->setPixmap(QPixmap(kImages + QStringLiteral("kavri_icon.png")));
  kavri_icon->setScaledContents(false);
  kavri_icon->setWordWrap(false);
  kavri_icon->setIndent(0);
  verticalLayout_4->addWidget(kavri_icon);
  gridLayout_2->addWidget(logo_frame, 0, 2, 5, 1);

  // The left half of the top edge; it ends at the logo, and top_grip_right goes on beyond it.
  top_grip_left =
      Grip(top_frame, "top_grip_left", QSizePolicy::Preferred, QSizePolicy::Fixed, 0, 4);
  gridLayout_2->addWidget(top_grip_left, 2, 0, 1, 2);

  title_frame = Frame(top_frame, "title_frame");
  title_frame->setFrameShadow(QFrame::Raised);
  // The title takes the height that the spacer and the grip above it leave.
  title_frame->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
  title_frame->setMinimumSize(0, 72);
  horizontalLayout = new QHBoxLayout(title_frame);
  horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
  horizontalLayout->setSpacing(0);
  horizontalLayout->setContentsMargins(13, 0, 0, 0);
  tittle_label = new QLabel(title_frame);
  tittle_label->setObjectName(QStringLiteral("tittle_label"));
  tittle_label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
  tittle_label->setMinimumSize(0, 0);
  tittle_label->setStyleSheet(
      QStringLiteral("color: rgb(255, 255, 255);\nfont-size: 16pt;\nfont-weight: regular;"));
  // The product title is the same in every language.
  tittle_label->setText(QStringLiteral("Harvel Diagnostics"));
  tittle_label->setTextFormat(Qt::AutoText);
  tittle_label->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
  tittle_label->setWordWrap(false);
  tittle_label->setMargin(10);
  tittle_label->setIndent(-1);
  // The label takes no mouse input for its text, so a press on the title travels up to top_frame,
  // where the move filter sees it.
  tittle_label->setTextInteractionFlags(Qt::NoTextInteraction);
  horizontalLayout->addWidget(tittle_label);
  horizontalSpacer_4 = new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
  horizontalLayout->addItem(horizontalSpacer_4);
  gridLayout_2->addWidget(title_frame, 3, 0, 1, 2);
  verticalSpacer_2 = new QSpacerItem(20, 33, QSizePolicy::Minimum, QSizePolicy::Fixed);
  gridLayout_2->addItem(verticalSpacer_2, 1, 0, 1, 1);
  // The span of rows 1 to 7 lets the upper corner grips in rows 2 and 3, and the side grips from
  // row 4 on, run alongside the frame.
  gridLayout->addWidget(top_frame, 1, 1, 7, 4);

  // The window takes ownership of the central widget, and with it of the tree below.
  window->setCentralWidget(central_widget);
  retranslateUi(window);
  // Looks for slots named on_object_signal and goes by object names, so it comes after they have
  // been set. KavriWindow declares no such slot and makes its connections by hand.
  QMetaObject::connectSlotsByName(window);
}

// Can run again after a change of language, but it resets the serial number and the label's colon,
// so KavriWindow::SetBiosSerial has to be called afterwards.
void KavriWindowForm::retranslateUi(QMainWindow*) {
  // translate returns the key itself when no translation is found, so a missing entry shows up as,
  // for example, CLOSE_TOOLTIP.
  auto tr = [](const char* key) { return QCoreApplication::translate("KavriWindow", key); };
  screens_frame->setAccessibleName(QString());
  bios_label->setText(tr("BIOS_SERIAL"));
  bios_value_label->setText(QString());
  minimize_pushButton->setToolTip(tr("MINIMIZE_TOOLTIP"));
  minimize_pushButton->setText(QString());
  maximize_pushButton->setToolTip(tr("MAXIMIZE_TOOLTIP"));
  maximize_pushButton->setText(QString());
  restore_pushButton->setToolTip(tr("RESTORE_TOOLTIP"));
  restore_pushButton->setText(QString());
  close_pushButton->setToolTip(tr("CLOSE_TOOLTIP"));
  close_pushButton->setAccessibleDescription(QString());
  close_pushButton->setText(QString());
  custom_pushButton->setToolTip(tr("CUSTOM_TEMPLATE_TOOLTIP"));
  log_pushButton->setToolTip(tr("LOG_HISTORY_TOOLTIP"));
  sysinfo_pushButton->setToolTip(tr("SYSTEM_INFORMATION_TOOLTIP"));
  help_pushButton->setToolTip(tr("HELP_TOOLTIP"));
  help_pushButton->setText(QString());
  // Clears the pixmap set in setupUi: the label shows only its border image.
  kavri_icon->setText(QString());
  tittle_label->setToolTip(QString());
}
