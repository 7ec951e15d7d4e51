#pragma once

#include <QString>

// The cell widths and background of a property row (name and value), the same on entry pages
// and on device, BIOS and tool reports.
const QString kWidth40 = QStringLiteral("width='40%'");
const QString kWidth60 = QStringLiteral("width='60%'");
const QString kWidth100 = QStringLiteral("width='100%'");
const QString kWidth0 = QStringLiteral("width='0%'");
const QString kWhite = QStringLiteral("#FFFFFF");
