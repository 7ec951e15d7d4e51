#include "HtmlLogEntry.h"

HtmlLogEntry::~HtmlLogEntry() {
  title_.clear();
  date_.clear();
  id_.clear();
  html_.clear();
}
