/*
 * Turns a home folder and the brand names into the paths of one user's files. The one-argument
 * constructor looks at the disk once and picks support and wrapperName as a pair. The getters then
 * join fixed endings onto those fields without touching the disk, so they follow whichever folder
 * was picked.
 */
#include "tasks/ZentrovaPaths.h"

#include "launchd/Brand.h"

#include <QDir>
#include <QFileInfo>

static QString wrapperNameFor(const QString &lowercaseName)
{
    return lowercaseName + QStringLiteral("-run");
}

ZentrovaPaths::ZentrovaPaths(const QString &home)
{
    const QDir homeDir(home);
    launchAgents = QDir::cleanPath(homeDir.filePath(QStringLiteral("Library/LaunchAgents")));
    const QDir applicationSupport(homeDir.filePath(QStringLiteral("Library/Application Support")));
    const QString current = QDir::cleanPath(applicationSupport.filePath(Brand::name()));
    // Set before the search, so a home with neither folder keeps the current names when the loop
    // finds nothing.
    support = current;
    wrapperName = wrapperNameFor(Brand::lowercaseName());
    if (QFileInfo::exists(current))
        return;
    // Users who ran the program under its former name keep their history, backups and rules.
    const QStringList formerLower = Brand::formerLowercaseNames();
    // The first former name that exists wins. formerLower shares the index, so both lists must
    // match in length and order.
    for (qsizetype i = 0; i < Brand::formerNames().size(); ++i) {
        const QString former = QDir::cleanPath(applicationSupport.filePath(Brand::formerNames()[i]));
        if (QFileInfo::exists(former)) {
            support = former;
            wrapperName = wrapperNameFor(formerLower[i]);
            return;
        }
    }
}

// Takes the values as given: no cleaning and no look at the disk.
ZentrovaPaths::ZentrovaPaths(QString launchAgents, QString support, QString wrapperName)
    : launchAgents(std::move(launchAgents)), support(std::move(support)), wrapperName(std::move(wrapperName))
{
}

QString ZentrovaPaths::plistURL(const QString &label) const
{
    return launchAgents + QLatin1Char('/') + label + QStringLiteral(".plist");
}

QString ZentrovaPaths::binFolder() const
{
    return support + QStringLiteral("/bin");
}

QString ZentrovaPaths::historyFolder() const
{
    return support + QStringLiteral("/History");
}

QString ZentrovaPaths::backupsFolder() const
{
    return support + QStringLiteral("/Backups");
}

QString ZentrovaPaths::eventsFile() const
{
    return support + QStringLiteral("/events.json");
}
