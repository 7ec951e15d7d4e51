/*
 * Registers the Kavri meta types before a derived controller's constructor body runs.
 */
#include "DevicesScanController.h"

#include "KavriMetaTypes.h"

DevicesScanController::DevicesScanController(QObject* parent) : QObject(parent) {
  RegisterKavriMetaTypes();
}

DevicesScanController::~DevicesScanController() = default;
