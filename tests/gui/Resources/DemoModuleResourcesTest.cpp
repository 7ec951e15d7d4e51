// The demo modules' resource files, as the graphical program registers them.
#include <QCoreApplication>
#include <QImage>
#include <QResource>
#include <QTranslator>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "mordu_service/MorduService.h"
#include "support/TestSettings.h"

using namespace mordu_service;

namespace {

// Every key a module shows has an English text in its resource file, and the icon is there.
TEST(DemoModuleResources, HoldIconAndEveryText) {
  // QCoreApplication keeps a reference to argc and uses argv for as long as it lives, so both are
  // locals declared before it and outlive it.
  int argc = 1;
  char name[] = "kavri_resources_tests";
  char* argv[] = {name, nullptr};
  QCoreApplication app(argc, argv);
  harvel_test::TestSettings settings(std::string(HARVEL_BIN_DIR) + "/modules");
  MorduService* service = GetMorduServiceInstance();
  ASSERT_NE(service, nullptr);
  std::vector<ModuleInterfaceView*>* modules = service->LoadModules(false);
  ASSERT_NE(modules, nullptr);
  // Fixing the count keeps the loop below from passing on an empty or partial list.
  ASSERT_EQ(modules->size(), 3u);
  for (ModuleInterfaceView* module : *modules) {
    // The name serves in two spellings: as it stands it is the translation context, in lower case
    // it names the .rcc file, the resource folder and the translation file.
    const QString upper = QString::fromStdString(module->name());
    const QString lower = upper.toLower();
    SCOPED_TRACE(upper.toStdString());
    const QString file = QString(HARVEL_BIN_DIR) + "/" + lower + ".rcc";
    ASSERT_TRUE(QResource::registerResource(file));
    QImage icon(":/" + lower + "/resources/icon/icon.png");
    EXPECT_FALSE(icon.isNull());
    // A fresh translator for each module, so a text found for one module cannot hide a gap in the
    // next.
    QTranslator translator;
    ASSERT_TRUE(translator.load(lower + "_en_US", ":/" + lower + "/resources/translations"));
    std::vector<std::string> keys{module->name()};
    // Components are read after the scan, and their names and detail labels join the keys to look
    // up.
    module->Scan();
    for (SystemComponentView* device : *module->system_components()) {
      SystemComponentInformation information = device->information();
      keys.push_back(information.name);
      for (const auto& detail : information.details) keys.push_back(detail.first);
    }
    for (ToolView* tool : *module->tools()) {
      keys.push_back(tool->name());
      keys.push_back(tool->description());
    }
    for (DiagnosticView* diagnostic : *module->diagnostics()) {
      keys.push_back(diagnostic->name());
      keys.push_back(diagnostic->description());
      for (TestView* test : *diagnostic->tests()) {
        keys.push_back(test->name());
        keys.push_back(test->description());
      }
    }
    for (const std::string& key : keys) {
      // QTranslator returns an empty string for a key it lacks, so emptiness means a missing text;
      // the key is printed to tell which one.
      EXPECT_FALSE(translator.translate(upper.toUtf8().constData(), key.c_str()).isEmpty()) << key;
    }
    QResource::unregisterResource(file);
  }
  ReleaseMorduServiceInstance();
}

}  // namespace
