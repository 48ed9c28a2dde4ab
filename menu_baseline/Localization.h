#pragma once
/// The one rule by which the menu baseline, the update bar and the cross-promotion list each choose
/// "en" or "es" for their own texts, once per process, and the lookup of a text in a package's
/// table. Each package keeps its tables in its Qt resources at
/// ":/<package>/<code>.lproj/Localizable.strings"; the application declares its own localisations
/// as the "<code>.lproj" folders under ":/app".
///
/// Example: Localization::text(u"menu_baseline"_s, u"%@ Help"_s, {u"Pellimore"_s})
///          gives "Pellimore Help" in English, "Ayuda de Pellimore" in Spanish.

#include <QString>
#include <QStringList>

namespace Localization {

/// What the language rule looks at.
struct LanguageInputs {
    QStringList bundleLocalizations;  ///< the application's declared localisations ("Base" included when declared)
    QStringList userLanguages;        ///< the user's preferred languages, most preferred first ("pt-BR", "es")
    bool isAppBundle = false;         ///< the application's folder ends in ".app"
    bool operator==(const LanguageInputs &) const = default;
};

/// The language code of an identifier: "es" for "es-MX" and "es_MX"; the identifier itself when it
/// has no separator.
QString languageCode(const QString &identifier);

/// The application's localisations in the order the user prefers them: for each of the user's
/// languages, the first declared localisation equal to it or sharing its language code; the first
/// declared one (other than "Base") when none matches. Empty when nothing but "Base" is declared.
QStringList preferredLocalizations(const QStringList &bundleLocalizations, const QStringList &userLanguages);

/// The package language for these inputs, "en" or "es". With a localisation other than "Base"
/// declared, or inside an ".app" bundle, only the first preferred localisation counts ("en" when
/// there is none); otherwise the first of the user's languages that is English or Spanish, else "en".
QString chooseLanguage(const LanguageInputs &inputs);

/// This process's inputs: the "<code>.lproj" folders under ":/app", QLocale::uiLanguages(), and
/// whether the application's folder ends in ".app".
LanguageInputs processInputs();

/// chooseLanguage(processInputs()), computed on first use and kept for the process (safe against
/// concurrent first use).
QString packageLanguage();

/// The package's resource folder ":/<package>"; the package cannot work without it.
QString moduleBundle(const QString &package);

/// ":/<package>/<code>.lproj" when that folder exists in the resources, else moduleBundle(package).
QString localizationBundle(const QString &package, const QString &code);

/// The text of `key` in the package's table for `code`, with each "%@" filled by the next argument;
/// a key missing from the table (or a missing table) gives the key itself, filled the same way.
QString textIn(const QString &package, const QString &code, const QString &key, const QStringList &arguments = {});

/// textIn() in packageLanguage().
QString text(const QString &package, const QString &key, const QStringList &arguments = {});

} // namespace Localization
