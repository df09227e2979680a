// persist/layoutenvelope.h — UILayout.dat: the window geometry and the dock state in an envelope of
// our own (magic tag, version, two length-prefixed byte arrays), so a file in any other form is refused.
#pragma once

#include "persist/failure.h"

#include <QByteArray>
#include <utility>

QByteArray packLayout(const QByteArray &geometry, const QByteArray &state);
// Throws Failure with a message for anything packLayout did not write (empty, truncated, foreign).
std::pair<QByteArray, QByteArray> unpackLayout(const QByteArray &file);
