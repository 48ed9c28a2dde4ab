#include "tasks/TaskBundle.h"

#include "launchd/Brand.h"
#include "tasks/Files.h"
#include "text/Text.h"

#include <algorithm>

QString TaskBundle::fileExtension()
{
    return Brand::lowercaseName();
}

const QStringList &TaskBundle::acceptedExtensions()
{
    static const QStringList extensions = [] {
        QStringList list{Brand::lowercaseName()};
        list.append(Brand::formerLowercaseNames());
        return list;
    }();
    return extensions;
}

QString TaskBundle::plistName()
{
    return QStringLiteral("Task.plist");
}

QString TaskBundle::infoName()
{
    return QStringLiteral("Info.json");
}

QString TaskBundle::suggestedFileName(const TaskDefinition &task)
{
    // Whole characters are judged, so "\r\n" becomes one "-" and a "/" carrying a combining mark
    // still cannot reach the file system as a folder separator.
    const QList<qsizetype> bounds = Text::graphemeBoundaries(task.name);
    QString replaced;
    for (qsizetype k = 0; k + 1 < bounds.size(); ++k) {
        const QStringView character = QStringView(task.name).sliced(bounds[k], bounds[k + 1] - bounds[k]);
        const bool separator = std::any_of(character.begin(), character.end(), [](QChar c) {
            return c == u'/' || c == u':' || c == u'\\' || c == u'\n' || c == u'\r';
        });
        if (separator)
            replaced += QLatin1Char('-');
        else
            replaced += character;
    }
    QString base = Text::trimSpacesAndTabs(replaced);
    if (base.isEmpty() || base.startsWith(QLatin1Char('.')))
        base = task.label;
    return Text::graphemePrefix(base, fileNameLimit) + QLatin1Char('.') + fileExtension();
}

QByteArray TaskBundle::readPart(const QString &name, const QString &folder)
{
    const Files::BoundedRead part = Files::readRegularFile(folder + QLatin1Char('/') + name, partSizeLimit);
    switch (part.status) {
    case Files::BoundedRead::Status::Read:
        return part.data;
    case Files::BoundedRead::Status::Missing:
        throw TaskError(QStringLiteral("The bundle has no ") + name + QLatin1Char('.'));
    case Files::BoundedRead::Status::TooBig:
        throw TaskError(name + QStringLiteral(" is too big to be a ") + Brand::name() + QStringLiteral(" task."));
    case Files::BoundedRead::Status::NotRegular:
    case Files::BoundedRead::Status::Failed:
        break;
    }
    throw TaskError(QStringLiteral("Couldn't read ") + name + QLatin1Char('.'));
}
