// icofile.cpp — Windows icon files: an ICONDIR, one ICONDIRENTRY per image, then the image data.
#include "icofile.h"

#include <QBuffer>
#include <QDataStream>
#include <QFile>

namespace
{

// A 32-bit DIB as icons hold it: BITMAPINFOHEADER with twice the height (colour rows, then mask rows),
// BGRA rows bottom-up, then the 1-bit AND mask, each row padded to 4 bytes, set where fully transparent.
QByteArray bitmapData(const QImage &source)
{
    const QImage image = source.convertToFormat(QImage::Format_ARGB32);
    const int w = image.width();
    const int h = image.height();
    const int maskStride = ((w + 31) / 32) * 4;

    QByteArray data;
    QDataStream out(&data, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    out << quint32(40) << qint32(w) << qint32(2 * h) << quint16(1) << quint16(32) << quint32(0)
        << quint32(w * h * 4 + maskStride * h) << qint32(0) << qint32(0) << quint32(0) << quint32(0);
    for (int y = h - 1; y >= 0; --y) {
        const QRgb *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < w; ++x)
            out << quint8(qBlue(row[x])) << quint8(qGreen(row[x])) << quint8(qRed(row[x]))
                << quint8(qAlpha(row[x]));
    }
    for (int y = h - 1; y >= 0; --y) {
        const QRgb *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        QByteArray mask(maskStride, '\0');
        for (int x = 0; x < w; ++x) {
            if (qAlpha(row[x]) == 0)
                mask[x / 8] = char(mask.at(x / 8) | (0x80 >> (x % 8)));
        }
        out.writeRawData(mask.constData(), mask.size());
    }
    return data;
}

QByteArray pngData(const QImage &image)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.convertToFormat(QImage::Format_ARGB32).save(&buffer, "PNG");
    return data;
}

} // namespace

bool writeIcoFile(const QString &path, const QVector<QImage> &images)
{
    QVector<QByteArray> blobs;
    for (const QImage &image : images)
        blobs << (image.width() >= 256 ? pngData(image) : bitmapData(image));

    QByteArray file;
    QDataStream out(&file, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    out << quint16(0) << quint16(1) << quint16(images.size());
    quint32 offset = 6 + 16 * images.size();
    for (int i = 0; i < images.size(); ++i) {
        // A width or height of 256 is written as 0: the field is one byte.
        out << quint8(images[i].width() & 0xff) << quint8(images[i].height() & 0xff) << quint8(0) << quint8(0)
            << quint16(1) << quint16(32) << quint32(blobs[i].size()) << quint32(offset);
        offset += blobs[i].size();
    }
    for (const QByteArray &blob : blobs)
        out.writeRawData(blob.constData(), blob.size());

    QFile target(path);
    if (!target.open(QIODevice::WriteOnly))
        return false;
    return target.write(file) == file.size() && target.flush();
}
