/*
 * Lets the user pick tests for a new template, after finding out which tests fit the devices
 * present. OnEnter requests the scans, OnScanFinish collects the answers, and once the last one is
 * in, CheckSupports takes one module per turn of the event loop until EndSupportCheck fills the
 * selection widget or shows the error page. Name, folder and ticks then decide through
 * UpdateGenerateButtonState whether GoToNextScreen can be reached, which builds the progress
 * screen from them. The selection widget keeps its modules between visits, while the scan lists
 * and entries_ are cleared on each entry.
 */
#include "CustomTemplateNewScreen.h"

#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>
#include <QMovie>
#include <QPushButton>
#include <QSpacerItem>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "CustomTemplateFile.h"
#include "CustomTemplateFileNameValidator.h"
#include "CustomTemplateNewProgressScreen.h"
#include "CustomTemplateScreen.h"
#include "CustomTemplateSelectionWidget.h"
#include "DiscardFlowScreen.h"
#include "TemplateDialogs.h"
#include "TemplateFormParts.h"
#include "TemplateModuleScans.h"
#include "core/DevicesScanController.h"
#include "core/KavriContext.h"
#include "core/KavriTranslator.h"
#include "core/TranslationKeys.h"
#include "shell/KavriController.h"
#include "shell/KavriLook.h"

using mordu_service::DiagnosticView;
using mordu_service::ModuleInterfaceView;
using mordu_service::SystemComponentView;
using mordu_service::TestView;

namespace {

QString Tr(const char* key) { return QCoreApplication::translate("CustomTemplateNewScreen", key); }

QLabel* BoldLabel(QWidget* parent, const char* name, const char* key) {
  return template_form::BoldLabel(parent, name, Tr(key));
}

QLineEdit* FieldEdit(QWidget* parent, const char* name) {
  QLineEdit* edit = new QLineEdit(parent);
  edit->setObjectName(QLatin1String(name));
  edit->setFixedHeight(28);
  edit->setMinimumWidth(200);
  edit->setMaximumWidth(220);
  return edit;
}

using template_form::Page;

}  // namespace

void CustomTemplateNewScreenForm::Setup(QWidget* screen) {
  if (screen->objectName().isEmpty()) {
    screen->setObjectName(QStringLiteral("CustomTemplateNewScreen"));
  }
  screen->resize(645, 257);
  screen->setWindowTitle(QStringLiteral("Form"));
  horizontalLayout_3 = new QHBoxLayout(screen);
  horizontalLayout_3->setObjectName(QStringLiteral("horizontalLayout_3"));
  horizontalLayout_3->setSpacing(0);
  horizontalLayout_3->setContentsMargins(0, 9, 0, 0);
  horizontalLayout_4 = new QHBoxLayout();
  horizontalLayout_4->setObjectName(QStringLiteral("horizontalLayout_4"));
  horizontalLayout_4->setSpacing(0);
  horizontalLayout_4->setContentsMargins(0, 0, 30, 0);
  widget = new QWidget(screen);
  widget->setObjectName(QStringLiteral("widget"));
  widget->setMinimumWidth(316);
  // This column stops growing at 416 pixels; the stretch factor of 1 given to the right column at
  // the end of Setup lets the tests take the rest of a wide window.
  widget->setMaximumWidth(416);
  verticalLayout_4 = new QVBoxLayout(widget);
  verticalLayout_4->setObjectName(QStringLiteral("verticalLayout_4"));
  verticalLayout_4->setContentsMargins(0, 0, 0, 0);
  label = BoldLabel(widget, "label", "CUSTOM_TEMPLATE_SELECT_FILE_NAME");
  verticalLayout_4->addWidget(label);
  file_name_lineEdit = FieldEdit(widget, "file_name_lineEdit");
  verticalLayout_4->addWidget(file_name_lineEdit);
  label_2 = BoldLabel(widget, "label_2", "CUSTOM_TEMPLATE_SELECT_DIRECTORY_PATH");
  verticalLayout_4->addWidget(label_2);
  horizontalLayout_2 = new QHBoxLayout();
  horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
  directory_search_lineEdit = FieldEdit(widget, "directory_search_lineEdit");
  directory_search_lineEdit->setReadOnly(true);
  horizontalLayout_2->addWidget(directory_search_lineEdit);
  directory_search_pushButton =
      template_form::SearchButton(widget, "directory_search_pushButton", Tr("SEARCH"));
  horizontalLayout_2->addWidget(directory_search_pushButton);
  horizontalLayout_2->addItem(
      new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
  verticalLayout_4->addLayout(horizontalLayout_2);
  verticalLayout_4->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
  horizontalLayout_4->addWidget(widget);
  horizontalLayout_3->addLayout(horizontalLayout_4);

  line = template_form::ColumnLine(screen, "line");
  horizontalLayout_3->addWidget(line);

  verticalLayout_2 = new QVBoxLayout();
  verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
  verticalLayout_2->setContentsMargins(30, 0, 0, 9);
  // One page of the four shows at a time: null_page before the first check, loading_page during
  // one, then success_page or error_page.
  tests_stackedWidget = new QStackedWidget(screen);
  tests_stackedWidget->setObjectName(QStringLiteral("tests_stackedWidget"));
  error_page = Page(tests_stackedWidget, "error_page");
  QVBoxLayout* error_layout = new QVBoxLayout(error_page);
  error_layout->setContentsMargins(0, 0, 0, 0);
  error_label = template_form::ErrorLabel(error_page);
  error_label->setText(Tr("ERROR_LABEL"));
  error_layout->addWidget(error_label);
  error_layout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
  null_page = Page(tests_stackedWidget, "null_page");
  loading_page = Page(tests_stackedWidget, "loading_page");
  QVBoxLayout* loading_layout = new QVBoxLayout(loading_page);
  loading_layout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
  movie_label = template_form::MovieLabel(loading_page);
  loading_layout->addWidget(movie_label);
  label_5 = template_form::LoadingLabel(loading_page, "label_5", Tr("LOADING"));
  loading_layout->addWidget(label_5);
  loading_layout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
  success_page = Page(tests_stackedWidget, "success_page");
  QVBoxLayout* success_layout = new QVBoxLayout(success_page);
  success_layout->setContentsMargins(0, 0, 0, 0);
  label_3 = BoldLabel(success_page, "label_3", "CUSTOM_TEMPLATE_TESTS_YOU_WANT");
  success_layout->addWidget(label_3);
  selection_widget = new CustomTemplateSelectionWidget(success_page);
  selection_widget->setObjectName(QStringLiteral("selection_widget"));
  selection_widget->setMinimumHeight(30);
  selection_widget->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
  success_layout->addWidget(selection_widget);
  verticalLayout_2->addWidget(tests_stackedWidget);
  horizontalLayout_3->addLayout(verticalLayout_2, 1);
}

CustomTemplateNewScreen::CustomTemplateNewScreen(CustomTemplateScreen* entry_screen,
                                                 KavriController* controller)
    : KavriScreen(controller),
      ui_(new CustomTemplateNewScreenForm()),
      // A font size of their own, as the other screens' action buttons have: the window's 9
      // points would not fit the 28-pixel button at 192 DPI, and its smaller disabled font
      // would set Save Template apart from Cancel until a template can be saved.
      cancel_button_(KavriLook::ActionButton(TranslationKeys::CANCEL, TranslationKeys::CANCEL,
                                             KavriLook::ACTION_MINIMUM_FONT)),
      generate_button_(KavriLook::ActionButton(TranslationKeys::GENERATE_TEMPLATE,
                                               TranslationKeys::GENERATE_TEMPLATE,
                                               KavriLook::ACTION_MINIMUM_FONT)),
      entry_screen_(entry_screen),
      progress_screen_(nullptr),
      loading_movie_(
          new QMovie(QStringLiteral(":/kavri/Resources/Images/General/imgAnimatedLoading.gif"),
                     QByteArray(), this)),
      pending_scans_(0),
      any_supported_(false) {
  generate_button_->setEnabled(false);
  ui_->Setup(this);
  ui_->movie_label->setMovie(loading_movie_);
  connect(cancel_button_, &QPushButton::clicked, this,
          &CustomTemplateNewScreen::GoToPreviousScreen);
  connect(generate_button_, &QPushButton::clicked, this, &CustomTemplateNewScreen::GoToNextScreen);
  connect(ui_->directory_search_pushButton, &QPushButton::clicked, this,
          &CustomTemplateNewScreen::SearchDirectory);
  connect(ui_->file_name_lineEdit, &QLineEdit::textChanged, this,
          &CustomTemplateNewScreen::UpdateGenerateButtonState);
  connect(ui_->directory_search_lineEdit, &QLineEdit::textChanged, this,
          &CustomTemplateNewScreen::UpdateGenerateButtonState);
  connect(ui_->selection_widget, &CustomTemplateSelectionWidget::Toggled, this,
          &CustomTemplateNewScreen::UpdateGenerateButtonState);
  // QLineEdit doesn't take ownership of a validator; the parent passed here deletes it.
  ui_->file_name_lineEdit->setValidator(new CustomTemplateFileNameValidator(this));
  ui_->tests_stackedWidget->setCurrentWidget(ui_->null_page);
}

CustomTemplateNewScreen::~CustomTemplateNewScreen() {
  // The later screens go first and at once, as they hold pointers back to this one. The two action
  // buttons are deleted by hand, while the widgets behind ui_ are children of this screen, and
  // deleting ui_ frees only the struct.
  DeleteFlowScreens(false);
  delete cancel_button_;
  delete generate_button_;
  delete ui_;
}

void CustomTemplateNewScreen::DeleteFlowScreens(bool later) {
  // The finish screen is recorded in the progress screen, so it has to be discarded while that one
  // still exists. Before the first generation progress_screen_ is null and there is no finish
  // screen to reach.
  if (progress_screen_ != nullptr) progress_screen_->DeleteFlowScreens(later);
  DiscardFlowScreen(controller_, progress_screen_, later);
}

void CustomTemplateNewScreen::OnEnter() {
  // The finish screen leads back here, so its click may still be running; the default deferred
  // deletion lets it return first.
  DeleteFlowScreens();
  controller_->HideBreadcrumb();
  controller_->ShowActionBar();
  controller_->AddAndShowActionWidget(cancel_button_);
  controller_->AddAndShowActionWidget(generate_button_);
  controller_->SetModuleName(KavriTranslate(TranslationKeys::CUSTOM_TEMPLATE_NEW_TITLE));
  controller_->ShowModuleName();
  controller_->HideHomeButton();
  controller_->HideGlobalButtons();
  // Cancel stays off and the home and global buttons hidden until the check ends, so each way of
  // ending it, with or without supported tests, has to bring them back.
  cancel_button_->setEnabled(false);
  // Connected before the scans are requested, so that no answer is missed. UniqueConnection keeps
  // a repeated entry without an exit from connecting the slot twice.
  connect(controller_->execution_context()->scan_controller_, &DevicesScanController::ScanFinished,
          this, &CustomTemplateNewScreen::OnScanFinish, Qt::UniqueConnection);
  StartSupportCheck();
}

void CustomTemplateNewScreen::OnExit() {
  controller_->RemoveAndHideActionWidget(cancel_button_);
  controller_->RemoveAndHideActionWidget(generate_button_);
  controller_->HideModuleName();
  // Away from this screen, scans started elsewhere must not reach OnScanFinish; the next entry
  // connects it again.
  disconnect(controller_->execution_context()->scan_controller_,
             &DevicesScanController::ScanFinished, this, &CustomTemplateNewScreen::OnScanFinish);
}

void CustomTemplateNewScreen::StartSupportCheck() {
  ui_->tests_stackedWidget->setCurrentWidget(ui_->loading_page);
  loading_movie_->start();
  // State of an earlier visit would mix with the new answers: a module left in pending_modules_
  // would keep the count above zero, and the check would wait for it.
  pending_scans_ = 0;
  pending_modules_.clear();
  scanned_modules_.clear();
  any_supported_ = false;
  entries_.clear();
  KavriContext* context = controller_->execution_context();
  // Without modules there is no answer to wait for and EndSupportCheck would not run, so the steps
  // that end the check are done here.
  if (context->available_modules_.isEmpty()) {
    ShowLoadModuleError();
    loading_movie_->stop();
    controller_->ShowHomeButton();
    controller_->ShowGlobalButtons();
    cancel_button_->setEnabled(true);
    return;
  }
  RequestModuleScans(context, &pending_modules_, &pending_scans_);
}

void CustomTemplateNewScreen::OnScanFinish(ModuleInterfaceView* module) {
  // removeOne fails for a module this screen didn't ask for, and for a second answer from the same
  // one, so neither is counted. With three modules pending, two answers leave pending_scans_ at 1
  // and the third brings it to 0, which queues the check. Queuing it lets the emitter of
  // ScanFinished return before the modules are read.
  if (!pending_modules_.removeOne(module)) return;
  scanned_modules_.append(module);
  pending_scans_ = pending_modules_.size();
  if (pending_scans_ == 0)
    QMetaObject::invokeMethod(this, &CustomTemplateNewScreen::CheckSupports, Qt::QueuedConnection);
}

void CustomTemplateNewScreen::CheckSupports() {
  if (scanned_modules_.isEmpty()) return;
  ModuleInterfaceView* module = scanned_modules_.takeFirst();
  const std::string name = module->name();
  // A module already listed on an earlier visit is not examined again: its listing is left as it
  // is, and it counts as supported, so that the success page shows.
  if (ui_->selection_widget->HasModule(name)) {
    any_supported_ = true;
  } else {
    std::vector<std::string> supported;
    for (DiagnosticView* diagnostic : *module->diagnostics()) {
      for (TestView* test : *diagnostic->tests()) {
        for (SystemComponentView* device : *module->system_components()) {
          if (!test->AppliesTo(device)) continue;
          any_supported_ = true;
          supported.push_back(test->name());
          // One fitting device is enough: a test that applies to two of three devices is still
          // named once.
          break;
        }
      }
    }
    // Stored even with an empty test list, so a module without a fitting test is listed too
    // whenever another one has some.
    entries_.emplace_back(name, supported);
  }
  ContinueSupportCheck();
}

void CustomTemplateNewScreen::ContinueSupportCheck() {
  // Four modules thus take four turns: the first queued by OnScanFinish, the other three here, and
  // the last of them ends the check.
  if (!scanned_modules_.isEmpty()) {
    // One module per turn of the event loop, so that the window keeps answering.
    QMetaObject::invokeMethod(this, &CustomTemplateNewScreen::CheckSupports, Qt::QueuedConnection);
    return;
  }
  EndSupportCheck();
}

void CustomTemplateNewScreen::EndSupportCheck() {
  controller_->ShowHomeButton();
  controller_->ShowGlobalButtons();
  cancel_button_->setEnabled(true);
  // any_supported_ is true if one test fits one device or one module was listed before. Otherwise
  // the collected entries are not added to the widget, so HasModule doesn't find them through this
  // check and the next entry examines them afresh.
  if (any_supported_) {
    std::sort(entries_.begin(), entries_.end(), TemplateEntryNameLess);
    for (const TemplateEntry& entry : entries_) {
      ui_->selection_widget->AddModule(entry.name(), entry.tests(), false);
    }
    ui_->tests_stackedWidget->setCurrentWidget(ui_->success_page);
    // Name, folder and ticks may be left from the last visit, and no signal comes from them now,
    // so the button is updated by hand.
    UpdateGenerateButtonState();
  } else {
    ShowLoadModuleError();
  }
  loading_movie_->stop();
}

void CustomTemplateNewScreen::ShowLoadModuleError() {
  ui_->error_label->setText(KavriTranslate(TranslationKeys::CUSTOM_TEMPLATE_LOAD_MODULE_ERROR));
  ui_->tests_stackedWidget->setCurrentWidget(ui_->error_page);
}

void CustomTemplateNewScreen::UpdateGenerateButtonState() {
  // A template holds tests: with only modules without a test ticked there is nothing the
  // writer could save, so the button waits for a test.
  generate_button_->setEnabled(!ui_->file_name_lineEdit->text().isEmpty() &&
                               !ui_->directory_search_lineEdit->text().isEmpty() &&
                               ui_->selection_widget->HasSelection() &&
                               ui_->selection_widget->HasSelectedTest());
}

void CustomTemplateNewScreen::GoToPreviousScreen() {
  // The entry screen's entry discards this screen; nothing here is touched after.
  controller_->GoToScreen(entry_screen_);
}

void CustomTemplateNewScreen::SearchDirectory() {
  const QString folder =
      TemplateDialogs::ChooseFolder(KavriTranslate(TranslationKeys::SELECT_FOLDER));
  // An empty answer keeps the folder chosen before. A new one updates the generate button through
  // textChanged.
  if (!folder.isEmpty()) ui_->directory_search_lineEdit->setText(folder);
}

void CustomTemplateNewScreen::GoToNextScreen() {
  const std::string folder = ui_->directory_search_lineEdit->text().toStdString();
  const std::string name = ui_->file_name_lineEdit->text().toStdString();
  // The question comes before anything is discarded or created, so a No leaves the screen with its
  // name, folder and ticks as they were. The extension is appended for the text alone: the name
  // "weekly" is shown as "weekly.cfg".
  if (TemplateFileExists(name, folder)) {
    const QString text = KavriTranslate(TranslationKeys::OVERWRITE_DIALOG_MESSAGE_1)
                             .arg(QString::fromStdString(name) + QStringLiteral(".cfg")) +
                         QLatin1Char('\n') +
                         KavriTranslate(TranslationKeys::OVERWRITE_DIALOG_MESSAGE_2);
    if (!TemplateDialogs::AskYesNo(this, KavriTranslate(TranslationKeys::OVERWRITE_DIALOG_TITLE),
                                   text)) {
      return;
    }
  }
  // The progress screen gets its own copies of folder, name and entries, and writes the file as
  // soon as GoToScreen enters it. The previous one is discarded first, since progress_screen_ is
  // about to be overwritten.
  const std::vector<TemplateEntry> entries = ui_->selection_widget->SelectedEntries();
  DeleteFlowScreens();
  progress_screen_ = new CustomTemplateNewProgressScreen(this, folder, name, entries, controller_);
  controller_->AddFlowScreen(progress_screen_, true);
  controller_->GoToScreen(progress_screen_);
}

bool CustomTemplateNewScreen::isBusy(QString&) { return false; }

void CustomTemplateNewScreen::Stop() { emit Stopped(this); }

void CustomTemplateNewScreen::Unload() { loaded_ = false; }
