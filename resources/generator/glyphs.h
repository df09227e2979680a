// glyphs.h — the painters of every image in resources/, one function per picture.
// Each returns a transparent ARGB image of the size the picture is shown at.
#pragma once

#include <QColor>
#include <QImage>

// Glyph colours shared by all pictures: dark on the light-blue theme, white on hover colours.
inline const QColor INK(0x20, 0x20, 0x20);
inline const QColor PAPER(0xff, 0xff, 0xff);

QImage blankImage(int width, int height);

// Title bar (10 x 10) and panel title bar (8 x 8) controls, drawn in the given colour.
QImage minimizeGlyph(const QColor &color);
QImage maximizeGlyph(const QColor &color);
QImage restoreGlyph(const QColor &color);
QImage closeGlyph(const QColor &color);
QImage panelRestoreGlyph(const QColor &color);
QImage panelCloseGlyph(const QColor &color);

// Top bar and send panel buttons.
QImage menuGlyph();
QImage pinGlyph();
QImage refreshGlyph();
QImage chevronGlyph(bool up);
QImage timestampGlyph();
QImage saveGlyph();
QImage eraserGlyph();
QImage clearGlyph();
QImage loopGlyph();

// Theme pictures: 5 x 5 arrows and the 13 x 13 indicators.
enum class ArrowDirection { Up, Down, Left, Right };
enum class IndicatorState { Rest, Hover, Pressed };
QImage arrowGlyph(ArrowDirection direction);
QImage checkBoxIndicator(bool checked, IndicatorState state);
QImage radioButtonIndicator(bool checked, IndicatorState state);

// Icons stored in .ico files.
QImage programIcon(int size);
QImage toolkitBadge();
