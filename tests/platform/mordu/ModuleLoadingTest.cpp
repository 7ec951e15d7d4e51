// Module files, scans, option maps, configuration checks and the service's failure modes.
#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>

#include "MorduTestSupport.h"

namespace mordu_test {
namespace {

using MorduLoading = MorduServiceFixture;

// Follows one load from the module files to the objects: the list, the tools, the diagnostics with
// their tests, and the option maps. The expected values are those of the fixture files.
TEST_F(MorduLoading, ModulesComeFromTheirFilesWithEveryPart) {
  std::vector<ModuleInterfaceView*>* modules = service_->LoadModules(true);
  ASSERT_NE(modules, nullptr);
  // The returned pointer is the service's own list and not a copy, so callers see later loads and
  // unloads through it.
  EXPECT_EQ(modules, service_->loaded_modules());
  EXPECT_TRUE(service_->services_enabled());
  ASSERT_EQ(modules->size(), 2u);
  ModuleInterfaceView* alpha = Module("ALPHA");
  ASSERT_NE(alpha, nullptr);
  EXPECT_EQ(alpha->help(), "Fixture module with two devices");
  EXPECT_EQ(alpha->version()->major(), 1u);
  EXPECT_EQ(alpha->version()->revision(), 4u);
  ASSERT_EQ(alpha->tools()->size(), 1u);
  EXPECT_EQ(alpha->tools()->at(0)->hint(), "alphatool");
  ASSERT_EQ(alpha->diagnostics()->size(), 2u);
  DiagnosticView* quick = alpha->diagnostics()->at(0);
  EXPECT_EQ(quick->attributes().kind, static_cast<uint32_t>(RUN_KIND_QUICK));
  EXPECT_EQ(alpha->diagnostics()->at(1)->attributes().kind,
            static_cast<uint32_t>(RUN_KIND_EXTENDED));
  // One test object however many diagnostics list it.
  EXPECT_EQ(quick->tests()->at(0), alpha->diagnostics()->at(1)->tests()->at(0));

  // Option maps are keyed by the 64-bit field of the attributes.
  OptionMap* diagnostics = alpha->diagnostic_map();
  ASSERT_EQ(diagnostics->size(), 2u);
  RunAttributes key;
  key.id = quick->attributes().id;
  // Checked before each at(), which would throw on a missing key and hide which lookup failed.
  ASSERT_EQ(diagnostics->count(key), 1u);
  EXPECT_EQ(diagnostics->at(key)->short_name(), "Q");
  EXPECT_EQ(diagnostics->at(key)->long_name(), "quick");
  TestView* second = quick->tests()->at(1);
  // The same key object serves again, as setting id alone is enough to select another entry.
  key.id = second->attributes().id;
  ASSERT_EQ(alpha->attribute_names()->count(key), 1u);
  OptionView* option = alpha->attribute_names()->at(key);
  EXPECT_EQ(option->long_name(), "second");
  EXPECT_EQ(option->short_name(), "s");
  EXPECT_EQ(option->parameter_kind(), OPTION_PARAMETERS_REQUIRED);
  EXPECT_EQ(second->attributes().number, 7u);
  EXPECT_EQ(alpha->attribute_names()->size(), 3u);  // ODD and LONG have no option

  // Neither module has been scanned at this point, so CheckForComponents must give its answer
  // without a scan.
  EXPECT_TRUE(alpha->CheckForComponents());
  EXPECT_FALSE(Module("BETA")->CheckForComponents());
}

TEST_F(MorduLoading, LoadingTwiceGivesFreshObjectsAndUnloadEmptiesTheList) {
  service_->LoadModules(false);
  // Good only until the next LoadModules, which replaces the objects. That is why the test never
  // compares it with again.
  ModuleInterfaceView* first = Module("ALPHA");
  ASSERT_TRUE(first->Scan());
  ASSERT_NE(first->scan_result(), nullptr);
  // The new objects know nothing of the old one's scan (the allocator may hand out the
  // same address again, so state is what tells them apart).
  service_->LoadModules(false);
  ModuleInterfaceView* again = Module("ALPHA");
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->scan_result(), nullptr);
  EXPECT_TRUE(again->system_components()->empty());
  service_->UnloadModules();
  // Unloading leaves an empty list behind, not a null pointer.
  ASSERT_NE(service_->loaded_modules(), nullptr);
  EXPECT_TRUE(service_->loaded_modules()->empty());
}

// scan_result() tells three states apart: null before the first scan, set after a good one, and
// null again after a failed one. The components go with it, so no devices from the earlier scan
// remain after the failure.
TEST_F(MorduLoading, FailedRescanResetsTheScanResult) {
  service_->LoadModules(false);
  ModuleInterfaceView* alpha = Module("ALPHA");
  EXPECT_EQ(alpha->scan_result(), nullptr);
  ASSERT_TRUE(alpha->Scan());
  ASSERT_NE(alpha->scan_result(), nullptr);
  EXPECT_EQ(alpha->scan_result()->device_count(), 2u);
  ASSERT_EQ(alpha->system_components()->size(), 2u);
  SystemComponentView* disk = alpha->system_components()->at(0);
  EXPECT_EQ(disk->id(), "0");
  // A copy of its own, because the [] on attributes below needs a map that may change. A missing
  // "parent" would be inserted as an empty string and fail the comparison.
  SystemComponentInformation information = disk->information();
  EXPECT_EQ(information.name, "ALPHA_DISK");
  EXPECT_EQ(information.attributes["parent"], "ALPHA\\DISKS");
  ASSERT_EQ(information.details.size(), 2u);
  EXPECT_EQ(information.details[1], std::make_pair(std::string("SERIAL"), std::string("FX-0001")));
  ASSERT_EQ(disk->resources().size(), 3u);
  EXPECT_EQ(disk->resources()[2].type, "IRQ");

  EXPECT_FALSE(alpha->Scan());  // the fixture's second scan fails
  EXPECT_EQ(alpha->scan_result(), nullptr);
  EXPECT_TRUE(alpha->system_components()->empty());
}

// A bad file costs only itself: BETA still loads from the same folder. Each skipped file gets a
// line with its name, the place in it and the reason.
TEST_F(MorduLoading, MalformedModuleFilesAreSkippedWithAClearLine) {
  UseFixtures("malformed");
  ::testing::internal::CaptureStderr();
  std::vector<ModuleInterfaceView*>* modules = service_->LoadModules(false);
  const std::string errors = ::testing::internal::GetCapturedStderr();
  ASSERT_NE(modules, nullptr);
  ASSERT_EQ(modules->size(), 1u);
  EXPECT_EQ(modules->at(0)->name(), "BETA");
  EXPECT_NE(errors.find("alpha_broken.json skipped: is not valid JSON"), std::string::npos)
      << errors;
  EXPECT_NE(errors.find("gamma_no_name.json skipped: module: \"name\" is missing"),
            std::string::npos)
      << errors;
  EXPECT_NE(errors.find(
                "delta_bad_test.json skipped: diagnostic QUICK: names an unknown test \"MISSING\""),
            std::string::npos)
      << errors;
  EXPECT_NE(
      errors.find(
          "epsilon_reserved_detail.json skipped: device 0: a detail may not be named \"UDI\""),
      std::string::npos)
      << errors;
  // A name the file spells with control characters (C1 ones too) cannot break the line or
  // reach the terminal as an escape sequence.
  EXPECT_NE(errors.find("zeta_control_name.json skipped: diagnostic QUICK: names an unknown test "
                        "\"TWO\\x0aLINES\\x1b[31m\\xc2\\x9b\"\n"),
            std::string::npos)
      << errors;
}

TEST_F(MorduLoading, ModuleFilesAreBoundedAndReadInLinearTime) {
  const std::string folder = root_ + "/modules/";
  // Many tests, each named again by a diagnostic: a read that looks tests up one by one
  // takes minutes.
  std::string tests;
  std::string names;
  // Looking up 60000 names by walking a list of 60000 tests takes about 30000 steps each, or 1.8
  // billion in all, while keyed lookups need one per name.
  const int count = 60000;
  for (int i = 0; i < count; ++i) {
    const std::string name = "T" + std::to_string(i);
    // The comma goes in front of every entry except the first, which keeps the array valid JSON
    // without a trailing comma.
    tests += std::string(i == 0 ? "" : ",") + "{\"name\": \"" + name + "\", \"kind\": 1}";
    names += std::string(i == 0 ? "" : ",") + "\"" + name + "\"";
  }
  WriteFile(folder + "many.json", "{\"name\": \"MANY\", \"tests\": [" + tests +
                                      "], \"diagnostics\": [{\"name\": \"ALL\", \"tests\": [" +
                                      names + "]}]}");
  // Valid JSON, one byte over the limit.
  const std::string head = "{\"name\": \"OVER\", \"help\": \"";
  const std::string tail = "\"}";
  // The filler makes up what head and tail leave: 16777217 - 26 - 2 = 16777189 letters, so that
  // the file has exactly the 16777217 bytes that the message must name.
  WriteFile(folder + "over.json",
            head + std::string(16 * 1024 * 1024 + 1 - head.size() - tail.size(), 'h') + tail);
  // Nobody writes into it: an open that waited would never return.
  ASSERT_EQ(mkfifo((folder + "pipe.json").c_str(), 0600), 0);
  SetModuleFolderForTesting(folder);

  const auto start = std::chrono::steady_clock::now();
  ::testing::internal::CaptureStderr();
  std::vector<ModuleInterfaceView*>* modules = service_->LoadModules(false);
  const std::string errors = ::testing::internal::GetCapturedStderr();
  // Far more than a linear read needs, so a slow machine passes, but too little for a read that
  // compares every name with every test.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
  ASSERT_NE(modules, nullptr);
  ASSERT_EQ(modules->size(), 1u);
  EXPECT_EQ(modules->at(0)->diagnostics()->at(0)->tests()->size(), static_cast<size_t>(count));
  EXPECT_NE(errors.find("/modules/over.json skipped: is larger than the limit of 16 MiB "
                        "(16777217 bytes)"),
            std::string::npos)
      << errors;

  // Loading by name reads every file of the folder, the FIFO too.
  service_->UnloadModules();
  std::string error;
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(service_->LoadModuleInterfaceByName("NOPE", false, error), nullptr);
  ::testing::internal::GetCapturedStderr();
}

// A missing folder is not a failure of the load: the list is there and empty. Null is what the
// null_module_list failure mode returns.
TEST_F(MorduLoading, MissingModuleFolderGivesAnEmptyList) {
  SetModuleFolderForTesting(root_ + "/nowhere");
  ::testing::internal::CaptureStderr();
  std::vector<ModuleInterfaceView*>* modules = service_->LoadModules(false);
  ::testing::internal::GetCapturedStderr();
  ASSERT_NE(modules, nullptr);
  EXPECT_TRUE(modules->empty());
}

// Only a value that is present can be wrong. A missing section or a missing PASSES gives code 0,
// while "0" and the non-numeric "x" both give 1118 and name the section and key at fault.
TEST_F(MorduLoading, CheckConfigurationJudgesTheTestsOwnSection) {
  service_->LoadModules(false);
  TestView* second = Test(Diagnostic(Module("ALPHA"), "QUICK"), "SECOND");
  struct Case {
    IniSections sections;
    int code;
  };
  const Case cases[] = {
      {{}, 0},
      {{{"ALPHA", {{"PASSES", "3"}}}}, 0},
      {{{"ALPHA", {{"PASSES", "0"}}}}, 1118},
      {{{"ALPHA", {{"PASSES", "x"}}}}, 1118},
      {{{"ALPHA", {{"OTHER", "1"}}}}, 0},
  };
  for (const Case& c : cases) {
    // Made anew for each case, so that a code left by an earlier case cannot pass for this one's.
    IniParseResult result;
    second->CheckConfiguration(c.sections, &result);
    EXPECT_EQ(result.code(), c.code);
    if (c.code != 0) {
      EXPECT_EQ(result.section(), "ALPHA");
      EXPECT_EQ(result.key(), "PASSES");
    }
  }
}

TEST_F(MorduLoading, SettingsFileChoosesFailureModes) {
  // The instance from SetUp has to go first. With it still in place, the request below would have
  // no reason to create one and meet the no_instance setting.
  ReleaseMorduServiceInstance();
  ResetSettingsForTesting();  // from here on the settings file of the program folder counts
  WriteFile(root_ + "/bin/mordu_service.ini", "module_folder=" + std::string(HARVEL_FIXTURES_DIR) +
                                                  "/mordu/basic\nfailure=no_instance\n");
  EXPECT_EQ(GetMorduServiceInstance(), nullptr);
  // The file is read again for the new instance without another reset. The line ends in a carriage
  // return and a line feed, and the carriage return must not become part of the value.
  WriteFile(root_ + "/bin/mordu_service.ini", "failure=null_module_list\r\n");
  // Stored in the fixture's pointer, because the one it held was released above.
  service_ = GetMorduServiceInstance();
  ASSERT_NE(service_, nullptr);
  // In this mode LoadModules returns null, yet loaded_modules() still gives an empty list, so the
  // two have to be checked separately.
  EXPECT_EQ(service_->LoadModules(false), nullptr);
  ASSERT_NE(service_->loaded_modules(), nullptr);
  EXPECT_TRUE(service_->loaded_modules()->empty());
  // The setter wins over the file.
  SetFailureModeForTesting(FAILURE_NONE);
  // The rewritten settings file no longer names a folder, so the fixtures have to be chosen again.
  SetModuleFolderForTesting(std::string(HARVEL_FIXTURES_DIR) + "/mordu/basic");
  EXPECT_EQ(service_->LoadModules(false)->size(), 2u);
}

// With the test settings reset and no settings file written, the service falls back to the modules
// folder beside the program. The module file also shows that a name is all a module needs.
TEST_F(MorduLoading, DefaultModuleFolderIsInTheProgramFolder) {
  ResetSettingsForTesting();
  WriteFile(root_ + "/bin/modules/only.json", "{\"name\": \"ONLY\"}");
  ASSERT_NE(service_->LoadModules(false), nullptr);
  ASSERT_EQ(service_->loaded_modules()->size(), 1u);
  EXPECT_EQ(service_->loaded_modules()->at(0)->name(), "ONLY");
}

}  // namespace
}  // namespace mordu_test

namespace mordu_test {
namespace {

TEST_F(MorduLoading, LoadByNameAddsOneModuleOnce) {
  std::string error;
  ModuleInterfaceView* beta = service_->LoadModuleInterfaceByName("BETA", false, error);
  ASSERT_NE(beta, nullptr);
  EXPECT_EQ(beta->name(), "BETA");
  // A second request finds the module already loaded and returns the same object, so the list
  // keeps its size of 1.
  EXPECT_EQ(service_->LoadModuleInterfaceByName("BETA", false, error), beta);
  EXPECT_EQ(service_->loaded_modules()->size(), 1u);
  // An unknown name gives null and sets the error text.
  EXPECT_EQ(service_->LoadModuleInterfaceByName("NOPE", false, error), nullptr);
  EXPECT_EQ(error, "MODULE_NOT_FOUND");
  const ProductVersion* version = service_->product_version();
  ASSERT_NE(version, nullptr);
  // Asks only that some part of the version is not zero, so the test holds for later versions.
  EXPECT_GT(version->major() + version->minor() + version->patch() + version->revision(), 0u);
}

}  // namespace
}  // namespace mordu_test

namespace mordu_test {
namespace {

// The file mixes a comment, a good line, a value that is not a number and an unknown key. The good
// line must still count, as the two loaded modules show.
TEST_F(MorduLoading, BadSettingsLinesAreNamedOnceAndIgnored) {
  ResetSettingsForTesting();
  WriteFile(root_ + "/bin/mordu_service.ini",
            "# settings\nmodule_folder=" + std::string(HARVEL_FIXTURES_DIR) +
                "/mordu/basic\ndelay_scale=fast\ncolour=blue\n");
  ::testing::internal::CaptureStderr();
  ASSERT_NE(service_->LoadModules(false), nullptr);
  // The second load is there to give the message a chance to appear twice.
  service_->LoadModules(false);
  const std::string errors = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(service_->loaded_modules()->size(), 2u);
  size_t count = 0;
  // Each search starts one character past the last hit. A message repeated by the second load
  // would give a count of 2.
  for (size_t at = errors.find("delay_scale \"fast\" ignored"); at != std::string::npos;
       at = errors.find("delay_scale \"fast\" ignored", at + 1)) {
    ++count;
  }
  EXPECT_EQ(count, 1u) << errors;
  EXPECT_NE(errors.find("unknown key \"colour\""), std::string::npos) << errors;
}

}  // namespace
}  // namespace mordu_test
