/*
 * Shows the selected module's devices as a tree of check boxes and hands the ticked ones to the
 * execution context when the user goes on. FillDevicesList turns each device into a row through
 * AddDeviceEntry and AddDeviceCheckBox, creating group rows from the device's parent path, and
 * every box is added to the box above it, with select_all at the root. The maps from items, boxes
 * and buttons to devices hold bare pointers, so ClearDevicesList has to empty them together with
 * the rows and before each new fill. loaded_ decides whether OnEnter rebuilds the list or keeps it
 * with its ticks. A refresh goes through the shared loading screen and comes back by its result
 * signals.
 */
#include "DevicesScreen.h"

#include <QButtonGroup>
#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTreeView>
#include <QVBoxLayout>

#include "DevicesLoadingScreen.h"
#include "GroupableCheckBox.h"
#include "core/KavriContext.h"
#include "core/KavriTranslator.h"
#include "core/TranslationKeys.h"
#include "logs/pages/HtmlGenerator.h"
#include "shell/DescriptionPopup.h"
#include "shell/KavriController.h"
#include "shell/KavriLook.h"

using mordu_service::SystemComponentView;

namespace {

// Attribute of a device that holds its group path, with the levels separated by backslashes;
// AddDeviceEntry splits it.
const char* const kParentAttribute = "parent";

QString TrScreen(const char* key) { return QCoreApplication::translate("DevicesScreen", key); }

// One device row: its check box and its information button.
struct DeviceSelectionEntry {
  QHBoxLayout* horizontalLayout;
  GroupableCheckBox* device_checkBox;
  QPushButton* info_pushButton;

  // The widgets become children of `entry`, so the struct is only a set of handles and may go out
  // of scope once the row is wired up.
  void Setup(QWidget* entry) {
    if (entry->objectName().isEmpty()) entry->setObjectName(QStringLiteral("DeviceSelectionEntry"));
    entry->resize(94, 19);
    entry->setStyleSheet(QStringLiteral("background-color: white;"));
    horizontalLayout = new QHBoxLayout(entry);
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setSpacing(2);
    horizontalLayout->setContentsMargins(0, 0, 0, 0);
    device_checkBox = new GroupableCheckBox(entry);
    device_checkBox->setObjectName(QStringLiteral("device_checkBox"));
    device_checkBox->setToolTip(QString());
    device_checkBox->setText(QString());
    device_checkBox->setIconSize(QSize(24, 24));
    device_checkBox->setStyleSheet(
        QStringLiteral("GroupableCheckBox { font-size: 8pt; spacing: 5px; font-weight: bold;}"));
    horizontalLayout->addWidget(device_checkBox);
    info_pushButton = new QPushButton(entry);
    info_pushButton->setObjectName(QStringLiteral("info_pushButton"));
    info_pushButton->setCursor(Qt::PointingHandCursor);
    info_pushButton->setText(QString());
    info_pushButton->setToolTip(
        QCoreApplication::translate("DeviceSelectionEntry", "DEVICE_INFORMATION_TOOLTIP"));
    // Scoped to the button: on X11 its tool tip is its child and would take the
    // see-through background too, which an opaque tool-tip window shows as black.
    info_pushButton->setStyleSheet(
        QStringLiteral("QPushButton { margin-left: 2px; background: transparent; "
                       "background-image: url(:/kavri/Resources/Images/Buttons/btnInfo.png); "
                       "background-repeat: no-repeat; width: 16px; height: 16px; border: none; }"));
    horizontalLayout->addWidget(info_pushButton);
    // Takes up the spare width, which keeps the check box and the button together at the left.
    horizontalLayout->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
  }
};

}  // namespace

// Builds two stacked pages whose order matters: FillDevicesList selects them by index, 0 for the
// device tree and 1 for the message shown when there is no device to list.
void DevicesScreenForm::Setup(QWidget* screen) {
  if (screen->objectName().isEmpty()) screen->setObjectName(QStringLiteral("DevicesScreen"));
  screen->resize(326, 279);
  screen->setWindowTitle(QString());
  screen->setStyleSheet(QString());
  horizontalLayout = new QHBoxLayout(screen);
  horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
  horizontalLayout->setSpacing(0);
  horizontalLayout->setContentsMargins(0, 9, 0, 0);
  stacked_widget = new QStackedWidget(screen);
  stacked_widget->setObjectName(QStringLiteral("stacked_widget"));

  devices_page = new QWidget();
  devices_page->setObjectName(QStringLiteral("devices_page"));
  verticalLayout = new QVBoxLayout(devices_page);
  verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
  verticalLayout->setSpacing(0);
  verticalLayout->setContentsMargins(0, 0, 0, 0);
  devices_frame = new QFrame(devices_page);
  devices_frame->setObjectName(QStringLiteral("devices_frame"));
  devices_frame->setFrameShape(QFrame::NoFrame);
  devices_frame->setFrameShadow(QFrame::Plain);
  devices_verticalLayout = new QVBoxLayout(devices_frame);
  devices_verticalLayout->setObjectName(QStringLiteral("devices_verticalLayout"));
  devices_verticalLayout->setSpacing(0);
  devices_verticalLayout->setContentsMargins(0, 0, 0, 0);

  select_all_with_reload = new QWidget(devices_frame);
  select_all_with_reload->setObjectName(QStringLiteral("select_all_with_reload"));
  select_all_with_reload->setFixedHeight(35);
  select_all_with_reload->setStyleSheet(QStringLiteral(
      "#select_all_with_reload { background-color: white; border-bottom: 1px solid gray; }"));
  // Makes a plain QWidget paint the background and the border line that its style sheet asks for.
  select_all_with_reload->setAttribute(Qt::WA_StyledBackground, true);
  horizontalLayout_2 = new QHBoxLayout(select_all_with_reload);
  horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
  horizontalLayout_2->setSpacing(5);
  horizontalLayout_2->setContentsMargins(0, 0, 0, 0);
  select_all_box = new QVBoxLayout();
  select_all_box->setObjectName(QStringLiteral("select_all_box"));
  select_all_box->setSpacing(0);
  select_all = new GroupableCheckBox(select_all_with_reload);
  select_all->setObjectName(QStringLiteral("select_all"));
  select_all->setStyleSheet(
      QStringLiteral(".QCheckBox { spacing: 5px; font-size: 8pt; font-weight: bold;}"));
  select_all->setText(TrScreen("SELECT_ALL"));
  select_all->setToolTip(TrScreen("SELECT_ALL_TOOLTIP"));
  select_all_box->addWidget(select_all);
  select_all_box->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
  horizontalLayout_2->addLayout(select_all_box);
  horizontalLayout_2->addItem(
      new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
  refresh_button_box = new QVBoxLayout();
  refresh_button_box->setObjectName(QStringLiteral("refresh_button_box"));
  refresh_button_box->setSpacing(0);
  refresh_pushButton = new QPushButton(select_all_with_reload);
  refresh_pushButton->setObjectName(QStringLiteral("refresh_pushButton"));
  refresh_pushButton->setCursor(Qt::PointingHandCursor);
  refresh_pushButton->setText(QString());
  refresh_pushButton->setToolTip(TrScreen("REFRESH_DEVICES_TOOLTIP"));
  // The order of the rules counts: a pressed button is normally hovered too, and of two equally
  // specific rules the later one wins, so pressed has to follow hover.
  refresh_pushButton->setStyleSheet(QStringLiteral(
      ".QPushButton { background: transparent; background-repeat: no-repeat; "
      "min-width: 25px; max-width: 25px; min-height: 25px; max-height: 25px; border: none; "
      "background-image: url(:/kavri/Resources/Images/Buttons/btnRefreshActive.png); }\n"
      ".QPushButton:disabled { background-image: "
      "url(:/kavri/Resources/Images/Buttons/btnRefreshDisabled.png); }\n"
      ".QPushButton:hover { background-image: "
      "url(:/kavri/Resources/Images/Buttons/btnRefreshOver.png); }\n"
      ".QPushButton:pressed { background-image: "
      "url(:/kavri/Resources/Images/Buttons/btnRefreshSelected.png); }"));
  refresh_button_box->addWidget(refresh_pushButton);
  refresh_button_box->addItem(
      new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
  horizontalLayout_2->addLayout(refresh_button_box);
  devices_verticalLayout->addWidget(select_all_with_reload);

  device_treeView = new QTreeView(devices_frame);
  device_treeView->setObjectName(QStringLiteral("device_treeView"));
  device_treeView->setStyleSheet(QStringLiteral("background-color: white;"));
  device_treeView->setFrameShape(QFrame::NoFrame);
  device_treeView->setFrameShadow(QFrame::Plain);
  device_treeView->setLineWidth(0);
  device_treeView->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  device_treeView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  device_treeView->setAutoScroll(false);
  device_treeView->setEditTriggers(QAbstractItemView::NoEditTriggers);
  device_treeView->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  // Applies to grouped devices; FillDevicesList sets it to 0 when the first device has no parent
  // path.
  device_treeView->setIndentation(20);
  device_treeView->setRootIsDecorated(true);
  device_treeView->setItemsExpandable(true);
  device_treeView->setAnimated(false);
  device_treeView->setExpandsOnDoubleClick(false);
  device_treeView->header()->setVisible(false);
  device_treeView->header()->setMinimumSectionSize(0);
  device_treeView->header()->setStretchLastSection(true);
  devices_verticalLayout->addWidget(device_treeView);
  verticalLayout->addWidget(devices_frame);
  stacked_widget->addWidget(devices_page);

  cannot_execute_page = new QWidget();
  cannot_execute_page->setObjectName(QStringLiteral("cannot_execute_page"));
  verticalLayout_6 = new QVBoxLayout(cannot_execute_page);
  verticalLayout_6->setObjectName(QStringLiteral("verticalLayout_6"));
  verticalLayout_6->setSpacing(0);
  verticalLayout_6->setContentsMargins(0, 0, 0, 0);
  cannot_execute_frame = new QFrame(cannot_execute_page);
  cannot_execute_frame->setObjectName(QStringLiteral("cannot_execute_frame"));
  cannot_execute_frame->setFixedHeight(114);
  cannot_execute_frame->setStyleSheet(QStringLiteral("background-color: #f2f2f2"));
  cannot_execute_frame->setFrameShape(QFrame::NoFrame);
  cannot_execute_frame->setFrameShadow(QFrame::Raised);
  horizontalLayout_3 = new QHBoxLayout(cannot_execute_frame);
  horizontalLayout_3->setObjectName(QStringLiteral("horizontalLayout_3"));
  horizontalLayout_3->setSpacing(0);
  horizontalLayout_3->setContentsMargins(0, 0, 0, 0);
  message_label = new QLabel(cannot_execute_frame);
  message_label->setObjectName(QStringLiteral("message_label"));
  message_label->setStyleSheet(QStringLiteral(".QLabel { font-size: 9pt;}"));
  message_label->setAlignment(Qt::AlignCenter);
  message_label->setWordWrap(true);
  horizontalLayout_3->addWidget(message_label);
  verticalLayout_6->addWidget(cannot_execute_frame);
  verticalLayout_6->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
  stacked_widget->addWidget(cannot_execute_page);
  stacked_widget->setCurrentIndex(0);
  horizontalLayout->addWidget(stacked_widget);
}

// The button group, pop-up and model are created without a parent, so the destructor deletes them.
// Next starts disabled and is switched on by SelectAllChange once select_all is ticked.
DevicesScreen::DevicesScreen(KavriController* controller)
    : KavriScreen(controller),
      info_buttons_(new QButtonGroup(nullptr)),
      first_row_widget_(nullptr),
      next_button_(KavriLook::ActionButton(TranslationKeys::NEXT, TranslationKeys::NEXT_TOOLTIP,
                                           KavriLook::ACTION_FONT)),
      back_button_(KavriLook::ActionButton(TranslationKeys::BACK, TranslationKeys::BACK_TOOLTIP,
                                           KavriLook::ACTION_FONT)),
      shown_info_button_(nullptr),
      popup_(new DescriptionPopup(nullptr)),
      model_(new QStandardItemModel(nullptr)),
      form_(new DevicesScreenForm()) {
  set_step(KavriTranslate(TranslationKeys::DEVICE_STEP));
  set_selected_option(KavriTranslate(TranslationKeys::DEVICES_SELECTED));
  form_->Setup(this);
  form_->stacked_widget->setCurrentIndex(0);
  form_->device_treeView->setModel(model_);
  QWidget* scroll_top = new QWidget();
  scroll_top->setFixedHeight(5);
  // Puts a 5 pixel gap above the vertical scroll bar; the tree takes ownership of the widget.
  form_->device_treeView->addScrollBarWidget(scroll_top, Qt::AlignTop);

  // Row 0 is a blank spacer, 17 pixels high, that stays for the life of the model. It has no entry
  // in item_boxes_, and ClearDevicesList cuts the model back to exactly this row.
  QStandardItem* first_row = new QStandardItem();
  first_row->setFlags(Qt::NoItemFlags);
  model_->appendRow(first_row);
  first_row_widget_ = new QWidget();
  first_row_widget_->setFixedHeight(17);
  form_->device_treeView->setIndexWidget(first_row->index(), first_row_widget_);

  popup_->SetSize(445, 307);

  connect(info_buttons_, QOverload<QAbstractButton*>::of(&QButtonGroup::buttonClicked), this,
          &DevicesScreen::DisplayDeviceInfo);
  // Queued, so the pop-up has finished emitting CloseClicked before HideDeviceInfo takes it out of
  // the overlay.
  connect(popup_, &DescriptionPopup::CloseClicked, this, &DevicesScreen::HideDeviceInfo,
          Qt::QueuedConnection);
  connect(controller_, &KavriController::OverlayClicked, this, &DevicesScreen::HideDeviceInfo);
  connect(form_->refresh_pushButton, &QPushButton::clicked, this,
          &DevicesScreen::RefreshDevicesList);
  // Slots run in the order they were connected, so the selection is in the context before
  // GoToNextScreen leaves. For the same reason OnBackClicked is connected before
  // GoToPreviousScreen.
  connect(next_button_, &QPushButton::clicked, this, &DevicesScreen::SetSelectedDevices);
  connect(next_button_, &QPushButton::clicked, controller_, &KavriController::GoToNextScreen);
  connect(back_button_, &QPushButton::clicked, this, &DevicesScreen::OnBackClicked);
  connect(back_button_, &QPushButton::clicked, controller_, &KavriController::GoToPreviousScreen);
  connect(form_->select_all, &QCheckBox::stateChanged, this, &DevicesScreen::SelectAllChange);
  next_button_->setEnabled(false);
}

DevicesScreen::~DevicesScreen() {
  // A QButtonGroup does not own its buttons; they belong to their rows in the tree.
  delete info_buttons_;
  // The tree's index widgets go with the form; the model only after the view is gone.
  delete form_;
  delete model_;
  delete popup_;
  delete next_button_;
  delete back_button_;
}

QTreeView* DevicesScreen::tree_view() { return form_->device_treeView; }

QLabel* DevicesScreen::message_label() { return form_->message_label; }

QList<QAbstractButton*> DevicesScreen::info_buttons() const { return info_buttons_->buttons(); }

// Returns the device's group path, or an empty string for a null device or one without the
// attribute. An empty path puts the device at the top level of the tree.
QString DevicesScreen::GetSysComponentParent(SystemComponentView* device) {
  if (device == nullptr) return QString();
  // Held in a local copy, so that the iterator found below stays valid until its value has been
  // read.
  const mordu_service::SystemComponentInformation information = device->information();
  const auto found = information.attributes.find(kParentAttribute);
  if (found == information.attributes.end()) return QString();
  return QString::fromStdString(found->second);
}

void DevicesScreen::OnEnter() {
  controller_->AddAndShowActionWidget(back_button_);
  controller_->AddAndShowActionWidget(next_button_);
  controller_->HideGlobalButtons();
  controller_->ShowActionBar();
  controller_->ShowBreadcrumb();
  controller_->ShowModuleName();
  // Coming back from a later screen finds loaded_ still true and keeps the rows and their ticks.
  // Unload and OnBackClicked reset it. A refresh does not, so there the rows come from
  // OnScanSucceeded and not from here.
  if (!loaded_) {
    ClearDevicesList();
    FillDevicesList();
    loaded_ = true;
  }
}

void DevicesScreen::OnExit() {
  controller_->RemoveAndHideActionWidget(next_button_);
  controller_->RemoveAndHideActionWidget(back_button_);
  controller_->ShowGlobalButtons();
}

void DevicesScreen::OnKeyPress(QKeyEvent* e) {
  if (e != nullptr && e->key() == Qt::Key_Escape) HideDeviceInfo();
}

// No work runs on this screen itself; a refresh scan is the loading screen's to report. Stop can
// therefore answer with Stopped at once.
bool DevicesScreen::isBusy(QString&) { return false; }

void DevicesScreen::Stop() { emit Stopped(this); }

// Drops the rows along with the device pointers they hold, and makes the next OnEnter fill the
// list again.
void DevicesScreen::Unload() {
  ClearDevicesList();
  loaded_ = false;
}

// Returns the screen to the blank first row and empties everything that points at rows or devices.
// FillDevicesList only appends, so this has to run before it or devices would be listed twice.
void DevicesScreen::ClearDevicesList() {
  info_devices_.clear();
  device_boxes_.clear();
  item_boxes_.clear();
  // The group lets go of its boxes before the rows are removed, since removing a row also disposes
  // of the box shown in it.
  form_->select_all->RemoveAll();
  form_->select_all->setChecked(false);
  // One row is left, the blank spacer made in the constructor; device rows, group rows and the
  // closing spacer go.
  model_->setRowCount(1);
  // buttons() returns its own list, so removing buttons inside the loop does not disturb the
  // iteration. The group is empty afterwards whether or not the row widgets have been destroyed
  // yet.
  for (QAbstractButton* button : info_buttons_->buttons()) info_buttons_->removeButton(button);
  // The rows are gone: a new row's button may reuse the old button's address and must not
  // be taken for the one whose report the pop-up holds.
  shown_info_button_ = nullptr;
}

// Called at the end of AddDeviceCheckBox, when the row is in the tree and its box has its text.
// Does nothing here.
void DevicesScreen::PostDeviceInsertion(QStandardItem*, SystemComponentView*) {}

// Returning false leaves the device out of the list and out of the count in FillDevicesList, so
// rejecting every device leads to the message page.
bool DevicesScreen::FilterDevice(SystemComponentView*) { return true; }

// Despite its name it is called first in FillDevicesList, before any row is added.
void DevicesScreen::PostDeviceLoading() {}

void DevicesScreen::SetSelectedDevicesToContext() {
  KavriContext* context = controller_->execution_context();
  // Emptied first, so that going back and pressing Next again replaces the earlier selection and
  // does not add to it.
  context->ClearSelection();
  // device_boxes_ holds device rows only, so a ticked group adds nothing of its own; its devices
  // count by their own boxes. The selection keeps the order in which the rows were added.
  for (const auto& pair : device_boxes_) {
    if (pair.first->isChecked()) context->selected_devices_.append(pair.second);
  }
}

// Appends a row for each device that passes FilterDevice and then shows the tree, or the message
// page when no module is selected or no device was added. Expects the list to have been cleared,
// as OnEnter and RefreshDevicesList do.
void DevicesScreen::FillDevicesList() {
  PostDeviceLoading();
  form_->stacked_widget->setCurrentIndex(0);
  KavriContext* context = controller_->execution_context();
  mordu_service::ModuleInterfaceView* module = context->selected_module_;
  int added = 0;
  if (module != nullptr) {
    const std::vector<SystemComponentView*> devices = *module->system_components();
    if (!devices.empty()) {
      for (SystemComponentView* device : devices) {
        if (!FilterDevice(device)) continue;
        AddDeviceEntry(device);
        ++added;
      }
      // The first device alone decides, even if it was filtered out: without a parent path the
      // list is taken as flat and needs no indentation.
      if (GetSysComponentParent(devices.front()).isEmpty())
        form_->device_treeView->setIndentation(0);
    }
  }
  if (added > 0) {
    // Closes the list with a 1 pixel row that can be neither selected nor ticked. It is not in
    // item_boxes_ either.
    QStandardItem* last_row = new QStandardItem();
    last_row->setFlags(Qt::NoItemFlags);
    model_->appendRow(last_row);
    QWidget* spacer = new QWidget();
    spacer->setFixedHeight(1);
    form_->device_treeView->setIndexWidget(last_row->index(), spacer);
    form_->select_all->show();
    // If this changes the box's state, stateChanged reaches SelectAllChange, which enables Next.
    form_->select_all->setChecked(true);
    form_->refresh_pushButton->setEnabled(true);
    form_->device_treeView->scrollToTop();
    return;
  }
  form_->stacked_widget->setCurrentIndex(1);
  // There is nothing to go on with. OnEnter adds and shows the button again on the next visit.
  next_button_->hide();
}

// Gives the check box that a new box under `parent` has to join. Top-level rows, and items without
// a box of their own, fall back to select_all, so no box is left outside the group tree.
GroupableCheckBox* DevicesScreen::ParentBox(QStandardItem* parent) {
  if (parent == nullptr || parent == model_->invisibleRootItem()) return form_->select_all;
  return item_boxes_.value(parent, form_->select_all);
}

// Walks the parent path from the root, reuses the group rows that exist and creates the rest, then
// adds the device under the last one. With `A\B` first and `A\C` next, the first device creates A
// and B; the second finds A, finds no C under it, and creates only C. An empty path skips the loop
// and adds the device at the top level. Empty parts are dropped, so `\A\\B` means the same as
// `A\B`.
void DevicesScreen::AddDeviceEntry(SystemComponentView* device) {
  const QStringList parts =
      GetSysComponentParent(device).split(QLatin1Char('\\'), Qt::SkipEmptyParts);
  const std::string module_name = controller_->execution_context()->module_name_.toStdString();
  QStandardItem* current = model_->invisibleRootItem();
  bool searching = true;
  for (const QString& part : parts) {
    const QString label = KavriTranslate(module_name, part.toStdString());
    if (searching) {
      QStandardItem* found = nullptr;
      for (int row = 0; row < current->rowCount(); ++row) {
        QStandardItem* child = current->child(row);
        GroupableCheckBox* box = item_boxes_.value(child, nullptr);
        // Device rows are in item_boxes_ too, so hasChildren() is what tells a group from a device
        // with the same text. The spacer rows drop out because they have neither children nor a
        // box. Groups are compared by translated label, so two parts with the same translation
        // share one row.
        if (child != nullptr && child->hasChildren() && box != nullptr && box->text() == label) {
          found = child;
          break;
        }
      }
      if (found != nullptr) {
        current = found;
        continue;
      }
      // From here on every level is new: a group just created has no children that could match the
      // remaining parts.
      searching = false;
    }
    QStandardItem* item = new QStandardItem();
    item->setFlags(Qt::ItemIsEnabled);
    // The item must be in the model before setIndexWidget below, since item->index() is invalid
    // until then.
    current->appendRow(item);
    GroupableCheckBox* box = new GroupableCheckBox(label, nullptr);
    ParentBox(current)->AddChild(box);
    form_->device_treeView->setIndexWidget(item->index(), box);
    form_->device_treeView->expand(item->index());
    // Registered before the next level is handled, because ParentBox looks the box up there to
    // attach the next group or the device.
    item_boxes_[item] = box;
    current = item;
  }
  AddDeviceCheckBox(current, device);
}

// Adds the row for one device under `parent`, or at the top level when it is null, and enters it
// in the tables that the rest of the screen reads: device_boxes_ for the selection, item_boxes_
// for grouping and info_devices_ for the pop-up.
void DevicesScreen::AddDeviceCheckBox(QStandardItem* parent, SystemComponentView* device) {
  if (parent == nullptr) parent = model_->invisibleRootItem();
  QStandardItem* item = new QStandardItem();
  item->setFlags(Qt::ItemIsEnabled);
  parent->appendRow(item);
  QWidget* row = new QWidget();
  DeviceSelectionEntry entry;
  entry.Setup(row);
  row->setContentsMargins(0, 5, 8, 0);
  ParentBox(parent)->AddChild(entry.device_checkBox);
  device_boxes_.append(qMakePair(static_cast<QAbstractButton*>(entry.device_checkBox), device));
  item_boxes_[item] = entry.device_checkBox;
  info_buttons_->addButton(entry.info_pushButton);
  info_devices_[entry.info_pushButton] = device;
  form_->device_treeView->setIndexWidget(item->index(), row);
  const std::string module = controller_->execution_context()->selected_module_ != nullptr
                                 ? controller_->execution_context()->selected_module_->name()
                                 : std::string();
  entry.device_checkBox->setText(KavriTranslate(module, device->information().name));
  PostDeviceInsertion(item, device);
}

// Only Qt::Unchecked (0) disables Next; a partly ticked box (1) enables it just as a full tick (2)
// does.
void DevicesScreen::SelectAllChange(int state) { next_button_->setEnabled(state != Qt::Unchecked); }

// Clears the list before the scan, so that no row keeps a pointer to a device from the former one.
// The refresh button and select_all are brought back by FillDevicesList once it has added a
// device.
void DevicesScreen::RefreshDevicesList() {
  next_button_->setEnabled(false);
  form_->refresh_pushButton->setEnabled(false);
  form_->select_all->hide();
  ClearDevicesList();
  GoToLoadingScreen();
  controller_->execution_context()->selection_changed_ = true;
}

// Connects before every visit, because the loading screen drops its result receivers after each
// one. The unique flag prevents a double fill if an earlier connection is still there. Without a
// loading screen nothing happens.
void DevicesScreen::GoToLoadingScreen() {
  DevicesLoadingScreen* loading = controller_->execution_context()->devices_loading_screen_;
  if (loading == nullptr) return;
  connect(loading, &DevicesLoadingScreen::ScanSucceeded, this, &DevicesScreen::OnScanSucceeded,
          Qt::UniqueConnection);
  connect(loading, &DevicesLoadingScreen::ScanFailed, this, &DevicesScreen::OnScanFailed,
          Qt::UniqueConnection);
  controller_->GoToScreen(loading);
}

// Fills directly, since OnEnter skips the fill while loaded_ is true, as it is after a refresh.
void DevicesScreen::OnScanSucceeded() { FillDevicesList(); }

// The loading screen has already shown the error by the time this runs. Unload resets loaded_, so
// the next visit fills the list again and does not show an empty one.
void DevicesScreen::OnScanFailed() {
  Unload();
  controller_->GoToPreviousScreen();
}

void DevicesScreen::OnDeviceSelectionChanged() {
  controller_->execution_context()->selection_changed_ = true;
}

void DevicesScreen::DisplayDeviceInfo(QAbstractButton* btn) {
  // The pop-up keeps its last report, so pressing the same button again only shows it. Another
  // button, or the first press after ClearDevicesList reset the pointer, builds a new one.
  if (btn != shown_info_button_) {
    shown_info_button_ = btn;
    mordu_service::ModuleInterfaceView* module = controller_->execution_context()->selected_module_;
    SystemComponentView* device = info_devices_.value(btn, nullptr);
    const std::string module_name = module != nullptr ? module->name() : std::string();
    QString html;
    bool built = false;
    if (device != nullptr) {
      HtmlGenerator generator;
      generator.set_translation_context(QString::fromStdString(module_name));
      built = generator.ReadSystemComponentInformation(html, device, false);
    }
    // A report that cannot be built leaves the device's own name over an empty text, so the
    // pop-up never shows another device's report under this button.
    popup_->SetTitle(device != nullptr ? KavriTranslate(module_name, device->information().name)
                                       : QString());
    popup_->SetText(built ? html : QString());
  }
  controller_->SetOverlayCentralWidget(popup_);
  controller_->ShowOverlay();
}

// Reached from the pop-up's close signal, a click on the overlay and the Escape key.
// shown_info_button_ is left alone, so the same report can be reopened without building it again.
void DevicesScreen::HideDeviceInfo() {
  controller_->HideOverlay();
  controller_->SetOverlayCentralWidget(nullptr);
}

void DevicesScreen::SetSelectedDevices() { SetSelectedDevicesToContext(); }

// The rows stay for now; the next OnEnter sees the flag, clears them and fills the list from the
// module selected by then.
void DevicesScreen::OnBackClicked() { loaded_ = false; }
