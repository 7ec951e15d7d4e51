#pragma once

#include <QString>

// Texts and pictures of the splash and about screens.
namespace AboutConstants {

inline const QString VERSION_FORMAT = QStringLiteral("%1.%2.%3");
inline const QString REVISION_FORMAT = QStringLiteral("Revision: %1");
// "%1" takes the year.
inline const QString ABOUT_NOTICE_FORMAT = QStringLiteral(
    "Copyright \u00a9 %1 Harvel. All rights reserved.\n"
    "For testing Harvel computers and their components.\n"
    "Copying or use without Harvel's consent is prohibited.");
inline const QString PRODUCT_TITLE = QStringLiteral("Harvel Diagnostics");

// Pen colours of the splash painter, in the order it draws its four texts.
inline const QString VERSION_COLOR = QStringLiteral("#da2c36");
inline const QString REVISION_COLOR = QStringLiteral("#ffffff");
inline const QString NOTICE_COLOR = QStringLiteral("#ffffff");
inline const QString TITLE_COLOR = QStringLiteral("#ffffff");

inline const QString SPLASH_IMAGE =
    QStringLiteral(":/kavri/Resources/Images/General/KavriSplashAboutScreen.png");
inline const QString SPLASH_MASK_IMAGE =
    QStringLiteral(":/kavri/Resources/Images/General/KavriSplashAboutScreenMask.png");

}  // namespace AboutConstants
