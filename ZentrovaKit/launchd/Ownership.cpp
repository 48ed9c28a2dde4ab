/*
 * Sorts a launchd job into one of four owners and gives each owner its stored text and its
 * heading. `of` decides by an ordered chain of early returns, while `fromRawValue` finds a case by
 * searching `allCases` for its raw text.
 */
#include "launchd/Ownership.h"

#include "launchd/Brand.h"
#include "launchd/JobSource.h"
#include "launchd/PlistBuilder.h"
#include "text/Text.h"

const QList<Ownership> &Ownership::allCases()
{
    static const QList<Ownership> cases{Zentrova, Mine, OtherApp, Apple};
    return cases;
}

QString Ownership::rawValue() const
{
    switch (value) {
    case Zentrova:
        return QStringLiteral("zentrova");
    case Mine:
        return QStringLiteral("mine");
    case OtherApp:
        return QStringLiteral("otherApp");
    case Apple:
        return QStringLiteral("apple");
    }
    return {};
}

std::optional<Ownership> Ownership::fromRawValue(QStringView raw)
{
    for (const Ownership ownership : allCases()) {
        if (raw == ownership.rawValue())
            return ownership;
    }
    return std::nullopt;
}

QString Ownership::title() const
{
    switch (value) {
    case Zentrova:
        return QStringLiteral("Made in ") + Brand::name();
    case Mine:
        return QStringLiteral("Your jobs");
    case OtherApp:
        return QStringLiteral("Other apps");
    case Apple:
        return QStringLiteral("Apple");
    }
    return {};
}

Ownership Ownership::of(const JobSource &source, const QString &label, const std::optional<LaunchJob> &job,
                        const QStringList &prefixes)
{
    // The Apple test comes first, so a wrapped job labelled com.apple.x in the user's folder still
    // counts as Apple. The final dot keeps com.applesauce out.
    if (source.place == JobSource::Place::Apple || label.startsWith(QLatin1String("com.apple.")))
        return Apple;
    if (source.place == JobSource::Place::Shared)
        return OtherApp;
    if (job && PlistBuilder::isWrapped(*job))
        return Zentrova;
    // Both sides go through the same canonical form, so a label spelt with e and a combining
    // accent meets a prefix spelt with é.
    const QString canonicalLabel = Text::canonical(label);
    for (const QString &prefix : prefixes) {
        if (!prefix.isEmpty() && canonicalLabel.startsWith(Text::canonical(prefix)))
            return Mine;
    }
    return OtherApp;
}

size_t qHash(Ownership ownership, size_t seed) noexcept
{
    // Equal owners have equal raw texts, so this agrees with `operator==`.
    return qHash(ownership.rawValue(), seed);
}
