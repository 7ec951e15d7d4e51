#pragma once

#include <QString>

#include "KavriGuiExport.h"

// The font family the program asks for, and what stands in for it on this platform: a
// family whose widths are close to it, so that texts placed by coordinates keep apart.
namespace KavriFonts {

inline const QString FAMILY = QStringLiteral("Segoe UI");
inline const QString STAND_IN = QStringLiteral("Liberation Sans");

// Maps FAMILY to STAND_IN for every font the program draws with.
KAVRI_GUI_EXPORT void InstallSubstitution();

// A CSS font-family list for pages read elsewhere: `family`, what stands in for it, then
// the generic sans-serif, so that no browser falls back to a serif face.
KAVRI_GUI_EXPORT QString CssFamilyList(const QString& family);

}  // namespace KavriFonts
