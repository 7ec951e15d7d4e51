#pragma once

#include <QLatin1String>

#include "core/KavriGuiExport.h"

// The widgets that look the same wherever they stand: push buttons by their look. Exported,
// since tool plug-ins build buttons too.
class KAVRI_GUI_EXPORT KavriLook {
 public:
  // The four push-button looks, chosen by accessible name; the window's style sheet draws
  // them. Constant-initialised, so that other constants may be built from them.
  static constexpr QLatin1String WHITE_BUTTON{"white_button"};
  static constexpr QLatin1String BLACK_BUTTON{"black_button"};
  static constexpr QLatin1String WHITE_ARROW_BUTTON{"white_arrow_button"};
  static constexpr QLatin1String SMALL_WHITE_ARROW_BUTTON{"small_white_arrow_button"};
};
