// draw_resources.cpp — paints every image of the resource bundle and writes it into the folder named on
// the command line (resources/ of the source tree; redraw.sh runs it). default_layout.dat is not an
// image and is left alone. Painting into images needs no application object and no display.
#include "glyphs.h"
#include "icofile.h"

#include <QDir>
#include <QImage>
#include <QTextStream>

#include <functional>
#include <utility>
#include <vector>

namespace
{

// Hover colours of the buttons the _active pictures are shown on: white reads on all of them.
const QColor ON_HOVER = PAPER;

std::vector<std::pair<QString, std::function<QImage()>>> pictures()
{
    using State = IndicatorState;
    return {
        {"menu.png", menuGlyph},
        {"pin.png", pinGlyph},
        {"minimize2_inactive.png", [] { return minimizeGlyph(INK); }},
        {"minimize2_active.png", [] { return minimizeGlyph(ON_HOVER); }},
        {"maximize2_inactive.png", [] { return maximizeGlyph(INK); }},
        {"maximize2_active.png", [] { return maximizeGlyph(ON_HOVER); }},
        {"restore2_inactive.png", [] { return restoreGlyph(INK); }},
        {"restore2_active.png", [] { return restoreGlyph(ON_HOVER); }},
        {"close2_inactive.png", [] { return closeGlyph(INK); }},
        {"close2_active.png", [] { return closeGlyph(ON_HOVER); }},
        {"refresh.png", refreshGlyph},
        {"up.png", [] { return chevronGlyph(true); }},
        {"down.png", [] { return chevronGlyph(false); }},
        {"timestamp.png", timestampGlyph},
        {"save.png", saveGlyph},
        {"eraser.png", eraserGlyph},
        {"clear.png", clearGlyph},
        {"loop.png", loopGlyph},
        {"downarrow.png", [] { return arrowGlyph(ArrowDirection::Down); }},
        {"uparrow.png", [] { return arrowGlyph(ArrowDirection::Up); }},
        {"leftarrow.png", [] { return arrowGlyph(ArrowDirection::Left); }},
        {"rightarrow.png", [] { return arrowGlyph(ArrowDirection::Right); }},
        {"checkbox_unchecked.png", [] { return checkBoxIndicator(false, State::Rest); }},
        {"checkbox_unchecked_hover.png", [] { return checkBoxIndicator(false, State::Hover); }},
        {"checkbox_unchecked_pressed.png", [] { return checkBoxIndicator(false, State::Pressed); }},
        {"checkbox_checked.png", [] { return checkBoxIndicator(true, State::Rest); }},
        {"checkbox_checked_hover.png", [] { return checkBoxIndicator(true, State::Hover); }},
        {"checkbox_checked_pressed.png", [] { return checkBoxIndicator(true, State::Pressed); }},
        {"radiobutton_unchecked.png", [] { return radioButtonIndicator(false, State::Rest); }},
        {"radiobutton_unchecked_hover.png", [] { return radioButtonIndicator(false, State::Hover); }},
        {"radiobutton_unchecked_pressed.png", [] { return radioButtonIndicator(false, State::Pressed); }},
        {"radiobutton_checked.png", [] { return radioButtonIndicator(true, State::Rest); }},
        {"radiobutton_checked_hover.png", [] { return radioButtonIndicator(true, State::Hover); }},
        {"radiobutton_checked_pressed.png", [] { return radioButtonIndicator(true, State::Pressed); }},
        {"restore_inactive.png", [] { return panelRestoreGlyph(INK); }},
        {"restore_active.png", [] { return panelRestoreGlyph(ON_HOVER); }},
        {"close_inactive.png", [] { return panelCloseGlyph(INK); }},
        {"close_active.png", [] { return panelCloseGlyph(ON_HOVER); }},
    };
}

const int PROGRAM_ICON_SIZES[] = {256, 128, 64, 48, 32, 24, 20, 16};

QVector<QImage> programIconSizes()
{
    QVector<QImage> images;
    for (int size : PROGRAM_ICON_SIZES)
        images << programIcon(size);
    return images;
}

// The program icon for the desktop's icon theme (hicolor): one PNG per size, kolvane-<size>.png. The
// theme has no 20 px folder, so that size stays in the icon file only.
bool writeIconPngs(const QDir &target, QTextStream &err)
{
    bool ok = true;
    for (int size : PROGRAM_ICON_SIZES) {
        if (size == 20)
            continue;
        const QString path = target.filePath(QStringLiteral("kolvane-%1.png").arg(size));
        if (!programIcon(size).convertToFormat(QImage::Format_ARGB32).save(path, "PNG")) {
            err << "cannot write " << path << "\n";
            ok = false;
        }
    }
    return ok;
}

} // namespace

int main(int argc, char *argv[])
{
    QTextStream err(stderr);
    if (argc == 3 && QByteArray(argv[1]) == "--icons")
        return writeIconPngs(QDir(QString::fromLocal8Bit(argv[2])), err) ? 0 : 1;
    if (argc != 2) {
        err << "usage: draw_resources <resources folder>\n"
               "       draw_resources --icons <folder of the program's PNG icons>\n";
        return 2;
    }
    const QDir target(QString::fromLocal8Bit(argv[1]));
    if (!target.mkpath("kolvane-icon")) {
        err << "cannot create " << target.filePath("kolvane-icon") << "\n";
        return 1;
    }

    bool ok = true;
    for (const auto &[name, paint] : pictures()) {
        // Straight ARGB keeps the PNG's colours exact where antialiasing left partial alpha.
        if (!paint().convertToFormat(QImage::Format_ARGB32).save(target.filePath(name), "PNG")) {
            err << "cannot write " << target.filePath(name) << "\n";
            ok = false;
        }
    }
    const std::pair<QString, QVector<QImage>> icons[] = {
        {"kolvane-icon/kolvane.ico", programIconSizes()},
        {"qt_logo_16.ico", {toolkitBadge()}},
    };
    for (const auto &[name, images] : icons) {
        if (!writeIcoFile(target.filePath(name), images)) {
            err << "cannot write " << target.filePath(name) << "\n";
            ok = false;
        }
    }
    return ok ? 0 : 1;
}
