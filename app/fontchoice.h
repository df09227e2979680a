// app/fontchoice.h — which font family to draw with: the one asked for where the system really draws
// it, else the system's own, else a family the system lists of the kind needed. A family only counts
// when a font asked for by its name is drawn in it: a listed name can stand for nothing (under Wine
// "MS Shell Dlg 2" names Tahoma, which may be missing), and the toolkit's substitution then lands on
// whatever face comes first, a symbol or math font.
#pragma once

#include <QString>
#include <QVector>

#include <functional>

enum class FontNeed { Text, FixedPitch };

// The families the system names for its own interface and its fixed-pitch text.
struct SystemFamilies {
    QString general;
    QString fixedPitch;
};

// A family as the font database lists it ("Name" or "Name [Foundry]"). scalable: the database has a
// face behind the name that it can draw at any size (an alias the platform resolves, as fontconfig's
// "Monospace", is one; a name the toolkit lists without a face is not).
struct ListedFamily {
    QString name;
    bool fixedPitch = false;
    bool scalable = false;
};

struct FontSystem {
    QVector<ListedFamily> listed;
    SystemFamilies own;
    // The family a font asked for by this name is drawn in.
    std::function<QString(const QString &)> drawnFamily;
};

QString chooseFamily(const QString &asked, FontNeed need, const FontSystem &system);
