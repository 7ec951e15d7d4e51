/*
 * Checks the loading of shared libraries through get_module(), from bytes in memory and from a
 * file. Two fixture libraries answer to the same function name with 1 and 2, so a returned number
 * tells which library was reached. Handles from LoadFromMemory go with GetMemorySymbol and
 * FreeMemory, those from Load with GetSymbol and Free. The memory lookup ignores letter case,
 * while the file lookup wants the exact name.
 */
#include <cstring>
#include <elf.h>
#include <gtest/gtest.h>

#include "support/Files.h"
#include "vantor/Module.h"

namespace {

// The lookups return untyped addresses and the cast checks nothing, so the fixture functions must
// have exactly this signature.
typedef int (*ValueFunction)();

std::string Image(const char* path) { return harvel_test::ReadFile(path); }

}  // namespace

TEST(VantorModule, TwoImagesFromMemoryOneAfterTheOtherEachAnswerForThemselves) {
  Module* modules = get_module();
  std::string image_a = Image(VANTOR_FIXTURE_A_PATH);
  std::string image_b = Image(VANTOR_FIXTURE_B_PATH);
  ASSERT_FALSE(image_a.empty());
  ASSERT_FALSE(image_b.empty());

  void* a = modules->LoadFromMemory(image_a.data(), image_a.size());
  ASSERT_NE(a, nullptr);
  auto value_a = reinterpret_cast<ValueFunction>(modules->GetMemorySymbol(a, "fixture_VALUE"));
  ASSERT_NE(value_a, nullptr);
  EXPECT_EQ(value_a(), 1);
  // The lookup must stay inside the given library: this name belongs to the second fixture.
  EXPECT_EQ(modules->GetMemorySymbol(a, "OnlyInFixtureB"), nullptr);
  // Freed before the second load, as only then can its descriptor number be used again. value_a
  // must not be called after this.
  modules->FreeMemory(a);

  // The second image may get the same descriptor number; it must still be its own library.
  void* b = modules->LoadFromMemory(image_b.data(), image_b.size());
  ASSERT_NE(b, nullptr);
  auto value_b = reinterpret_cast<ValueFunction>(modules->GetMemorySymbol(b, "FIXTURE_value"));
  ASSERT_NE(value_b, nullptr);
  EXPECT_EQ(value_b(), 2);
  auto only_b = reinterpret_cast<ValueFunction>(modules->GetMemorySymbol(b, "onlyinfixtureb"));
  ASSERT_NE(only_b, nullptr);
  EXPECT_EQ(only_b(), 22);
  // One letter short of the real name: ignoring case must not turn into matching a prefix.
  EXPECT_EQ(modules->GetMemorySymbol(b, "Fixture_Valu"), nullptr);
  modules->FreeMemory(b);
}

// Here both libraries are open when the functions are called, so neither load may replace the
// other or answer for its symbols.
TEST(VantorModule, TwoImagesLoadedAtOnceStaySeparate) {
  Module* modules = get_module();
  std::string image_a = Image(VANTOR_FIXTURE_A_PATH);
  std::string image_b = Image(VANTOR_FIXTURE_B_PATH);
  void* a = modules->LoadFromMemory(image_a.data(), image_a.size());
  void* b = modules->LoadFromMemory(image_b.data(), image_b.size());
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(reinterpret_cast<ValueFunction>(modules->GetMemorySymbol(a, "Fixture_Value"))(), 1);
  EXPECT_EQ(reinterpret_cast<ValueFunction>(modules->GetMemorySymbol(b, "Fixture_Value"))(), 2);
  modules->FreeMemory(a);
  modules->FreeMemory(b);
}

TEST(VantorModule, ImagesThatAreNotA64BitSharedObjectAreRefused) {
  Module* modules = get_module();
  std::string good = Image(VANTOR_FIXTURE_A_PATH);
  // The changes below write into header fields, so the image must hold at least a whole header.
  ASSERT_GE(good.size(), sizeof(Elf64_Ehdr));
  struct Case {
    const char* what;
    std::string image;
  } cases[] = {
      {"empty", std::string()},
      {"text", std::string("MZ this is not a library")},
      {"header only", good.substr(0, sizeof(Elf64_Ehdr) - 1)},
      {"32-bit class", good},
      {"other machine", good},
      {"executable type", good},
      {"cut short", good.substr(0, good.size() / 2)},
  };
  // The indexes refer to the table above, so a row added before "executable type" shifts them.
  // Rows 3 to 5 start as whole copies of the good image and differ from it in one header field
  // each, so that field alone must cause the refusal.
  cases[3].image[EI_CLASS] = ELFCLASS32;
  uint16_t machine = EM_AARCH64;
  // Copied bytewise, because the string's buffer is plain characters and not an Elf64_Ehdr object.
  memcpy(&cases[4].image[offsetof(Elf64_Ehdr, e_machine)], &machine, sizeof(machine));
  uint16_t type = ET_EXEC;
  memcpy(&cases[5].image[offsetof(Elf64_Ehdr, e_type)], &type, sizeof(type));
  for (const Case& c : cases) {
    void* handle = modules->LoadFromMemory(c.image.data(), c.image.size());
    EXPECT_EQ(handle, nullptr) << c.what;
    // An image accepted by mistake is unloaded, so it cannot disturb the cases after it.
    if (handle != nullptr) modules->FreeMemory(handle);
  }
  EXPECT_EQ(modules->LoadFromMemory(nullptr, 100), nullptr);
}

TEST(VantorModule, LoadTakesAbsolutePathsOnly) {
  Module* modules = get_module();
  // The system's loader would find this bare name on its search path; Load must refuse it before
  // that search.
  EXPECT_EQ(modules->Load("libm.so.6", 1), nullptr);
  EXPECT_EQ(modules->Load("./vantor_memory_fixture_a.so", 1), nullptr);
  EXPECT_EQ(modules->Load(nullptr, 1), nullptr);
  void* handle = modules->Load(VANTOR_FIXTURE_A_PATH, 1);
  ASSERT_NE(handle, nullptr);
  auto only_a = reinterpret_cast<ValueFunction>(modules->GetSymbol(handle, "OnlyInFixtureA"));
  ASSERT_NE(only_a, nullptr);
  EXPECT_EQ(only_a(), 11);
  EXPECT_EQ(modules->GetSymbol(handle, "onlyinfixturea"), nullptr);
  // Free answers non-zero for a library it released and 0 for null, the reverse of calls that
  // return 0 on success.
  EXPECT_NE(modules->Free(handle), 0);
  EXPECT_EQ(modules->Free(nullptr), 0);
}
