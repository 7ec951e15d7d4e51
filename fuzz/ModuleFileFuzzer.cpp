// The service's module-file reader: the input as a module file. A file is either refused with
// one line that names what is wrong, or it gives a module whose views all answer; the demo
// build scans it and checks its components too (without the delays the file asks for).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

// The reader is private to the service library, which exports it all the same.
#include "../platform/mordu/src/ModuleFileReader.h"
#include "mordu_service/Settings.h"

namespace {

[[noreturn]] void Fail(const char* what, const std::string& error) {
  fprintf(stderr, "module file: %s: '%s'\n", what, error.c_str());
  abort();
}

// Touches what the programs read of a module.
void Walk(mordu_service::ServiceModule& module) {
  size_t total = module.name().size() + module.help().size();
  for (mordu_service::DiagnosticView* diagnostic : *module.diagnostics()) {
    total += diagnostic->name().size() + diagnostic->description().size();
    for (mordu_service::TestView* test : *diagnostic->tests()) {
      total += test->name().size() + test->description().size();
    }
  }
  for (mordu_service::ToolView* tool : *module.tools()) total += tool->hint().size();
  for (auto& entry : *module.diagnostic_map()) total += entry.second->long_name().size();
  module.CheckForComponents();
  module.Scan();
  if (std::vector<mordu_service::SystemComponentView*>* devices = module.system_components()) {
    for (mordu_service::SystemComponentView* device : *devices) {
      total += device->id().size() + device->information().name.size();
      for (const auto& resource : device->resources()) total += resource.type.size();
    }
  }
  if (total == ~size_t{0}) abort();  // keeps the reads
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  mordu_service::SetDelayScaleForTesting(0);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string error;
  auto module = mordu_service::ModuleFileReader::ReadText(
      std::string(reinterpret_cast<const char*>(data), size), 7, &error);
  if (module == nullptr) {
    if (error.empty()) Fail("refused without a reason", error);
    if (error.find('\n') != std::string::npos) Fail("a reason of more than one line", error);
    return 0;
  }
  if (!error.empty()) Fail("a module with an error", error);
  Walk(*module);
  return 0;
}
