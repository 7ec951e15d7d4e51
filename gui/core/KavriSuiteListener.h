#pragma once

#include <QObject>
#include <string>

#include "KavriGuiExport.h"
#include "mordu_service/SuiteListenerView.h"
#include "mordu_service/TestStatus.h"

// Turns the service's suite callbacks, which arrive on the worker thread, into signals.
// Receivers connect with Qt::BlockingQueuedConnection, so the service waits until the GUI
// thread has handled each event; the pointers the signals carry point at the callback's
// own arguments and are valid only until the receiver returns.
class KAVRI_GUI_EXPORT KavriSuiteListener : public QObject,
                                            public mordu_service::SuiteListenerView {
  Q_OBJECT

 public:
  KavriSuiteListener();
  ~KavriSuiteListener() override;

  bool OnSuiteStarted(mordu_service::ModuleInterfaceView* module,
                      mordu_service::SystemComponentView* device, int64_t group) override;
  void OnSuiteFinished() override;
  bool OnDiagStarted(mordu_service::DiagnosticView* diagnostic,
                     mordu_service::SystemComponentView* device, int index) override;
  void OnDiagFinished() override;
  bool OnTestStarted(mordu_service::DiagnosticView* diagnostic,
                     mordu_service::SystemComponentView* device,
                     mordu_service::TestView* test) override;
  void OnTestFinished(mordu_service::DiagnosticView* diagnostic,
                      mordu_service::SystemComponentView* device, mordu_service::TestView* test,
                      mordu_service::TestStatus status) override;
  bool OnSystemComponentStarted() override;
  bool OnDiagSuiteStarted(mordu_service::SystemComponentView* device) override;
  void OnSystemComponentFinished(mordu_service::SystemComponentView* device,
                                 std::string result_code) override;
  void OnDiagSuiteFinished(mordu_service::ModuleInterfaceView* module,
                           mordu_service::SystemComponentView* device, std::string result) override;
  void OnSuiteMessage(std::string message) override;

 signals:
  void SuiteStarted();
  void SuiteFinished();
  void SystemComponentStarted();
  void SystemComponentFinished(std::string* result_code);
  void DiagStarted();
  void DiagFinished();
  void TestStarted();
  void TestFinished(mordu_service::TestStatus* status);
};
