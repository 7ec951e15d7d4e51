/*
 * Keeps one fixed table that ties each entry status to its pictures, text keys and result bit, and
 * answers lookups by status number, result bits or result word. Each lookup walks the same rows
 * from the top and takes the first match, so only the search by bits depends on their order.
 */
#include "EntryStatusTable.h"

#include <array>

#include "HtmlGenerator.h"
#include "core/LogVocabulary.h"
#include "core/StatusIcons.h"
#include "logs/reading/LogStatusBit.h"

namespace {

// In the precedence of the entry header.
const std::array<EntryStatusRow, 7>& Rows() {
  // Built on the first call and never changed after, so pointers and references to its rows stay
  // good until the program ends.
  static const std::array<EntryStatusRow, 7> rows = {{
      {ENTRY_BROKEN, StatusIcons::STATUS_ICON_BROKEN, STATUS_ICON_BROKEN_BIG,
       LogVocabulary::LOG_BROKEN_STATUS, LogVocabulary::LOG_BROKEN_DESCRIPTION, 0, false},
      {ENTRY_FAILED, StatusIcons::STATUS_ICON_ERROR, STATUS_ICON_ERROR_BIG, LogVocabulary::FAILED,
       LogVocabulary::LOG_ENTRY_FAILED_MESSAGE, LOG_STATUS_FAILED, true},
      {ENTRY_WARNING, StatusIcons::STATUS_ICON_WARNING, STATUS_ICON_WARNING_BIG,
       LogVocabulary::RESULT_WARNING, LogVocabulary::LOG_ENTRY_WARNING_MESSAGE, LOG_STATUS_WARNING,
       true},
      {ENTRY_ABORTED, StatusIcons::STATUS_ICON_ABORTED, STATUS_ICON_ABORTED_BIG,
       LogVocabulary::ABORTED, LogVocabulary::LOG_ENTRY_ABORTED_MESSAGE, LOG_STATUS_ABORTED, true},
      {ENTRY_SUCCESS, StatusIcons::STATUS_ICON_OK, STATUS_ICON_OK_BIG, LogVocabulary::SUCCESS,
       LogVocabulary::LOG_ENTRY_SUCCESS_MESSAGE, LOG_STATUS_SUCCESS, true},
      {ENTRY_INVALID, StatusIcons::STATUS_ICON_INVALID, STATUS_ICON_INVALID_BIG,
       LogVocabulary::INVALID, LogVocabulary::LOG_ENTRY_INVALID_MESSAGE, LOG_STATUS_INVALID, false},
      {ENTRY_NOT_APPLICABLE, StatusIcons::STATUS_ICON_UNSUPPORTED, STATUS_ICON_UNSUPPORTED_BIG,
       LogVocabulary::NOT_APPLICABLE, LogVocabulary::LOG_ENTRY_NOT_APPLICABLE_MESSAGE,
       LOG_STATUS_NOT_APPLICABLE, true},
  }};
  return rows;
}

}  // namespace

const EntryStatusRow* EntryStatusOf(int status) {
  for (const EntryStatusRow& row : Rows()) {
    if (row.status == status) return &row;
  }
  return nullptr;
}

const EntryStatusRow* EntryStatusOfResults(int flags, bool broken) {
  if (broken) return EntryStatusOf(ENTRY_BROKEN);
  for (const EntryStatusRow& row : Rows()) {
    // Several bits may be set at once: with those of failed and success, the failed row is met
    // first and wins. The broken row's 0 matches no flags.
    if (flags & row.result_bit) return &row;
  }
  return nullptr;
}

const EntryStatusRow& EntryStatusOfWord(const std::string& word) {
  for (const EntryStatusRow& row : Rows()) {
    // Without the test for 0, the title key of broken would be taken for a result word.
    if (row.result_bit != 0 && row.title_key == word) return row;
  }
  // Dereferenced unchecked, so the table must keep its row for ENTRY_INVALID.
  return *EntryStatusOf(ENTRY_INVALID);
}

const EntryStatusRow* ToolEntryStatusOf(int status) {
  const EntryStatusRow* row = EntryStatusOf(status);
  return row != nullptr && row->tool_status ? row : nullptr;
}
