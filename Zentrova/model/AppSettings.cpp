#include "Zentrova/model/AppSettings.h"

#include "launchd/Brand.h"
#include "tasks/ZentrovaPaths.h"

#include <QFileInfo>
#include <QSettings>

using namespace Qt::StringLiterals;

bool AppSettings::describeAI(const QSettings &settings)
{
    const QVariant value = settings.value(QLatin1StringView(describeAIKey));
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    if (value.typeId() == QMetaType::QString) {
        const QString text = value.toString();
        if (text == u"false")
            return false;
    }
    return true;
}

QString AppSettings::minePrefixes(const QSettings &settings, const QString &home)
{
    const QVariant value = settings.value(QLatin1StringView(minePrefixesKey));
    if (value.typeId() == QMetaType::QString)
        return value.toString();
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(u", "_s);
    return defaultMinePrefixes(home);
}

QString AppSettings::defaultMinePrefixes(const QString &home)
{
    if (QFileInfo(ZentrovaPaths(home).support).fileName() == Brand::name())
        return u"local."_s;
    return u"com.orbex42., local."_s;
}

void AppSettings::setDescribeAI(QSettings &settings, bool on)
{
    settings.setValue(QLatin1StringView(describeAIKey), on);
    settings.sync();
}

void AppSettings::setMinePrefixes(QSettings &settings, const QString &text)
{
    settings.setValue(QLatin1StringView(minePrefixesKey), text);
    settings.sync();
}
