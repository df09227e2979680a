// icofile.h — writes Windows icon files.
#pragma once

#include <QImage>
#include <QString>
#include <QVector>

// Writes the images as one icon file, 32 bits per pixel each. Images of 256 pixels are stored as PNG
// (the form that icon readers expect at that size), smaller ones as bitmaps with their AND mask.
// Returns false when the file cannot be written.
bool writeIcoFile(const QString &path, const QVector<QImage> &images);
