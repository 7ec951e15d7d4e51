/*
 * Shared names, resource paths and texts, declared inline so that all source files including them
 * use one object; paths starting with ":/" are looked up in Qt's resource system, not on disk.
 */
#pragma once

#include <QString>

// Single constants of the graphical program.
inline const QString APPLICATION_TITLE = QStringLiteral("Kavri");
inline const QString DEFAULT_LOG_EXPORT_FILE = QStringLiteral("harvel_diagnostics_log.html");
inline const QString PATH_SLASH = QStringLiteral("/");
inline const QString POPUP_MASK_IMAGE =
    QStringLiteral(":/kavri/Resources/Images/General/pop_up_mask.png");
inline const QString QUESTION_ICON_IMAGE =
    QStringLiteral(":/kavri/Resources/Images/General/icnQuestion.png");
inline const QString LOADING_ANIMATION_IMAGE =
    QStringLiteral(":/kavri/Resources/Images/General/imgAnimatedLoading.gif");
inline const QString EMPTY_TEXT = QStringLiteral("");
