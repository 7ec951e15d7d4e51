/*
 * Registers a substitute family with Qt and builds CSS lists: "Segoe UI" gives "Segoe UI,
 * Liberation Sans, sans-serif", other families skip the middle entry.
 */
#include "KavriFonts.h"

#include <QFont>
#include <QStringList>

namespace KavriFonts {

void InstallSubstitution() { QFont::insertSubstitution(FAMILY, STAND_IN); }

QString CssFamilyList(const QString& family) {
  QStringList families{family};
  if (family == FAMILY) families << STAND_IN;
  families << QStringLiteral("sans-serif");
  return families.join(QStringLiteral(", "));
}

}  // namespace KavriFonts
