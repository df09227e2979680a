// tst_resources.cpp — the compiled-in bundle: every picture at its path and size, the icon files in the
// form the desktop reads, and the pictures that must tell states or directions apart doing so.
#include <QtTest>

#include <QFile>
#include <QIcon>
#include <QImage>
#include <QImageReader>
#include <QSet>

// The bundle sits in a static library, so nothing pulls its registration in unless asked for.
static void registerBundle()
{
    Q_INIT_RESOURCE(resources);
}

namespace
{

QImage load(const QString &path)
{
    return QImage(path).convertToFormat(QImage::Format_ARGB32);
}

// Pixels that carry the glyph, whatever their colour.
QSet<int> inkedPixels(const QImage &image)
{
    QSet<int> inked;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) > 0)
                inked.insert(y * image.width() + x);
        }
    }
    return inked;
}

// Width of the solid part of one row (or height of one column), from the first to the last solid pixel.
int solidSpan(const QImage &image, int line, bool row)
{
    const int length = row ? image.width() : image.height();
    int first = -1, last = -1;
    for (int i = 0; i < length; ++i) {
        const QRgb pixel = row ? image.pixel(i, line) : image.pixel(line, i);
        if (qAlpha(pixel) >= 128) {
            if (first < 0)
                first = i;
            last = i;
        }
    }
    return first < 0 ? 0 : last - first + 1;
}

quint16 le16(const QByteArray &data, int at)
{
    return quint16(quint8(data[at]) | quint8(data[at + 1]) << 8);
}

quint32 le32(const QByteArray &data, int at)
{
    return quint32(le16(data, at)) | quint32(le16(data, at + 2)) << 16;
}

} // namespace

class TestResources : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void pictureHasItsSize_data();
    void pictureHasItsSize();
    void arrowPointsAsNamed_data();
    void arrowPointsAsNamed();
    void activeGlyphIsInactiveRecoloured_data();
    void activeGlyphIsInactiveRecoloured();
    void indicatorStatesDiffer_data();
    void indicatorStatesDiffer();
    void iconFileHoldsItsImages_data();
    void iconFileHoldsItsImages();
    void programIconServesEverySize();
    void defaultLayoutOpensReadOnly();
};

void TestResources::initTestCase()
{
    registerBundle();
}

void TestResources::pictureHasItsSize_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QSize>("size");
    const struct {
        const char *path;
        int side;
    } pictures[] = {
        {":/menu.png", 20},
        {":/pin.png", 24},
        {":/minimize2_inactive.png", 10},
        {":/minimize2_active.png", 10},
        {":/maximize2_inactive.png", 10},
        {":/maximize2_active.png", 10},
        {":/restore2_inactive.png", 10},
        {":/restore2_active.png", 10},
        {":/close2_inactive.png", 10},
        {":/close2_active.png", 10},
        {":/refresh.png", 20},
        {":/up.png", 23},
        {":/down.png", 23},
        {":/timestamp.png", 20},
        {":/save.png", 20},
        {":/eraser.png", 20},
        {":/clear.png", 15},
        {":/loop.png", 20},
        {":/downarrow.png", 5},
        {":/uparrow.png", 5},
        {":/leftarrow.png", 5},
        {":/rightarrow.png", 5},
        {":/checkbox_unchecked.png", 13},
        {":/checkbox_unchecked_hover.png", 13},
        {":/checkbox_unchecked_pressed.png", 13},
        {":/checkbox_checked.png", 13},
        {":/checkbox_checked_hover.png", 13},
        {":/checkbox_checked_pressed.png", 13},
        {":/radiobutton_unchecked.png", 13},
        {":/radiobutton_unchecked_hover.png", 13},
        {":/radiobutton_unchecked_pressed.png", 13},
        {":/radiobutton_checked.png", 13},
        {":/radiobutton_checked_hover.png", 13},
        {":/radiobutton_checked_pressed.png", 13},
        {":/restore_inactive.png", 8},
        {":/restore_active.png", 8},
        {":/close_inactive.png", 8},
        {":/close_active.png", 8},
    };
    for (const auto &picture : pictures)
        QTest::newRow(picture.path) << QString(picture.path) << QSize(picture.side, picture.side);
}

// Each picture is a PNG with transparency at its exact size, and shows something.
void TestResources::pictureHasItsSize()
{
    QFETCH(QString, path);
    QFETCH(QSize, size);
    QImageReader reader(path);
    QCOMPARE(reader.format(), QByteArray("png"));
    const QImage image = reader.read();
    QVERIFY2(!image.isNull(), qPrintable(reader.errorString()));
    QCOMPARE(image.size(), size);
    QVERIFY(image.hasAlphaChannel());
    QVERIFY(!inkedPixels(image.convertToFormat(QImage::Format_ARGB32)).isEmpty());
}

void TestResources::arrowPointsAsNamed_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("vertical");
    QTest::addColumn<bool>("towardsEnd"); // points down or right
    QTest::newRow("downarrow") << ":/downarrow.png" << true << true;
    QTest::newRow("uparrow") << ":/uparrow.png" << true << false;
    QTest::newRow("rightarrow") << ":/rightarrow.png" << false << true;
    QTest::newRow("leftarrow") << ":/leftarrow.png" << false << false;
    QTest::newRow("down") << ":/down.png" << true << true;
    QTest::newRow("up") << ":/up.png" << true << false;
}

// An arrow or chevron is narrow at its point and wide at its back: a swapped pair of files fails here.
void TestResources::arrowPointsAsNamed()
{
    QFETCH(QString, path);
    QFETCH(bool, vertical);
    QFETCH(bool, towardsEnd);
    const QImage image = load(path);
    const int lines = vertical ? image.height() : image.width();
    QVector<int> spans;
    for (int line = 0; line < lines; ++line) {
        const int span = solidSpan(image, line, vertical);
        if (span > 0)
            spans << span;
    }
    QVERIFY(spans.size() >= 2);
    const int point = towardsEnd ? spans.last() : spans.first();
    const int back = towardsEnd ? spans.first() : spans.last();
    QVERIFY2(point < back, qPrintable(QString("point %1, back %2").arg(point).arg(back)));
}

void TestResources::activeGlyphIsInactiveRecoloured_data()
{
    QTest::addColumn<QString>("name");
    for (const char *name : {"minimize2", "maximize2", "restore2", "close2", "restore", "close"})
        QTest::newRow(name) << QString(name);
}

// Under the mouse a button swaps to its _active picture: the same shape, in the colour for its hover
// background, so the glyph neither jumps nor changes.
void TestResources::activeGlyphIsInactiveRecoloured()
{
    QFETCH(QString, name);
    const QImage inactive = load(":/" + name + "_inactive.png");
    const QImage active = load(":/" + name + "_active.png");
    QCOMPARE(inkedPixels(active), inkedPixels(inactive));
    QVERIFY(active != inactive);
}

void TestResources::indicatorStatesDiffer_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("checkbox") << "checkbox";
    QTest::newRow("radiobutton") << "radiobutton";
}

// The six states of an indicator are six different pictures.
void TestResources::indicatorStatesDiffer()
{
    QFETCH(QString, kind);
    QVector<QImage> states;
    for (const char *state :
         {"unchecked", "unchecked_hover", "unchecked_pressed", "checked", "checked_hover", "checked_pressed"})
        states << load(QString(":/%1_%2.png").arg(kind, state));
    for (int i = 0; i < states.size(); ++i) {
        for (int j = i + 1; j < states.size(); ++j)
            QVERIFY2(states[i] != states[j], qPrintable(QString("states %1 and %2 alike").arg(i).arg(j)));
    }
}

void TestResources::iconFileHoldsItsImages_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QList<int>>("sizes");
    QTest::newRow("program icon") << ":/kolvane-icon/kolvane.ico"
                                  << QList<int>{256, 128, 64, 48, 32, 24, 20, 16};
    QTest::newRow("toolkit badge") << ":/qt_logo_16.ico" << QList<int>{16};
}

// The file's own directory says 32 bits for every image and the 256 image is PNG inside the file;
// the toolkit's reader then finds every image, with the transparency of the rounded corners kept.
void TestResources::iconFileHoldsItsImages()
{
    QFETCH(QString, path);
    QFETCH(QList<int>, sizes);

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray data = file.readAll();
    QVERIFY(data.size() >= 6 + 16 * sizes.size());
    QCOMPARE(le16(data, 0), quint16(0));
    QCOMPARE(le16(data, 2), quint16(1));
    QCOMPARE(int(le16(data, 4)), sizes.size());
    for (int i = 0; i < sizes.size(); ++i) {
        const int entry = 6 + 16 * i;
        const int width = quint8(data[entry]) == 0 ? 256 : quint8(data[entry]);
        QCOMPARE(width, sizes[i]);
        QCOMPARE(le16(data, entry + 6), quint16(32));
        const quint32 offset = le32(data, entry + 12);
        QVERIFY(offset + le32(data, entry + 8) <= quint32(data.size()));
        const QByteArray image = data.mid(offset, 16);
        if (width == 256) {
            QVERIFY(image.startsWith("\x89PNG\r\n\x1a\n"));
        } else {
            QCOMPARE(le32(data, offset), quint32(40));            // BITMAPINFOHEADER
            QCOMPARE(le32(data, offset + 8), quint32(2 * width)); // colour rows and mask rows
            QCOMPARE(le16(data, offset + 14), quint16(32));
        }
    }

    QImageReader reader(path);
    QCOMPARE(reader.format(), QByteArray("ico"));
    QCOMPARE(reader.imageCount(), sizes.size());
    for (int i = 0; i < sizes.size(); ++i) {
        QVERIFY(reader.jumpToImage(i));
        const QImage image = reader.read().convertToFormat(QImage::Format_ARGB32);
        QVERIFY2(!image.isNull(), qPrintable(reader.errorString()));
        QCOMPARE(image.size(), QSize(sizes[i], sizes[i]));
        QVERIFY(image.hasAlphaChannel());
        QVERIFY(qAlpha(image.pixel(0, 0)) < 64);
        QCOMPARE(qAlpha(image.pixel(sizes[i] / 2, sizes[i] / 2)), 255);
    }
}

// The window, the About box and the dialogs take the program icon at whatever size they ask for.
void TestResources::programIconServesEverySize()
{
    const QIcon icon(":/kolvane-icon/kolvane.ico");
    const QList<QSize> available = icon.availableSizes();
    for (int side : {256, 128, 64, 48, 32, 24, 20, 16}) {
        QVERIFY2(available.contains(QSize(side, side)), qPrintable(QString::number(side)));
        QCOMPARE(icon.pixmap(side, side).size(), QSize(side, side));
    }
}

void TestResources::defaultLayoutOpensReadOnly()
{
    QFile layout(":/default_layout.dat");
    QVERIFY(layout.open(QIODevice::ReadOnly));
}

QTEST_MAIN(TestResources)
#include "tst_resources.moc"
