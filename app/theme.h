// app/theme.h — the font families the theme draws with, and the style sheets of the theme that are
// set outside the main window.
#pragma once

#include "app/fontchoice.h"

#include <QString>

// The family to draw with for a family the theme asks for: that one where the system draws it, else the
// system's interface or fixed-pitch font, else a listed family of the kind. Decided once per family, at its
// first use (the application must exist by then), so the window's fonts and every sheet that names the family
// agree.
QString themeFamily(const QString &asked, FontNeed need = FontNeed::Text);
QStringList installedFamilies();
// The font database as it is now, for chooseFamily.
FontSystem fontSystem();
// The same decision as themeFamily's, made again from the font database as it is now.
QString availableFamily(const QString &asked, FontNeed need);

QString windowStyleSheet(const QString &uiFont);
QString moreSettingsMenuSheet();
QString sendOptionsMenuSheet();
QString linesPanelSheet();
QString findBarSheet();
// The frame that shows where the keyboard focus is; a button with a sheet of its own adds it to that
// sheet, since its own rules would win over the window's.
QString focusRing();
