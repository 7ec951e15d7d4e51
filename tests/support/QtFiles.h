#pragma once
#include <QString>

namespace harvel_test {

// A file's or a resource's text, read as UTF-8; empty when it cannot be opened.
QString ReadText(const QString& path);

}  // namespace harvel_test
