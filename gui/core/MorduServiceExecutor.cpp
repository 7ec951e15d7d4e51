/*
 * Stands between the GUI and the service: it forwards calls, wraps runs in started and finished
 * signals, and keeps its own mask of system events. Without a service, forwarding does nothing,
 * getters fall back to null or an own list, and the finished signals are still emitted.
 */
#include "MorduServiceExecutor.h"

#include "KavriMetaTypes.h"

using mordu_service::ModuleInterfaceView;

MorduServiceExecutor::MorduServiceExecutor(mordu_service::MorduService* service)
    : QObject(nullptr), system_events_(0), service_(service) {
  // The contexts taken by Execute, ExecuteTool and AbortTool must be known to Qt before they can
  // travel through a queued connection.
  RegisterKavriMetaTypes();
}

MorduServiceExecutor::~MorduServiceExecutor() = default;

std::vector<ModuleInterfaceView*>* MorduServiceExecutor::loaded_modules() {
  std::vector<ModuleInterfaceView*>* modules =
      service_ != nullptr ? service_->loaded_modules() : nullptr;
  // Callers get a non-null list even without a service; the fallback is a member, so it lives only
  // as long as this executor.
  return modules != nullptr ? modules : &no_modules_;
}

void MorduServiceExecutor::set_suite_listener(mordu_service::SuiteListenerView* listener) {
  if (service_ != nullptr) service_->set_suite_listener(listener);
}

mordu_service::SuiteListenerView* MorduServiceExecutor::suite_listener() {
  return service_ != nullptr ? service_->suite_listener() : nullptr;
}

void MorduServiceExecutor::set_test_listener(mordu_service::TestListenerView* listener) {
  if (service_ != nullptr) service_->set_test_listener(listener);
}

mordu_service::TestListenerView* MorduServiceExecutor::test_listener() {
  return service_ != nullptr ? service_->test_listener() : nullptr;
}

mordu_service::ProductVersion* MorduServiceExecutor::product_version() {
  return service_ != nullptr ? service_->product_version() : nullptr;
}

ModuleInterfaceView* MorduServiceExecutor::LoadModuleInterfaceByName(std::string module_name,
                                                                     bool enable_services,
                                                                     std::string& error_message) {
  // error_message is left untouched here, so a null result can come without a text.
  if (service_ == nullptr) return nullptr;
  return service_->LoadModuleInterfaceByName(module_name, enable_services, error_message);
}

void MorduServiceExecutor::ClearSystemEvent() {
  system_events_.store(0);
  if (service_ != nullptr) service_->ClearSystemEvent();
}

bool MorduServiceExecutor::SystemEventOccurred() const { return system_events_.load() != 0; }

quint64 MorduServiceExecutor::system_events() const { return system_events_.load(); }

void MorduServiceExecutor::LoadModules(bool enable_services) {
  // The list is read through loaded_modules() afterwards.
  if (service_ != nullptr) service_->LoadModules(enable_services);
}

void MorduServiceExecutor::UnloadModules() {
  if (service_ != nullptr) service_->UnloadModules();
}

// Runs the context's suites one after another on the calling thread, between one ExecuteStarted
// and one ExecuteFinished for the whole batch. A null module gives an empty name in the first
// signal and is still passed on to the service.
void MorduServiceExecutor::Execute(ExecuteContext context) {
  const std::string name = context.module_ != nullptr ? context.module_->name() : std::string();
  emit ExecuteStarted(QString::fromStdString(name));
  if (service_ != nullptr) {
    for (DiagnosticsSuite* suite : context.suites_) {
      if (suite == nullptr) continue;
      mordu_service::DiagnosticList diagnostics;
      // A suite without a diagnostics list still runs, with an empty list; only a null suite is
      // skipped.
      if (suite->diagnostics_ != nullptr) diagnostics = *suite->diagnostics_;
      // Every suite of one iteration carries the same start time: it is the run's group
      // value in the service log.
      service_->Execute(context.module_, suite->device_, diagnostics, context.start_time_);
    }
  }
  emit ExecuteFinished();
}

void MorduServiceExecutor::ExecuteTool(ToolExecuteContext context) {
  if (service_ != nullptr) service_->ExecuteTool(context.module_, context.tool_, context.values_);
  // Emitted without a service too, so a receiver waiting for the end of the tool is not left
  // hanging.
  emit ExecuteToolFinished();
}

void MorduServiceExecutor::AbortTool(ToolAbortContext context) {
  if (service_ != nullptr) service_->AbortTool(context.context_);
}

void MorduServiceExecutor::Abort() {
  if (service_ != nullptr) service_->Abort();
}

void MorduServiceExecutor::NotifySystemEvent(mordu_service::SystemEventId id) {
  // Events add up as bits until ClearSystemEvent: ids with the values 1 and 2 would leave 3. The
  // mask is updated before the service is told, so SystemEventOccurred already answers true while
  // the service handles a nonzero id.
  system_events_.fetch_or(static_cast<quint64>(id));
  if (service_ != nullptr) service_->NotifySystemEvent(id);
}

void MorduServiceExecutor::set_log_path(std::string path) {
  if (service_ != nullptr) service_->set_log_path(path);
}

void MorduServiceExecutor::WriteMessageToLog(std::string msg) {
  if (service_ != nullptr) service_->WriteMessageToLog(msg);
}
