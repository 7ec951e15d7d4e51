// The kavri executable: everything else lives in libkavri_gui.so, which tool plug-ins link.
#include <QtGlobal>

#include "Kavri.h"
#include "KavriStartup.h"

int main(int argc, char** argv) {
  qInstallMessageHandler(FatalMessageHandler);
  Kavri application(argc, argv);
  const int result = RunKavri(&application);
  application.TakeDown();
  return EndKavri(result);
}
