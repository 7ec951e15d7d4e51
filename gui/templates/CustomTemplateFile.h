#pragma once

#include <QString>
#include <string>
#include <vector>

#include "TemplateEntry.h"
#include "core/KavriGuiExport.h"

class QIODevice;

// Custom-template files (".cfg"): a "+module" line followed by one "-test" line per test,
// for every module. The operations answer int codes and never show anything; the screens
// turn the codes into texts.
namespace CustomTemplateFile {

enum Result {
  RESULT_OK = 0,
  RESULT_WRITE_FAILED = 1,
  RESULT_READ_FAILED = 2,
  RESULT_INVALID_NAME = 3,
  RESULT_NO_FOLDER = 4,
  RESULT_INVALID_FORMAT = 5,
};

// Larger files are refused before they are read: a template lists a few modules and tests.
constexpr qint64 MAX_TEMPLATE_FILE_SIZE = 1024 * 1024;

}  // namespace CustomTemplateFile

KAVRI_GUI_EXPORT bool IsValidTemplateName(std::string name);
// The file-name part (after the last "/" or "\") is 1 to 20 letters or digits and ".cfg".
KAVRI_GUI_EXPORT bool IsValidTemplateFileName(QString path);
KAVRI_GUI_EXPORT bool DirectoryExists(std::string folder);
// folder + "/" (unless it ends with a separator already) + name + ".cfg".
KAVRI_GUI_EXPORT std::string BuildTemplatePath(std::string name, std::string folder);
KAVRI_GUI_EXPORT bool TemplateFileExists(std::string name, std::string folder);
KAVRI_GUI_EXPORT std::string BuildTemplateText(std::vector<TemplateEntry> entries);
// Replaces the file's content as a whole: an earlier file stays as it was when the write
// fails. 0 or 1.
KAVRI_GUI_EXPORT int WriteTextFile(std::string path, std::string text);
// 0, 1, 3 or 4. Blocks without a test are left out; 1 without touching any file when
// nothing remains or a name could not be read back from the file.
KAVRI_GUI_EXPORT int WriteTemplateFile(std::string name, std::string folder,
                                       std::vector<TemplateEntry> entries);
KAVRI_GUI_EXPORT bool IsValidTemplateLine(QString line);
KAVRI_GUI_EXPORT bool IsValidTemplateStructure(QString first_characters);
// 0, 2 or 5; the device is closed on 5.
KAVRI_GUI_EXPORT int CheckTemplateLines(QIODevice* device);
// Appends the blocks of a checked device; 0 or 2.
KAVRI_GUI_EXPORT int ParseTemplate(QIODevice* device, std::vector<TemplateEntry>& list);
// 0, 2, 3 or 5; the list is changed only on 0.
KAVRI_GUI_EXPORT int ReadTemplateFile(std::string path, std::vector<TemplateEntry>& list);
// Exact comparisons; the lists are looked at where they are, never copied.
KAVRI_GUI_EXPORT bool ContainsName(const std::string& name, const std::vector<std::string>& names);
KAVRI_GUI_EXPORT bool ContainsTemplateEntry(const std::string& name,
                                            const std::vector<TemplateEntry>& entries);
