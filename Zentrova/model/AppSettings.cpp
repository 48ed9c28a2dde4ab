/*
 * Reads and writes the user settings and the main window's state through a QSettings the caller
 * owns. The readers check the type of a stored value before using it and fall back to a default or
 * to none. The window state goes through three private readers, and the one for the split uses the
 * one for lengths on both its parts. Each setter ends with sync(), so the change is written out at
 * once instead of at some later time.
 */
#include "Zentrova/model/AppSettings.h"

#include "launchd/Brand.h"
#include "tasks/ZentrovaPaths.h"

#include <QFileInfo>
#include <QRect>
#include <QSettings>

#include <algorithm>

using namespace Qt::StringLiterals;

bool AppSettings::describeAI(const QSettings &settings)
{
    const QVariant value = settings.value(QLatin1StringView(describeAIKey));
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    // Only the exact lower-case word turns the setting off; False, 0 or no leave it on.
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
    // Compares only the last folder name of the support path, so the default follows whichever
    // folder ZentrovaPaths picks for this home.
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

// The three keys below start with this group name, so removing the group clears them together.
static const QString mainWindowGroup = u"mainWindow"_s;
static const QString frameKey = u"mainWindow/frame"_s;
static const QString sidebarWidthKey = u"mainWindow/sidebarWidth"_s;
static const QString jobSplitKey = u"mainWindow/jobSplit"_s;

// A length from 0 to largestSide: a number, or a text of digits as the settings file gives it back.
static std::optional<int> length(const QVariant &value)
{
    qint64 number = -1;
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
        number = value.toLongLong();
        break;
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        // Capped at one past the limit before the cast to a signed type: a huge value becomes
        // 16777216 and fails the range check below.
        number = qint64(std::min<quint64>(value.toULongLong(), quint64(AppSettings::largestSide) + 1));
        break;
    case QMetaType::QString: {
        const QString text = value.toString();
        // Digits only: no sign, no blanks, and no more of them than a length can have.
        if (text.isEmpty() || text.size() > 9
            || !std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
            return std::nullopt;
        number = text.toLongLong();
        break;
    }
    default:
        return std::nullopt;
    }
    if (number < 0 || number > AppSettings::largestSide)
        return std::nullopt;
    return int(number);
}

static std::optional<QRect> frame(const QVariant &value)
{
    if (value.typeId() != QMetaType::QRect)
        return std::nullopt;
    // Measured from the corners in 64 bits: a damaged rectangle's own width may not fit an int.
    const QRect rect = value.toRect();
    // For a left edge of 2147480000 and a width of 100000, a right edge that wraps to a negative
    // number makes this result negative, and the frame is refused. The position itself has no
    // limit, so negative corners are kept.
    const qint64 width = qint64(rect.right()) - rect.left() + 1;
    const qint64 height = qint64(rect.bottom()) - rect.top() + 1;
    if (width < 1 || width > AppSettings::largestSide || height < 1 || height > AppSettings::largestSide)
        return std::nullopt;
    return rect;
}

static std::optional<QList<int>> split(const QVariant &value)
{
    // Comma-separated text in the file arrives as a string list, while setMainWindowState stores a
    // variant list; both are accepted.
    if (value.typeId() != QMetaType::QStringList && value.typeId() != QMetaType::QVariantList)
        return std::nullopt;
    const QVariantList parts = value.toList();
    if (parts.size() != 2)
        return std::nullopt;
    QList<int> sizes;
    for (const QVariant &part : parts) {
        const std::optional<int> size = length(part);
        if (!size)
            return std::nullopt;
        sizes.append(*size);
    }
    // One side may be 0, so 0 and 400 are kept, but 0 and 0 count as no split.
    if (sizes.at(0) == 0 && sizes.at(1) == 0)
        return std::nullopt;
    return sizes;
}

MainWindowState AppSettings::mainWindowState(const QSettings &settings)
{
    // The parts are read independently, so a bad frame still leaves a good sidebar width in place.
    return {frame(settings.value(frameKey)), length(settings.value(sidebarWidthKey)), split(settings.value(jobSplitKey))};
}

void AppSettings::setMainWindowState(QSettings &settings, const MainWindowState &state)
{
    // The whole group is written again, so nothing an earlier version kept there stays behind.
    settings.remove(mainWindowGroup);
    if (state.frame)
        settings.setValue(frameKey, *state.frame);
    if (state.sidebarWidth)
        settings.setValue(sidebarWidthKey, *state.sidebarWidth);
    if (state.jobSplit)
        settings.setValue(jobSplitKey, QVariantList(state.jobSplit->begin(), state.jobSplit->end()));
    settings.sync();
}
