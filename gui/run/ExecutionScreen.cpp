#include "ExecutionScreen.h"

#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <QVBoxLayout>

#include "shell/DiagnosticsSuite.h"
#include "shell/Kavri.h"
#include "shell/KavriContext.h"
#include "shell/KavriController.h"
#include "shell/KavriDpi.h"
#include "shell/KavriTranslator.h"
#include "shell/TranslationKeys.h"

namespace {
bool has_test_globals = false;
ConfigIniGlobals test_globals;
}  // namespace

ConfigIniGlobals ExecutionScreen::Globals() {
  if (has_test_globals) return test_globals;
  Kavri* application = Kavri::instance();
  return application != nullptr ? application->Globals() : ConfigIniGlobals();
}

void ExecutionScreen::SetGlobalsForTesting(const ConfigIniGlobals* globals) {
  has_test_globals = globals != nullptr;
  test_globals = globals != nullptr ? *globals : ConfigIniGlobals();
}

ExecutionScreen::ExecutionScreen(KavriController* controller)
    : KavriScreen(controller), plan_label_(nullptr), view_log_button_(new QPushButton(nullptr)) {
  if (objectName().isEmpty()) setObjectName(QStringLiteral("ExecutionScreen"));
  set_step(KavriTranslate(TranslationKeys::EXECUTION_STEP));
  QVBoxLayout* layout = new QVBoxLayout(this);
  layout->setObjectName(QStringLiteral("verticalLayout"));
  layout->setContentsMargins(10, 10, 10, 10);
  plan_label_ = new QLabel(this);
  plan_label_->setObjectName(QStringLiteral("plan_label"));
  plan_label_->setStyleSheet(QStringLiteral(".QLabel { font-size: 9pt;}"));
  plan_label_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  plan_label_->setWordWrap(true);
  layout->addWidget(plan_label_, 1);

  const int font_size = qRound(KavriDpi::ScaleValue(9, 7));
  view_log_button_->setText(KavriTranslate(TranslationKeys::VIEW_LOG));
  view_log_button_->setToolTip(KavriTranslate(TranslationKeys::VIEW_LOG_TOOLTIP));
  view_log_button_->setAccessibleName(QStringLiteral("white_button"));
  view_log_button_->setStyleSheet(
      QStringLiteral(".QPushButton{min-width: 90px;min-height: 28px; font-size: %1pt;}").arg(font_size));
  connect(view_log_button_, &QPushButton::clicked, controller_, &KavriController::GoToNextScreen);
}

ExecutionScreen::~ExecutionScreen() { delete view_log_button_; }

QString ExecutionScreen::PlanText() const {
  KavriContext* context = controller_->execution_context();
  const std::string module =
      context->selected_module_ != nullptr ? context->selected_module_->name() : std::string();
  QStringList lines;
  for (DiagnosticsSuite* suite : context->diagnostics_suites_) {
    if (suite == nullptr || suite->device_ == nullptr || suite->diagnostics_ == nullptr) continue;
    QStringList tests;
    for (const auto& diagnostic : *suite->diagnostics_) {
      for (const auto& test : diagnostic.second) {
        tests << KavriTranslate(module, test.first->name());
      }
    }
    lines << KavriTranslate(module, suite->device_->information().name) + QStringLiteral(": ") +
                 tests.join(QStringLiteral(", "));
  }
  return lines.join(QStringLiteral("\n"));
}

void ExecutionScreen::OnEnter() {
  controller_->ShowBreadcrumb();
  controller_->ShowModuleName();
  controller_->ShowActionBar();
  controller_->AddAndShowActionWidget(view_log_button_);
  plan_label_->setText(PlanText());
  loaded_ = true;
}

void ExecutionScreen::OnExit() { controller_->RemoveAndHideActionWidget(view_log_button_); }

bool ExecutionScreen::isBusy(QString&) { return false; }

void ExecutionScreen::Stop() { emit Stopped(this); }

void ExecutionScreen::Unload() { loaded_ = false; }
