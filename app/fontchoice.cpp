// app/fontchoice.cpp
#include "app/fontchoice.h"

#include <QStringList>

namespace
{

// A family that two foundries supply is listed once for each, its foundry in brackets after the name.
QString withoutFoundry(const QString &listed)
{
    const int bracket = listed.indexOf(QLatin1String(" ["));
    return bracket < 0 ? listed : listed.left(bracket);
}

bool sameFamily(const QString &a, const QString &b)
{
    return withoutFoundry(a).compare(withoutFoundry(b), Qt::CaseInsensitive) == 0;
}

bool isListedScalable(const QString &family, const FontSystem &system)
{
    for (const ListedFamily &listed : system.listed)
        if (sameFamily(listed.name, family))
            return listed.scalable;
    return false;
}

bool isDrawn(const QString &family, const FontSystem &system)
{
    return !family.isEmpty() &&
           (sameFamily(system.drawnFamily(family), family) || isListedScalable(family, system));
}

// Neither the font database nor a style hint tells a sans-serif face apart under Wine (a hint is
// drawn in the same first face as a missing name), so the listed name says it.
bool isSansSerif(const ListedFamily &listed)
{
    return !listed.fixedPitch &&
           withoutFoundry(listed.name).split(QLatin1Char(' ')).contains(QLatin1String("Sans"));
}

} // namespace

QString chooseFamily(const QString &asked, FontNeed need, const FontSystem &system)
{
    const bool fixed = need == FontNeed::FixedPitch;
    const QString own = fixed ? system.own.fixedPitch : system.own.general;
    for (const QString &family : {asked, own})
        if (isDrawn(family, system))
            return family;
    for (const ListedFamily &listed : system.listed)
        if ((fixed ? listed.fixedPitch : isSansSerif(listed)) && isDrawn(listed.name, system))
            return withoutFoundry(listed.name);
    return own;
}
