/*
 * Picks English or Spanish for a package's texts and looks the texts up in tables held in Qt
 * resources. The declared localisations, the user's languages and the kind of application folder
 * go through one rule, whose answer is kept for the process; text() then passes it to textIn(),
 * which finds the table, reads it on first use and fills in the arguments. The application object,
 * the default locale and the resources must therefore be in place before the first lookup.
 */
#include "Localization.h"

#include "StringsFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QLocale>
#include <QMutex>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

QString Localization::languageCode(const QString &identifier)
{
    const qsizetype cut = identifier.indexOf(QRegularExpression(u"[-_]"_s));
    return cut < 0 ? identifier : identifier.left(cut);
}

QStringList Localization::preferredLocalizations(const QStringList &bundleLocalizations, const QStringList &userLanguages)
{
    QStringList declared;
    for (const QString &localization : bundleLocalizations) {
        if (localization != u"Base")
            declared.append(localization);
    }
    QStringList preferred;
    for (const QString &language : userLanguages) {
        for (const QString &localization : declared) {
            const bool sameLanguage = localization.compare(language, Qt::CaseInsensitive) == 0
                || languageCode(localization).compare(languageCode(language), Qt::CaseInsensitive) == 0;
            // A localisation already taken does not end the search, so a later one can still
            // match: with "es" and "es-419" declared, a user's "es-MX" takes "es" and a following
            // "es" takes "es-419".
            if (sameLanguage && !preferred.contains(localization)) {
                preferred.append(localization);
                break;
            }
        }
    }
    if (preferred.isEmpty() && !declared.isEmpty())
        preferred.append(declared.first());
    return preferred;
}

QString Localization::chooseLanguage(const LanguageInputs &inputs)
{
    const bool declaresLocalization = std::any_of(inputs.bundleLocalizations.begin(), inputs.bundleLocalizations.end(),
                                                  [](const QString &code) { return code != u"Base"; });
    const auto known = [](const QString &code) { return code == u"en" || code == u"es"; };
    if (declaresLocalization || inputs.isAppBundle) {
        const QStringList preferred = preferredLocalizations(inputs.bundleLocalizations, inputs.userLanguages);
        // Only the first preference counts: "pt" before "es" ends in "en", although "es" is known.
        // The list is empty for an app bundle that declares nothing but "Base".
        const QString code = preferred.isEmpty() ? u"en"_s : languageCode(preferred.first());
        return known(code) ? code : u"en"_s;
    }
    for (const QString &language : inputs.userLanguages) {
        const QString code = languageCode(language);
        if (known(code))
            return code;
    }
    return u"en"_s;
}

Localization::LanguageInputs Localization::processInputs()
{
    LanguageInputs inputs;
    // Sorting by name fixes which localisation is first, and that one is the fallback when no user
    // language matches: "en" comes before "es".
    for (const QString &folder : QDir(u":/app"_s).entryList(QDir::Dirs, QDir::Name)) {
        if (folder.endsWith(u".lproj"))
            inputs.bundleLocalizations.append(folder.chopped(6));
    }
    inputs.userLanguages = QLocale().uiLanguages();
    inputs.isAppBundle = QCoreApplication::applicationDirPath().endsWith(u".app");
    return inputs;
}

QString Localization::packageLanguage()
{
    static const QString language = chooseLanguage(processInputs());
    return language;
}

QString Localization::moduleBundle(const QString &package)
{
    return u":/"_s + package;
}

QString Localization::localizationBundle(const QString &package, const QString &code)
{
    const QString folder = moduleBundle(package) + u'/' + code + u".lproj"_s;
    return QDir(folder).exists() ? folder : moduleBundle(package);
}

QString Localization::textIn(const QString &package, const QString &code, const QString &key, const QStringList &arguments)
{
    // Tables are read once; the lookups may come from any thread.
    static QMutex mutex;
    // Keyed by resolved path, so codes without a folder of their own share the package root's
    // entry.
    static QHash<QString, QHash<QString, QString>> tables;
    const QString path = localizationBundle(package, code) + u"/Localizable.strings"_s;
    QString format = key;
    {
        // Held until the format is copied out, because an insert by another thread could
        // invalidate the iterator; filling works on the copy and needs no lock.
        QMutexLocker lock(&mutex);
        auto table = tables.find(path);
        if (table == tables.end()) {
            QFile file(path);
            // A file that cannot be opened is stored as an empty table, so it is not tried again
            // and its keys come back as themselves.
            table = tables.insert(path, file.open(QIODevice::ReadOnly) ? StringsFile::parse(file.readAll())
                                                                       : QHash<QString, QString>());
        }
        format = table->value(key, key);
    }
    return StringsFile::fill(format, arguments);
}

QString Localization::text(const QString &package, const QString &key, const QStringList &arguments)
{
    return textIn(package, packageLanguage(), key, arguments);
}
