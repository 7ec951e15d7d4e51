// The custom-template reader: the input as a ".cfg" file. A file it accepts holds at least
// one block, every block at least one test, no name twice where it counts, and no name the
// line rule refuses; the writer takes back what was read and writes a file that reads the
// same, so the reader and the writer never disagree.
#include <QBuffer>
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "support/Files.h"
#include "support/TempFolder.h"
#include "templates/CustomTemplateFile.h"

namespace {

harvel_test::TempFolder* g_folder = nullptr;

void Fail(const char* what) {
  fprintf(stderr, "template reader: %s\n", what);
  abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  g_folder = new harvel_test::TempFolder();
  if (g_folder->path().empty()) abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const std::string path = *g_folder / "Fuzz.cfg";
  if (!harvel_test::WriteFile(path, input)) abort();
  std::vector<TemplateEntry> read;
  const int result = ReadTemplateFile(path, read);
  if (result == CustomTemplateFile::RESULT_INVALID_FORMAT) {
    if (!read.empty()) Fail("a refused file filled the list");
    return 0;
  }
  if (result != CustomTemplateFile::RESULT_OK) Fail("a readable file gave neither 0 nor 5");
  if (read.empty()) Fail("an accepted file without blocks");
  std::set<std::string> modules;
  for (const TemplateEntry& entry : read) {
    if (!modules.insert(entry.name()).second) Fail("a module twice");
    // Decoded with its sign, as the reader decodes a line: a name may start with a
    // byte-order mark, which fromUtf8 drops at the start of what it is given (and may
    // hold a NUL, so with its size).
    const std::string line = "+" + entry.name();
    if (!IsValidTemplateLine(QString::fromUtf8(line.data(), static_cast<int>(line.size())))) {
      Fail("a module name the line rule refuses");
    }
    if (entry.tests().empty()) Fail("a block without tests");
    std::set<std::string> tests;
    for (const std::string& test : entry.tests()) {
      if (!tests.insert(test).second) Fail("a test twice in one block");
    }
  }

  // What was read reads back the same from the text the writer builds.
  QByteArray text = QByteArray::fromStdString(BuildTemplateText(read));
  QBuffer buffer(&text);
  buffer.open(QIODevice::ReadOnly);
  std::vector<TemplateEntry> again;
  if (CheckTemplateLines(&buffer) != 0 || ParseTemplate(&buffer, again) != 0) {
    Fail("the reader refuses the text built from what it read");
  }
  if (again != read) Fail("the built text reads differently");
  // And the writer accepts it: it never refuses what its reader gave. Its folder check
  // comes after the checks of the names, so a missing folder (4) says they passed without
  // the cost of a synced write on every run.
  if (WriteTemplateFile("Again", *g_folder / "missing", read) !=
      CustomTemplateFile::RESULT_NO_FOLDER) {
    Fail("the writer refused what was read");
  }
  return 0;
}
