// app/fontchoice.cpp
#include "app/fontchoice.h"

namespace
{

// A family that two foundries supply is listed once for each, its foundry in brackets after the name.
QString withoutFoundry(const QString &listed)
{
    const int bracket = listed.indexOf(QLatin1String(" ["));
    return bracket < 0 ? listed : listed.left(bracket);
}

bool isPresent(const QString &family, const QStringList &present)
{
    for (const QString &listed : present)
        if (withoutFoundry(listed).compare(family, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace

QString chooseFamily(const QString &asked, FontNeed need, const QStringList &present,
                     const SystemFamilies &system)
{
    if (isPresent(asked, present))
        return asked;
    return need == FontNeed::FixedPitch ? system.fixedPitch : system.general;
}
