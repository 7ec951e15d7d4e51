/*
 * Turns a chosen template file into a test plan and starts it. OpenTemplateFile reads the entries
 * and asks for module scans; OnScanFinish takes one answer at a time and builds a suite per device
 * from the tests the template names. Once the last pending module has answered, ModuleScanFinish
 * puts the suites in template order, splits the template into what can and cannot run, and shows
 * both parts. ExecuteButtonPressed then hands the ordered plan to new execution and log screens.
 * The match lists and the plan share the suites by pointer, while owned_suites_ records which ones
 * are to be freed.
 */
#include "CustomTemplateExecuteSelectFileScreen.h"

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
#include <QStringList>
#include <QVBoxLayout>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "CustomTemplateExecutionScreen.h"
#include "CustomTemplateFile.h"
#include "CustomTemplateLogScreen.h"
#include "CustomTemplateScreen.h"
#include "CustomTemplateSelectionWidget.h"
#include "DiscardFlowScreen.h"
#include "TemplateDialogs.h"
#include "TemplateFormParts.h"
#include "TemplateModuleScans.h"
#include "core/DevicesScanController.h"
#include "core/KavriContext.h"
#include "core/KavriTranslator.h"
#include "core/MorduServiceExecutor.h"
#include "core/TranslationKeys.h"
#include "run/ExecutionScreen.h"
#include "shell/KavriController.h"
#include "shell/KavriLook.h"

using mordu_service::DiagnosticList;
using mordu_service::DiagnosticView;
using mordu_service::ModuleInterfaceView;
using mordu_service::SystemComponentView;
using mordu_service::TestList;
using mordu_service::TestView;

namespace {

// Looks the key up in Qt's translations under this screen's context; a key without a translation
// comes back unchanged.
QString Tr(const char* key) {
  return QCoreApplication::translate("CustomTemplateExecuteSelectFileScreen", key);
}

QLabel* BoldLabel(QWidget* parent, const char* name, const char* key) {
  return template_form::BoldLabel(parent, name, Tr(key));
}

using template_form::Page;

// A suite owns its heap-allocated diagnostics list, so that goes first. The device it points to
// belongs to the module and is left alone.
void DeleteSuites(const QVector<DiagnosticsSuite*>& suites) {
  for (DiagnosticsSuite* suite : suites) {
    if (suite == nullptr) continue;
    delete suite->diagnostics_;
    delete suite;
  }
}

// The message key of a reader's result.
QString ReadErrorText(int result) {
  // A code without a case gives an empty string, which leaves the error page without text.
  switch (result) {
    case CustomTemplateFile::RESULT_READ_FAILED:
      return KavriTranslate(TranslationKeys::CONFIGURATION_TEMPLATE_ERROR_LOADING_CUSTOM_TEMPLATE);
    case CustomTemplateFile::RESULT_INVALID_NAME:
      return KavriTranslate(TranslationKeys::CONFIGURATION_TEMPLATE_ERROR_INVALID_FILE_NAME);
    case CustomTemplateFile::RESULT_INVALID_FORMAT:
      return KavriTranslate(TranslationKeys::CONFIGURATION_TEMPLATE_ERROR_INVALID_FILE_FORMAT);
    default:
      return QString();
  }
}

// The first entry of that name wins. The result points into the vector, so it holds only until the
// vector changes; null means that no entry has the name.
const TemplateEntry* FindEntry(const std::vector<TemplateEntry>& entries, const std::string& name) {
  for (const TemplateEntry& entry : entries) {
    if (entry.name_ref() == name) return &entry;
  }
  return nullptr;
}

// The module's tests that the entry names. The entry may name many thousand tests, the module
// has a few: one pass over the entry's names finds them among the module's.
std::unordered_set<std::string> WantedTests(ModuleInterfaceView* module,
                                            const TemplateEntry& entry) {
  std::unordered_set<std::string> own;
  for (DiagnosticView* diagnostic : *module->diagnostics()) {
    for (TestView* test : *diagnostic->tests()) own.insert(test->name());
  }
  // Being a set, the result holds a test once even if the entry repeats it, and is never larger
  // than the module's own set of names.
  std::unordered_set<std::string> wanted;
  for (const std::string& name : entry.tests_ref()) {
    if (own.count(name) != 0) wanted.insert(name);
  }
  return wanted;
}

}  // namespace

// Lays out a left column for choosing the file, a dividing line, and a stack of pages on the
// right: empty, loading, error and result. The screen shows its progress by switching that stack.
void CustomTemplateExecuteSelectFileScreenForm::Setup(QWidget* screen) {
  if (screen->objectName().isEmpty()) {
    screen->setObjectName(QStringLiteral("CustomTemplateExecuteSelectFileScreen"));
  }
  screen->resize(976, 300);
  screen->setWindowTitle(QStringLiteral("Form"));
  screen->setStyleSheet(QString());
  horizontalLayout_4 = new QHBoxLayout(screen);
  horizontalLayout_4->setObjectName(QStringLiteral("horizontalLayout_4"));
  horizontalLayout_4->setSpacing(0);
  horizontalLayout_4->setContentsMargins(0, 9, 0, 0);
  horizontalLayout_3 = new QHBoxLayout();
  horizontalLayout_3->setObjectName(QStringLiteral("horizontalLayout_3"));
  horizontalLayout_3->setSpacing(0);
  // A margin of -1 leaves that side at the layout's default.
  horizontalLayout_3->setContentsMargins(0, -1, 30, -1);
  widget = new QWidget(screen);
  widget->setObjectName(QStringLiteral("widget"));
  widget->setMinimumWidth(316);
  widget->setMaximumWidth(416);
  verticalLayout_4 = new QVBoxLayout(widget);
  verticalLayout_4->setObjectName(QStringLiteral("verticalLayout_4"));
  verticalLayout_4->setContentsMargins(0, 0, 0, 0);
  label_2 = BoldLabel(widget, "label_2", "CUSTOM_TEMPLATE_SELECT_FILE");
  verticalLayout_4->addWidget(label_2);
  horizontalLayout_2 = new QHBoxLayout();
  horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
  file_name_lineEdit = new QLineEdit(widget);
  file_name_lineEdit->setObjectName(QStringLiteral("file_name_lineEdit"));
  file_name_lineEdit->setFixedSize(218, 28);
  file_name_lineEdit->setReadOnly(true);
  horizontalLayout_2->addWidget(file_name_lineEdit);
  search_cfg_pushButton =
      template_form::SearchButton(widget, "search_cfg_pushButton", Tr("SEARCH"));
  horizontalLayout_2->addWidget(search_cfg_pushButton);
  verticalLayout_4->addLayout(horizontalLayout_2);
  verticalLayout_4->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
  horizontalLayout_3->addWidget(widget);
  horizontalLayout_4->addLayout(horizontalLayout_3);

  line_2 = template_form::ColumnLine(screen, "line_2");
  horizontalLayout_4->addWidget(line_2);

  verticalLayout_3 = new QVBoxLayout();
  verticalLayout_3->setObjectName(QStringLiteral("verticalLayout_3"));
  verticalLayout_3->setContentsMargins(30, 0, 0, 0);
  tests_stackedWidget = new QStackedWidget(screen);
  tests_stackedWidget->setObjectName(QStringLiteral("tests_stackedWidget"));
  null_page = Page(tests_stackedWidget, "null_page");
  loading_page = Page(tests_stackedWidget, "loading_page");
  QVBoxLayout* verticalLayout_5 = new QVBoxLayout(loading_page);
  verticalLayout_5->setObjectName(QStringLiteral("verticalLayout_5"));
  verticalLayout_5->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
  QHBoxLayout* horizontalLayout = new QHBoxLayout();
  horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
  horizontalLayout->setContentsMargins(-1, -1, -1, 0);
  movie_label = template_form::MovieLabel(loading_page);
  horizontalLayout->addWidget(movie_label);
  verticalLayout_5->addLayout(horizontalLayout);
  label = template_form::LoadingLabel(loading_page, "label", Tr("LOADING"));
  label->setWordWrap(true);
  verticalLayout_5->addWidget(label);
  verticalLayout_5->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
  error_page = Page(tests_stackedWidget, "error_page");
  QVBoxLayout* verticalLayout_2 = new QVBoxLayout(error_page);
  verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
  verticalLayout_2->setSpacing(0);
  verticalLayout_2->setContentsMargins(0, 0, 0, 0);
  error_label = template_form::ErrorLabel(error_page);
  verticalLayout_2->addWidget(error_label);
  verticalLayout_2->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
  success_page = Page(tests_stackedWidget, "success_page");
  QVBoxLayout* verticalLayout = new QVBoxLayout(success_page);
  verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
  verticalLayout->setContentsMargins(0, 0, 0, 0);
  modules_label =
      BoldLabel(success_page, "modules_label", "CUSTOM_TEMPLATE_AVAILABLE_TESTS_ON_FILE");
  verticalLayout->addWidget(modules_label);
  modules_widget = new CustomTemplateSelectionWidget(success_page);
  modules_widget->setObjectName(QStringLiteral("modules_widget"));
  verticalLayout->addWidget(modules_widget);
  invalid_modules_label =
      BoldLabel(success_page, "invalid_modules_label", "CUSTOM_TEMPLATE_UNAVAILABLE_TESTS_ON_FILE");
  verticalLayout->addWidget(invalid_modules_label);
  invalid_modules_widget = new CustomTemplateSelectionWidget(success_page);
  invalid_modules_widget->setObjectName(QStringLiteral("invalid_modules_widget"));
  // The colour set here also applies to the widgets inside the list, which marks its rows as
  // unable to run.
  invalid_modules_widget->setStyleSheet(QStringLiteral("color: #ff0000;"));
  verticalLayout->addWidget(invalid_modules_widget);
  verticalLayout_3->addWidget(tests_stackedWidget);
  // The stretch of 1 gives spare width to the pages, while the left column stays between 316 and
  // 416 wide.
  horizontalLayout_4->addLayout(verticalLayout_3, 1);
}

CustomTemplateExecuteSelectFileScreen::CustomTemplateExecuteSelectFileScreen(
    CustomTemplateScreen* entry_screen, KavriController* controller)
    : KavriScreen(controller),
      ui_(new CustomTemplateExecuteSelectFileScreenForm()),
      back_button_(KavriLook::ActionButton(TranslationKeys::BACK, TranslationKeys::BACK,
                                           KavriLook::ACTION_MINIMUM)),
      run_button_(KavriLook::ActionButton(TranslationKeys::RUN_TESTS, TranslationKeys::RUN_TESTS,
                                          KavriLook::ACTION_MINIMUM)),
      entry_screen_(entry_screen),
      execution_screen_(nullptr),
      log_screen_(nullptr),
      loading_movie_(
          new QMovie(QStringLiteral(":/kavri/Resources/Images/General/imgAnimatedLoading.gif"),
                     QByteArray(), this)),
      pending_scans_(0),
      has_unavailable_(false) {
  // Run stays off until ShowMatchResult has a plan to offer; nothing else in this class turns it
  // on.
  run_button_->setEnabled(false);
  ui_->Setup(this);
  ui_->movie_label->setMovie(loading_movie_);
  // Both lists only display the result of a match, so there is nothing in them to select.
  ui_->modules_widget->HideSelectAll();
  ui_->invalid_modules_widget->HideSelectAll();
  connect(back_button_, &QPushButton::clicked, this,
          &CustomTemplateExecuteSelectFileScreen::GoToPreviousScreen);
  connect(run_button_, &QPushButton::clicked, this,
          &CustomTemplateExecuteSelectFileScreen::ExecuteButtonPressed);
  connect(ui_->search_cfg_pushButton, &QPushButton::clicked, this,
          &CustomTemplateExecuteSelectFileScreen::OpenTemplateFile);
}

CustomTemplateExecuteSelectFileScreen::~CustomTemplateExecuteSelectFileScreen() {
  // The execution screen was given pointers to the suites, so it has to go before they are
  // released. Here the screens are discarded at once instead of from the event loop. The
  // controller is still used by both calls and must outlive this screen.
  DeleteFlowScreens(false);
  ReleaseSuites();
  // The buttons are created without a parent and only lent to the action bar, so they are deleted
  // here. The loading movie is a Qt child of this screen and needs no delete.
  delete back_button_;
  delete run_button_;
  delete ui_;
}

void CustomTemplateExecuteSelectFileScreen::DeleteFlowScreens(bool later) {
  DiscardFlowScreen(controller_, execution_screen_, later);
  DiscardFlowScreen(controller_, log_screen_, later);
}

void CustomTemplateExecuteSelectFileScreen::OnEnter() {
  // Coming back from a run lands here, so the screens of that run are dropped before a new one can
  // be set up.
  DeleteFlowScreens();
  controller_->HideBreadcrumb();
  controller_->ShowActionBar();
  controller_->AddAndShowActionWidget(back_button_);
  controller_->AddAndShowActionWidget(run_button_);
  // The page and the run button start afresh on each entry: a file has to be opened again before
  // Run is enabled, even if an earlier match is still held in the members.
  run_button_->setEnabled(false);
  controller_->SetModuleName(KavriTranslate(TranslationKeys::CUSTOM_TEMPLATE_EXECUTE_TITLE));
  controller_->ShowModuleName();
  ui_->tests_stackedWidget->setCurrentWidget(ui_->null_page);
  // The unique connection keeps a repeated entry from delivering each scan answer twice.
  connect(controller_->execution_context()->scan_controller_, &DevicesScanController::ScanFinished,
          this, &CustomTemplateExecuteSelectFileScreen::OnScanFinish, Qt::UniqueConnection);
}

void CustomTemplateExecuteSelectFileScreen::OnExit() {
  controller_->RemoveAndHideActionWidget(back_button_);
  controller_->RemoveAndHideActionWidget(run_button_);
  controller_->HideModuleName();
  // From here on, scans started by other screens no longer reach OnScanFinish.
  disconnect(controller_->execution_context()->scan_controller_,
             &DevicesScanController::ScanFinished, this,
             &CustomTemplateExecuteSelectFileScreen::OnScanFinish);
}

// Never reports busy, not even with scans pending. During a scan the user is held here by the
// disabled back button and the hidden home and global buttons instead.
bool CustomTemplateExecuteSelectFileScreen::isBusy(QString&) { return false; }

// There is no work of its own to wind down, so the screen reports itself stopped at once.
void CustomTemplateExecuteSelectFileScreen::Stop() { emit Stopped(this); }

void CustomTemplateExecuteSelectFileScreen::Unload() { loaded_ = false; }

void CustomTemplateExecuteSelectFileScreen::GoToPreviousScreen() {
  // The entry screen's entry discards this screen; nothing here is touched after.
  controller_->GoToScreen(entry_screen_);
}

// Ends a failed attempt, whether the file could not be read or the match found nothing to run. Run
// goes off because there is no plan for this file, even if an earlier file had one.
void CustomTemplateExecuteSelectFileScreen::ShowError(const QString& text) {
  ui_->error_label->setText(text);
  ui_->tests_stackedWidget->setCurrentWidget(ui_->error_page);
  loading_movie_->stop();
  run_button_->setEnabled(false);
  controller_->ShowHomeButton();
  controller_->ShowGlobalButtons();
}

void CustomTemplateExecuteSelectFileScreen::OpenTemplateFile() {
  const QString path = TemplateDialogs::ChooseOpenFile(
      KavriTranslate(TranslationKeys::SELECT_FILE),
      KavriTranslate(TranslationKeys::CUSTOM_TEMPLATE_FILE_TYPE) + QStringLiteral(" (*.cfg)"));
  // An empty path means that the dialog was cancelled; the previous file and its result stay as
  // they are.
  if (path.isEmpty()) return;
  // Accepts both separators. For C:\cfg\line1.cfg the last one is at index 6, so the name starts
  // at 7 and is line1.cfg. Without a separator both searches give -1 and the whole path is the
  // name.
  const int slash = qMax(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
  file_name_ = path.mid(slash + 1);
  ui_->file_name_lineEdit->setText(path);
  // Read into a local first, so a file that fails to load does not replace the entries of the last
  // good one.
  std::vector<TemplateEntry> entries;
  const int result = ReadTemplateFile(path.toStdString(), entries);
  if (result != CustomTemplateFile::RESULT_OK) {
    ShowError(ReadErrorText(result));
    return;
  }
  template_entries_ = std::move(entries);
  // The controls are locked while answers are pending, so a second file cannot replace
  // template_entries_ halfway through a match. ModuleScanFinish enables the search button again,
  // and ShowMatchResult the back button.
  ui_->search_cfg_pushButton->setEnabled(false);
  run_button_->setEnabled(false);
  back_button_->setEnabled(false);
  controller_->HideHomeButton();
  controller_->HideGlobalButtons();
  ScanAvailableModules();
}

void CustomTemplateExecuteSelectFileScreen::ScanAvailableModules() {
  ui_->tests_stackedWidget->setCurrentWidget(ui_->loading_page);
  loading_movie_->start();
  pending_scans_ = 0;
  pending_modules_.clear();
  // These lists hold pointers to the suites that ReleaseSuites is about to give up, so they are
  // emptied before it runs.
  matched_suites_.clear();
  ordered_suites_.clear();
  found_entries_.clear();
  used_modules_.clear();
  ReleaseSuites();
  KavriContext* context = controller_->execution_context();
  // Without modules no scan answer would ever arrive and the loading page would stay up, so the
  // error is shown right away.
  if (context->available_modules_.isEmpty()) {
    ShowError(KavriTranslate(
        TranslationKeys::CONFIGURATION_TEMPLATE_ERROR_NO_VALID_TESTS_TO_BE_EXECUTED));
    return;
  }
  RequestModuleScans(context, &pending_modules_, &pending_scans_);
}

void CustomTemplateExecuteSelectFileScreen::OnScanFinish(ModuleInterfaceView* module) {
  // Answers to scans this screen did not ask for (or asked for before) change nothing.
  if (!pending_modules_.removeOne(module)) return;
  // A module that the template does not name yields no suites, but its answer still counts towards
  // the end of the scan below.
  const TemplateEntry* entry = FindEntry(template_entries_, module->name());
  if (entry != nullptr) {
    const std::unordered_set<std::string> wanted = WantedTests(module, *entry);
    std::vector<std::string> found;
    QVector<DiagnosticsSuite*> suites;
    // Builds one suite per device. If test A applies to both devices of a module and test B only
    // to the second, the first suite holds A, the second A and B, and found lists A and B once
    // each. A wanted test that applies to no device never enters found and so ends up among the
    // unavailable ones.
    for (SystemComponentView* device : *module->system_components()) {
      DiagnosticList diagnostics;
      for (DiagnosticView* diagnostic : *module->diagnostics()) {
        TestList tests;
        for (TestView* test : *diagnostic->tests()) {
          const std::string name = test->name();
          if (wanted.count(name) == 0 || !test->AppliesTo(device)) continue;
          tests.emplace_back(test, mordu_service::TestParameters());
          if (!ContainsName(name, found)) found.push_back(name);
        }
        // Diagnostics without a matching test are left out, and a device left with no diagnostics
        // gets no suite, so the plan has no empty parts.
        if (!tests.empty()) diagnostics.emplace_back(diagnostic, tests);
      }
      if (diagnostics.empty()) continue;
      DiagnosticsSuite* suite = new DiagnosticsSuite();
      suite->device_ = device;
      // The suite needs its own copy, since the local list ends with this pass of the loop.
      suite->diagnostics_ = new DiagnosticList(diagnostics);
      suites.append(suite);
      // Registered at once for release; the pointers in matched_suites_ and ordered_suites_ do not
      // own the suite.
      owned_suites_.append(suite);
    }
    // Modules are appended in the order in which their scans finish, which need not be the
    // template's order; OrderSuitesByTemplate settles that later.
    if (!suites.isEmpty()) matched_suites_.append(qMakePair(module, suites));
    if (!found.empty()) {
      found_entries_.emplace_back(module->name(), found);
      used_modules_.append(module);
    }
  }
  ModuleScanFinish();
}

void CustomTemplateExecuteSelectFileScreen::ModuleScanFinish() {
  // The count is taken from the list rather than decremented, so the two cannot drift apart.
  // Everything below runs once per match, after the last answer.
  pending_scans_ = pending_modules_.size();
  if (pending_scans_ != 0) return;
  ui_->search_cfg_pushButton->setEnabled(true);
  if (found_entries_.empty()) {
    ShowError(KavriTranslate(
        TranslationKeys::CONFIGURATION_TEMPLATE_ERROR_NO_VALID_TESTS_TO_BE_EXECUTED));
    return;
  }
  OrderSuitesByTemplate();
  std::vector<TemplateEntry> available, unavailable;
  SplitTemplateEntries(&available, &unavailable);
  // Has to be read before the vectors are moved into the lists below, which may leave them empty.
  has_unavailable_ = !unavailable.empty();
  // The lists keep the split.
  ui_->modules_widget->Clear();
  ui_->modules_widget->AddReadOnlyModules(std::move(available));
  ui_->invalid_modules_widget->Clear();
  ui_->invalid_modules_widget->AddReadOnlyModules(std::move(unavailable));
  ShowMatchResult();
}

void CustomTemplateExecuteSelectFileScreen::SplitTemplateEntries(
    std::vector<TemplateEntry>* available_entries,
    std::vector<TemplateEntry>* unavailable_entries) {
  // Entries share their lists of tests, so an entry that goes whole to one list costs
  // nothing of its tests. Only modules that matched have tests that can run.
  available_entries->reserve(found_entries_.size());
  unavailable_entries->reserve(template_entries_.size());
  // Splits each entry test by test. If an entry names t1, t2 and t3 and the scan found t1 and t3,
  // the available list gets the module with t1 and t3 and the other list the same module with t2.
  // An entry whose module did not match goes whole to the unavailable list.
  for (const TemplateEntry& entry : template_entries_) {
    const TemplateEntry* found = FindEntry(found_entries_, entry.name_ref());
    if (found == nullptr) {
      unavailable_entries->push_back(entry);
      continue;
    }
    // A hash set keeps each lookup below cheap, however many tests the entry names.
    const std::unordered_set<std::string> found_tests(found->tests_ref().begin(),
                                                      found->tests_ref().end());
    std::vector<std::string> available, unavailable;
    unavailable.reserve(entry.tests_ref().size());
    for (const std::string& test : entry.tests_ref()) {
      (found_tests.count(test) != 0 ? available : unavailable).push_back(test);
    }
    // A module that matched has at least one of its template tests found.
    if (unavailable.empty()) {
      available_entries->push_back(entry);
    } else {
      available_entries->emplace_back(entry.name(), std::move(available));
      unavailable_entries->emplace_back(entry.name(), std::move(unavailable));
    }
  }
  // Collects the modules of which nothing can run. A module that was split stands in both lists
  // and is therefore left out; only its missing tests are shown. ExecuteButtonPressed passes these
  // names to the execution and log screens.
  not_loaded_entries_.clear();
  not_loaded_entries_.reserve(unavailable_entries->size());
  for (const TemplateEntry& entry : *unavailable_entries) {
    if (!ContainsTemplateEntry(entry.name_ref(), *available_entries)) {
      not_loaded_entries_.push_back(entry);
    }
  }
}

// Reads from the widget, because ModuleScanFinish moved the split there and this class keeps no
// second copy.
const std::vector<TemplateEntry>& CustomTemplateExecuteSelectFileScreen::available_entries() const {
  return ui_->modules_widget->read_only_entries();
}

const std::vector<TemplateEntry>& CustomTemplateExecuteSelectFileScreen::unavailable_entries()
    const {
  return ui_->invalid_modules_widget->read_only_entries();
}

void CustomTemplateExecuteSelectFileScreen::OrderSuitesByTemplate() {
  ordered_suites_.clear();
  std::vector<std::string> names;
  // Names are fetched once, at the same index as their pair in matched_suites_, instead of once
  // per template entry.
  for (const auto& pair : matched_suites_) names.push_back(pair.first->name());
  // The outer loop follows the template and so sets the order: if it lists M1 before M2 but M2
  // answered first, matched_suites_ is M2, M1 and ordered_suites_ becomes M1, M2.
  for (const TemplateEntry& entry : template_entries_) {
    for (int i = 0; i < matched_suites_.size(); ++i) {
      if (names[static_cast<size_t>(i)] == entry.name_ref()) {
        ordered_suites_.append(matched_suites_[i]);
      }
    }
  }
}

void CustomTemplateExecuteSelectFileScreen::ShowMatchResult() {
  ui_->tests_stackedWidget->setCurrentWidget(ui_->success_page);
  loading_movie_->stop();
  ui_->invalid_modules_label->setVisible(has_unavailable_);
  ui_->invalid_modules_widget->setVisible(has_unavailable_);
  const ConfigIniGlobals globals = ExecutionScreen::Globals();
  // Run is refused only if something is unavailable and the setting is both present and true. With
  // one test missing and the setting absent or false, Run is enabled and the plan holds just the
  // tests that were found.
  const bool blocked = has_unavailable_ && globals.HasDoNotSkipTest() && globals.do_not_skip_test();
  run_button_->setEnabled(!blocked);
  controller_->ShowHomeButton();
  controller_->ShowGlobalButtons();
  back_button_->setEnabled(true);
}

void CustomTemplateExecuteSelectFileScreen::ExecuteButtonPressed() {
  // Drops any screens of an earlier run first, since the two pointers are overwritten just below.
  DeleteFlowScreens();
  execution_screen_ = new CustomTemplateExecutionScreen(file_name_, controller_);
  log_screen_ = new CustomTemplateLogScreen(controller_);
  controller_->execution_context()->run_times_ = 1;
  controller_->AddFlowScreen(execution_screen_, true);
  controller_->AddFlowScreen(log_screen_, true);
  // The names are joined into one text, such as "M2, M5". If every module has something to run,
  // neither screen is given a list.
  if (!not_loaded_entries_.empty()) {
    QStringList names;
    for (const TemplateEntry& entry : not_loaded_entries_) {
      names << QString::fromStdString(entry.name());
    }
    const QString joined = names.join(QStringLiteral(", "));
    execution_screen_->set_not_loaded_modules(joined);
    log_screen_->set_not_loaded_modules(joined);
  }
  // Only pointers are handed over: the suites stay in owned_suites_ and must not be released while
  // this execution screen can use them.
  execution_screen_->set_components_diagnostics_suites(ordered_suites_);
  log_screen_->set_used_modules(used_modules_);
  // Comes last, so that both screens have their data before the execution screen is entered.
  controller_->GoToScreen(execution_screen_);
}

void CustomTemplateExecuteSelectFileScreen::ReleaseSuites() {
  if (owned_suites_.isEmpty()) return;
  const QVector<DiagnosticsSuite*> suites = owned_suites_;
  // Emptied before anything is freed, so a later call cannot release the same suites again.
  owned_suites_.clear();
  KavriContext* context = controller_->execution_context();
  MorduServiceExecutor* executor = context != nullptr ? context->executor_ : nullptr;
  // Without an executor there is no worker queue that could still refer to the suites, so they are
  // deleted directly.
  if (executor == nullptr) {
    DeleteSuites(suites);
    return;
  }
  // Executions of an earlier run may still be queued on the worker thread: freed after
  // them, or with the queued call when the worker thread has ended already.
  std::shared_ptr<QVector<DiagnosticsSuite*>> plan(new QVector<DiagnosticsSuite*>(suites),
                                                   [](QVector<DiagnosticsSuite*>* held) {
                                                     DeleteSuites(*held);
                                                     delete held;
                                                   });
  // The posted call does nothing itself; it only carries a reference to the plan. Qt handles calls
  // posted to the executor in order, so this one comes after those queued earlier. The deleter
  // runs when the last reference goes, either with the posted call or with the local one at the
  // end of this function.
  QMetaObject::invokeMethod(
      executor, [plan]() {}, Qt::QueuedConnection);
}
