/*
 * Forwards a test's progress and questions as signals; progress carries its own QString, while a
 * question passes the service's request pointer through for the receiver to fill in.
 */
#include "KavriTestListener.h"

#include "KavriMetaTypes.h"

using namespace mordu_service;

KavriTestListener::KavriTestListener() : QObject(nullptr) { RegisterKavriMetaTypes(); }

KavriTestListener::~KavriTestListener() = default;

void KavriTestListener::OnProgress(DiagnosticView*, TestView*, SystemComponentView*, int progress,
                                   std::string message) {
  emit ProgressUpdated(progress, QString::fromStdString(message));
}

void KavriTestListener::OnInteraction(InputRequest* request) { emit TestInteracted(request); }

// Tells the service that questions can be answered here.
bool KavriTestListener::IsInteractive() { return true; }
