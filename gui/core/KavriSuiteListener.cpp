/*
 * Forwards suite callbacks as signals and drops the service's view pointers, so receivers learn
 * that a step began or ended, plus a test's status or a component's result code. The start
 * callbacks return true whatever the receivers do.
 */
#include "KavriSuiteListener.h"

#include "KavriMetaTypes.h"

using namespace mordu_service;

// Registering here puts the argument types in place before anyone can connect to this object's
// signals.
KavriSuiteListener::KavriSuiteListener() : QObject(nullptr) { RegisterKavriMetaTypes(); }

KavriSuiteListener::~KavriSuiteListener() = default;

bool KavriSuiteListener::OnSuiteStarted(ModuleInterfaceView*, SystemComponentView*, int64_t) {
  emit SuiteStarted();
  return true;
}

void KavriSuiteListener::OnSuiteFinished() { emit SuiteFinished(); }

bool KavriSuiteListener::OnDiagStarted(DiagnosticView*, SystemComponentView*, int) {
  emit DiagStarted();
  return true;
}

void KavriSuiteListener::OnDiagFinished() { emit DiagFinished(); }

bool KavriSuiteListener::OnTestStarted(DiagnosticView*, SystemComponentView*, TestView*) {
  emit TestStarted();
  return true;
}

void KavriSuiteListener::OnTestFinished(DiagnosticView*, SystemComponentView*, TestView*,
                                        TestStatus status) {
  // The address is that of the by-value parameter, which is gone once this callback returns.
  emit TestFinished(&status);
}

bool KavriSuiteListener::OnSystemComponentStarted() {
  emit SystemComponentStarted();
  return true;
}

bool KavriSuiteListener::OnDiagSuiteStarted(SystemComponentView*) { return true; }

void KavriSuiteListener::OnSystemComponentFinished(SystemComponentView*, std::string result_code) {
  emit SystemComponentFinished(&result_code);
}

// Diagnostic suite ends and suite messages raise no signal.
void KavriSuiteListener::OnDiagSuiteFinished(ModuleInterfaceView*, SystemComponentView*,
                                             std::string) {}

void KavriSuiteListener::OnSuiteMessage(std::string) {}
