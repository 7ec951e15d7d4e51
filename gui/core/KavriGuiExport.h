#pragma once

#include <QtGlobal>

// Classes and functions that tool plug-ins link against carry this mark.
#if defined(KAVRI_GUI_LIBRARY)
#define KAVRI_GUI_EXPORT Q_DECL_EXPORT
#else
#define KAVRI_GUI_EXPORT Q_DECL_IMPORT
#endif
