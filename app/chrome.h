// app/chrome.h — window-chrome arithmetic that needs no window.
#pragma once

#include <QPoint>
#include <QSize>

// The top-left corner that centres a frame of `frame` on a screen of `screen`, measured from (0, 0);
// halves are rounded down, also below zero.
QPoint centredPosition(const QSize &screen, const QSize &frame);
