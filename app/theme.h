// app/theme.h — the font families the theme draws with, and the style sheets of the theme that are
// set outside the main window.
#pragma once

#include "app/fontchoice.h"

#include <QString>

// The theme's colours that the parts with sheets or paint of their own use, named for what they mark.
namespace ThemeColor
{
inline constexpr char HOVER[] = "#51c0d1";         // a flat button under the pointer
inline constexpr char PRESSED[] = "#b8e5f1";       // a flat button held down
inline constexpr char TOGGLE_ON[] = "#3a9ecc";     // a toggle that is on; the counters' frame
inline constexpr char CLOSE_HOVER[] = "#ea5e00";   // the close button under the pointer; the logging dot
inline constexpr char CLOSE_PRESSED[] = "#994005"; // the close button held down
inline constexpr char BACKGROUND[] = "#99d9ea";    // the window's ground; the matches of a find
inline constexpr char BUTTON[] = "#30a7b8";        // the window's buttons; the current match of a find
inline constexpr char BUTTON_TEXT[] = "#ffffff";   // text on a button and on the current match
inline constexpr char TEXT[] = "#202020";
inline constexpr char ACTIVE[] = "#0072BB"; // a running loop: the loop toggle, the send button; an open port
inline constexpr char ACTIVE_HOVER[] = "#0088e0";
inline constexpr char ACTIVE_PRESSED[] = "#015f9b";
inline constexpr char SWITCH_OFF[] = "#6F7A7E"; // the open switch of a closed port
inline constexpr char SWITCH_KNOB[] = "#FEFEFE";
inline constexpr char POPUP[] = "#b8e5f1"; // the ground of balloons and of the rename box
// The log's text: a line's time, received data, sent data.
inline constexpr char LOG_TIMESTAMP[] = "#800000";
inline constexpr char LOG_RECEIVED[] = "#000000";
inline constexpr char LOG_SENT[] = "#0000ff";
} // namespace ThemeColor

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
