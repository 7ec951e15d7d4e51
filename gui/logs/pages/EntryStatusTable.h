#pragma once

#include <QString>
#include <string>

// What the log pages show for one entry status (HtmlLogEntryStatus): the small picture of
// device headers, index lines and test rows, the big picture and the two texts of the entry
// header, and the result bit the status stands for. The title key is also the result word of a
// test row; broken, which is no test result, has neither a bit nor a word. Tool reports know
// the statuses up to warning only.
struct EntryStatusRow {
  int status;
  QString small_icon;
  QString big_icon;
  std::string title_key;
  std::string subtitle_key;
  int result_bit;
  bool tool_status;
};

// The row of a status; null for a number that is none.
const EntryStatusRow* EntryStatusOf(int status);
// The row that heads an entry with these result bits: broken first, then the bits from failed
// down to not applicable. Null when nothing applies.
const EntryStatusRow* EntryStatusOfResults(int flags, bool broken);
// The row of a test row's result word; an unknown word counts as invalid.
const EntryStatusRow& EntryStatusOfWord(const std::string& word);
// The row of a tool report's status; null for a status tool reports do not know.
const EntryStatusRow* ToolEntryStatusOf(int status);
