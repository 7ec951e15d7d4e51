#pragma once

#include <QVector>

#include "core/KavriGuiExport.h"
#include "logs/reading/HtmlLogEntry.h"
#include "logs/reading/LogEntryRecords.h"

// The entries of a list read as records (LogsReader::set_records): `heads` holds each entry
// but its page, `records` what its page is built from, in step. An entry past the records
// is its head as it stands.

// Entry i with its whole page, as an export writes it. It touches no widget, so an export
// builds it on a thread of its own while the list stays as it is.
KAVRI_GUI_EXPORT HtmlLogEntry WholeRecordedEntry(const QVector<HtmlLogEntry>& heads,
                                                 const LogEntryRecords& records, int i);
// The same with its page as the log screens show it (HtmlGenerator::ShownHtml), built in a
// time that grows with what the page shows rather than with what the entry holds. Show it
// with HtmlGenerator::ShowShownPage.
KAVRI_GUI_EXPORT HtmlLogEntry ShownRecordedEntry(const QVector<HtmlLogEntry>& heads,
                                                 const LogEntryRecords& records, int i);
