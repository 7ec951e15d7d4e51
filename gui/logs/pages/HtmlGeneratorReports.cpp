// Device, BIOS and tool reports of HtmlGenerator.
#include <QDir>
#include <QFile>

#include "EntryStatusTable.h"
#include "HtmlEscape.h"
#include "HtmlGenerator.h"
#include "HtmlPropertyCells.h"
#include "core/LogVocabulary.h"
#include "logs/reading/LogStatusBit.h"
#include "mordu_service/SystemComponentView.h"
#include "vantor/BiosInformation.h"

namespace {

// The result bit a tool status stands for; anything unknown shows as invalid, so a tool
// report never carries the broken header.
int ToolStatusBit(int status) {
  // ToolEntryStatusOf gives null for a status it has no row for, so the pointer must be tested
  // before result_bit is read.
  const EntryStatusRow* row = ToolEntryStatusOf(status);
  return row != nullptr ? row->result_bit : LOG_STATUS_INVALID;
}

// Picks the small picture for a task's row from the same lookup that ToolStatusBit uses for
// headers. There is no fallback picture here: a status without a row gives an empty path.
QString ToolTaskIcon(int status) {
  const EntryStatusRow* row = ToolEntryStatusOf(status);
  return row != nullptr ? row->small_icon : QString();
}

}  // namespace

// Appends to html and never clears it, so several components can be written one after another into
// the same page. A null component returns false before anything is appended.
bool HtmlGenerator::ReadSystemComponentInformation(QString& html,
                                                   mordu_service::SystemComponentView* component,
                                                   bool with_header) {
  if (component == nullptr) return false;
  const mordu_service::SystemComponentInformation information = component->information();
  const std::vector<std::pair<std::string, std::string>> details = information.details;
  if (with_header) {
    // The lookup comes first and the escaping second: a name such as "A&B" has to reach the lookup
    // as it stands, not as "A&amp;B". The same order holds for the details and resources below.
    InsertDeviceHeader(html, HtmlEscaped(GetTranslatedToken(information.name)));
  }
  BeginTable(html);
  for (const auto& detail : details) {
    InsertProperty(html, HtmlEscaped(GetTranslatedToken(detail.first)),
                   HtmlEscaped(GetTranslatedToken(detail.second)), kWhite, kWidth40, kWidth60);
  }
  EndTable(html);
  html += QStringLiteral("<br>");

  const std::vector<mordu_service::SystemComponentResource> resources = component->resources();
  if (!resources.empty()) {
    // The caption has a table of its own, closed before the indent opens, so that only the
    // resource rows below it are indented. Its text is a key of the program's vocabulary, hence no
    // escaping.
    BeginTable(html);
    InsertProperty(html, GetTranslatedToken(LogVocabulary::RESOURCES), QString(), kWhite, kWidth100,
                   kWidth0);
    EndTable(html);
    BeginIdent(html, QStringLiteral("5"), 3);
    BeginTable(html);
    for (size_t i = 0; i < resources.size(); ++i) {
      const mordu_service::SystemComponentResource& resource = resources[i];
      InsertProperty(html, GetTranslatedToken(LogVocabulary::RESOURCE_TYPE),
                     HtmlEscaped(GetTranslatedToken(resource.type)), kWhite, QString(), kWidth100);
      for (const auto& pair : resource.properties) {
        InsertProperty(html, HtmlEscaped(GetTranslatedToken(pair.first)),
                       HtmlEscaped(GetTranslatedToken(pair.second)), kWhite, kWidth40, kWidth60);
      }
      // An empty row separates two resources and none follows the last: three resources get two
      // such rows.
      if (i + 1 < resources.size()) {
        InsertProperty(html, QString(), QString(), kWhite, QString(), kWidth100);
      }
    }
    EndTable(html);
    EndIdent(html, 3);
  }
  return true;
}

// Labels are keys to look up, while the BIOS values are shown as read, escaped but not translated.
// Both failures return before html or the translation context is touched.
bool HtmlGenerator::ReadBiosInformation(QString& html, std::vector<std::string>& labels,
                                        bool full) {
  BiosInformation* bios = get_bios();
  if (bios == nullptr) return false;
  // Rows are paired with the labels by position; a short list cannot be paired.
  if (labels.size() < (full ? 7u : 4u)) return false;
  // GetTranslatedToken is a member that works with this object's context, so the labels are looked
  // up with an empty one and the caller's is put back at the end. A return added between these
  // points must restore it too.
  const QString saved_context = translation_context_;
  translation_context_ = QString();

  auto row = [&](size_t index, const std::string& value) {
    InsertProperty(html, GetTranslatedToken(labels[index]),
                   HtmlEscaped(QString::fromStdString(value)), kWhite, kWidth40, kWidth60);
  };
  BeginTable(html);
  if (full) {
    row(0, bios->model());
    row(1, bios->system_serial_number());
  }
  // The label positions do not shift in the short form: it uses only labels 2 and 3, yet the
  // caller still has to fill 0 and 1, which is why four are required.
  row(2, bios->system_vendor());
  row(3, bios->system_manufacturer());
  if (full) {
    InsertProperty(html, QString(), QString(), kWhite, QString(), kWidth100);
    row(4, bios->bios_version());
    InsertProperty(html, QString(), QString(), kWhite, kWidth40, kWidth60);
    row(5, bios->processor_label());
    row(6, bios->processor_manufacturer());
  }
  EndTable(html);
  translation_context_ = saved_context;
  return true;
}

// Returns the paths of those entries of the folder under which the marker exists. The marker is
// joined without a separator, so it must bring its own: folder "/media", entry "usb" and marker
// "/id.txt" test "/media/usb/id.txt".
QStringList HtmlGenerator::findMediaCurrentlyMount(QString folder, QString marker) {
  QStringList found;
  const QStringList entries = QDir(folder).entryList();
  for (const QString& entry : entries) {
    const QString path = QDir(folder + QStringLiteral("/") + entry).path();
    if (QFile(path + marker).exists()) found.append(path);
  }
  return found;
}

bool HtmlGenerator::ReadToolExecutionLog(QString& html, ToolExecutionLog_* log) {
  if (log == nullptr) return false;
  // CreateLogEntryHeader needs an entry to work on, but a tool report has none. This one is
  // dropped afterwards; only the returned header text is used.
  HtmlLogEntry scratch;
  scratch.broken_ = false;
  // Every text of a tool's report comes from the plug-in: it goes in as text, never as
  // markup, as in the log exports.
  html += CreateLogEntryHeader(scratch, ToolStatusBit(log->status), true,
                               HtmlEscaped(QString::fromStdString(log->title)),
                               HtmlEscaped(QString::fromStdString(log->description)));
  for (ToolExecutionLogEntry_& entry : log->entries) {
    AddToolExecutionEntry(html, &entry);
    BreakLines(html, 3);
  }
  return true;
}

// Writes one entry as header, properties, tasks, message and then children, calling itself for
// each child. An empty part leaves out its table as well, so an entry with none of them is just a
// header.
void HtmlGenerator::AddToolExecutionEntry(QString& html, ToolExecutionLogEntry_* entry) {
  if (entry == nullptr) return;
  InsertDeviceHeader(html, HtmlEscaped(GetTranslatedToken(entry->title)), QString(),
                     ToolStatusBit(entry->status), false, false);
  if (!entry->properties.empty()) {
    BeginTable(html);
    for (const auto& pair : entry->properties) {
      // Property names and values are escaped but not looked up, unlike the entry's title and its
      // task names, which may be translation keys.
      InsertProperty(html, HtmlEscaped(QString::fromStdString(pair.first)),
                     HtmlEscaped(QString::fromStdString(pair.second)), kWhite, kWidth40, kWidth60);
    }
    EndTable(html);
  }
  if (!entry->tasks.empty()) {
    html += QStringLiteral("<br>");
    BeginTestsTable(html);
    for (auto& task : entry->tasks) {
      // Tasks carry no times of their own: every task of an entry shows that entry's start time,
      // and every detail line its end time.
      InsertToolTaskResult(html, &task, &entry->start_time, &entry->end_time);
    }
    EndTestsTable(html);
  }
  if (!entry->message.empty()) {
    html += QStringLiteral("<br>");
    BeginTestsTable(html);
    html += QStringLiteral("<tr bgcolor='#EEEEEE'>");
    html += QStringLiteral("<td>");
    html += HtmlEscaped(QString::fromStdString(entry->message));
    html += QStringLiteral("</td>");
    html += QStringLiteral("</tr>");
    EndTestsTable(html);
  }
  if (!entry->children.empty()) {
    // Each level adds a left margin of 15px inside its parent's block, so a grandchild gets 15 +
    // 15 = 30px. The block and its table are closed only after all children, with their own
    // descendants, are written.
    html += QStringLiteral("<blockquote style='margin: 0px 0px 0px ") + QStringLiteral("15") +
            QStringLiteral("px'>");
    html += QStringLiteral("<table width=100%><tr><td width=100%>");
    for (ToolExecutionLogEntry_& child : entry->children) {
      html += QStringLiteral("<br>");
      AddToolExecutionEntry(html, &child);
    }
    html += QStringLiteral("</td></tr></table>");
    html += QStringLiteral("</blockquote>");
  }
}

// A task is nested pairs: first is its name, second.first holds the status and the result text,
// and second.second the detail lines. It becomes one grey row with name, picture and result, then
// a white row for each detail. A null time only leaves out the "time - " prefix. The caller must
// have opened the tests table.
void HtmlGenerator::InsertToolTaskResult(QString& html, ToolExecutionLogEntry_::Task* task,
                                         qint64* start_time, qint64* end_time) {
  if (task == nullptr) return;
  html += QStringLiteral("<tr bgcolor='#EEEEEE'>");
  html += QStringLiteral("<td width='100%'>");
  if (start_time != nullptr) html += LocaleSafeTimeToString(*start_time) + QStringLiteral(" - ");
  html += HtmlEscaped(GetTranslatedToken(task->first));
  html += QStringLiteral("</td>");
  html += QStringLiteral("<td width='100%' >");
  html +=
      QStringLiteral("<img src='") + ToolTaskIcon(task->second.first.first) + QStringLiteral("'>");
  html += QStringLiteral("</td>");
  html += QStringLiteral("<td width='0%' nowrap='nowrap'>");
  html += HtmlEscaped(GetTranslatedToken(task->second.first.second));
  html += QStringLiteral("</td>");
  html += QStringLiteral("</tr>");
  for (const std::string& detail : task->second.second) {
    // Each word is looked up by itself, so keys inside a sentence are translated. Keeping empty
    // parts preserves the spacing: "a  b" splits into "a", "" and "b", and joining restores both
    // spaces.
    QStringList words = QString::fromStdString(detail).split(QLatin1Char(' '), Qt::KeepEmptyParts);
    for (QString& word : words) word = HtmlEscaped(GetTranslatedToken(word));
    html += QStringLiteral("<tr bgcolor='#FFFFFF'>");
    html += QStringLiteral("<td width='100%'>");
    if (end_time != nullptr) html += LocaleSafeTimeToString(*end_time) + QStringLiteral(" - ");
    html += words.join(QLatin1Char(' '));
    html += QStringLiteral("</td>");
    // Two empty cells fill the picture and result columns, so that a detail row has three cells
    // like the task row above it.
    html += QStringLiteral("<td>");
    html += QStringLiteral("</td>");
    html += QStringLiteral("<td>");
    html += QStringLiteral("</td>");
    html += QStringLiteral("</tr>");
  }
}
