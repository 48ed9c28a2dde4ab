#include "launchd/Brand.h"

QString Brand::name()
{
    return QStringLiteral("Pellimore");
}

QString Brand::lowercaseName()
{
    return QStringLiteral("pellimore");
}

QString Brand::agentName()
{
    return QStringLiteral("Pellimore Agent");
}

const QStringList &Brand::formerNames()
{
    // A function-local static is built once, safely when several threads arrive together.
    static const QStringList names{QStringLiteral("Zentrova")};
    return names;
}

QStringList Brand::formerLowercaseNames()
{
    QStringList lowered;
    for (const QString &former : formerNames())
        lowered.append(former.toLower());
    return lowered;
}
