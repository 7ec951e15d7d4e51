#pragma once

#include <QObject>
#include <QString>
#include <string>

#include "KavriGuiExport.h"
#include "mordu_service/InputRequest.h"
#include "mordu_service/TestListenerView.h"

// Turns a test's progress and questions, which arrive on the worker thread, into signals.
// Receivers connect with Qt::BlockingQueuedConnection: OnInteraction returns only after the
// receiver has written the answer into the request.
class KAVRI_GUI_EXPORT KavriTestListener : public QObject, public mordu_service::TestListenerView {
  Q_OBJECT

 public:
  KavriTestListener();
  ~KavriTestListener() override;

  void OnProgress(mordu_service::DiagnosticView* diagnostic, mordu_service::TestView* test,
                  mordu_service::SystemComponentView* device, int progress,
                  std::string message) override;
  void OnInteraction(mordu_service::InputRequest* request) override;
  bool IsInteractive() override;

 signals:
  void ProgressUpdated(int progress, QString message);
  void TestInteracted(mordu_service::InputRequest* request);
};
