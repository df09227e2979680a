// app/theme.h — the style sheets of the theme that are set outside the main window.
#pragma once

#include <QString>

QString windowStyleSheet(const QString &uiFont);
QString moreSettingsMenuSheet();
QString sendOptionsMenuSheet();
QString linesPanelSheet();
QString findBarSheet();
// The frame that shows where the keyboard focus is; a button with a sheet of its own adds it to that
// sheet, since its own rules would win over the window's.
QString focusRing();
