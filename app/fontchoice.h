// app/fontchoice.h — which font family to draw with: the one asked for where the system has it, else
// the system's own. A missing family is not left to the toolkit's substitution, which on some systems
// (Wine, Windows without the family) lands on a symbol font and turns every letter into a glyph.
#pragma once

#include <QString>
#include <QStringList>

enum class FontNeed { Text, FixedPitch };

// The families the system names for its own interface and its fixed-pitch text.
struct SystemFamilies {
    QString general;
    QString fixedPitch;
};

// present: the families installed, as the font database lists them ("Name" or "Name [Foundry]").
QString chooseFamily(const QString &asked, FontNeed need, const QStringList &present,
                     const SystemFamilies &system);
