#pragma once

#include <QString>

// Status pictures of test rows and reports. The file names differ in their underscores
// ("icn_OK16x16" against "icn_Invalid_16x16"); the resource file uses these exact names.
namespace StatusIcons {

inline const QString SMALL_LOADING_ANIMATION =
    QStringLiteral(":/kavri/Resources/Images/General/smallLoading.gif");
inline const QString STATUS_ICON_OK =
    QStringLiteral(":/kavri/Resources/Images/Statuses/icn_OK16x16.png");
inline const QString STATUS_ICON_ERROR =
    QStringLiteral(":/kavri/Resources/Images/Statuses/icn_Error16x16.png");
inline const QString STATUS_ICON_UNSUPPORTED =
    QStringLiteral(":/kavri/Resources/Images/Statuses/icn_Unsupported16x16.png");
inline const QString STATUS_ICON_WARNING =
    QStringLiteral(":/kavri/Resources/Images/Statuses/icn_Warning16x16.png");
inline const QString STATUS_ICON_ABORTED =
    QStringLiteral(":/kavri/Resources/Images/Statuses/icn_Aborted16x16.png");
inline const QString STATUS_ICON_INVALID =
    QStringLiteral(":/kavri/Resources/Images/Statuses/icn_Invalid_16x16.png");
inline const QString STATUS_ICON_BROKEN =
    QStringLiteral(":/kavri/Resources/Images/Statuses/icn_Broken_16x16.png");

}  // namespace StatusIcons
