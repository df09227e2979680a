// app/theme.h — the style sheets of the theme that are set outside the main window.
#pragma once

#include <QString>

QString windowStyleSheet(const QString &uiFont);
QString moreSettingsMenuSheet();
QString sendOptionsMenuSheet();
QString linesPanelSheet();
QString findBarSheet();
