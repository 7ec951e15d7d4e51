/*
 * Reads the file whole; an empty file and a failed open look alike.
 */
#include "support/QtFiles.h"

#include <QFile>

namespace harvel_test {

QString ReadText(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return QString();
  return QString::fromUtf8(file.readAll());
}

}  // namespace harvel_test
