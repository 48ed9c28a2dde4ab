/*
 * Checks the language rule on made-up inputs and the text lookup on the real resource tables. The
 * rule's cases call chooseLanguage() directly, so they do not depend on the machine's settings,
 * whereas the lookups need the menu_baseline resources linked into the test program and must
 * change along with their wording.
 */
#include "Localization.h"

#include <gmock/gmock.h>

using namespace Qt::StringLiterals;

TEST(Localization, languageRule)
{
    struct Case {
        const char *name;
        Localization::LanguageInputs inputs;
        const char *language;
    };
    // The inputs are the declared localisations, the user's languages and whether it is an app
    // bundle. In the first case "Base" does not count as declared, so the user's list is walked:
    // "pt-BR" is unknown and "es-MX" gives "es". With "Base" and a bundle, the same walk is not
    // made and a Spanish user gets "en".
    const Case cases[] = {
        {"only Base, not an app: first of the user's languages that is known",
         {{u"Base"_s}, {u"pt-BR"_s, u"es-MX"_s, u"en"_s}, false}, "es"},
        {"nothing declared: user's English", {{}, {u"en-GB"_s, u"es"_s}, false}, "en"},
        {"nothing declared, no known user language", {{}, {u"pt"_s, u"fr"_s}, false}, "en"},
        {"first preferred localisation Portuguese wins over the user's Spanish",
         {{u"pt"_s, u"es"_s}, {u"pt-PT"_s, u"es"_s}, false}, "en"},
        {"declared Spanish preferred by a Spanish user", {{u"en"_s, u"es"_s}, {u"es_ES"_s, u"en"_s}, false}, "es"},
        {"declared English only: English whatever the user speaks", {{u"en"_s}, {u"es"_s}, false}, "en"},
        {"an app bundle with only Base answers the development language", {{u"Base"_s}, {u"es"_s}, true}, "en"},
        {"an app bundle declaring Spanish for a Spanish user", {{u"Base"_s, u"es"_s}, {u"es"_s}, true}, "es"},
        {"no user languages, declared Spanish first", {{u"es"_s, u"en"_s}, {}, false}, "es"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Localization::chooseLanguage(c.inputs), QString::fromUtf8(c.language));
    }
}

TEST(Localization, languageCodeOfIdentifiers)
{
    EXPECT_EQ(Localization::languageCode(u"es-MX"_s), u"es"_s);
    EXPECT_EQ(Localization::languageCode(u"zh_Hant_TW"_s), u"zh"_s);
    EXPECT_EQ(Localization::languageCode(u"en"_s), u"en"_s);
}

TEST(Localization, looksUpThePackagesTables)
{
    EXPECT_EQ(Localization::textIn(u"menu_baseline"_s, u"es"_s, u"Close Window"_s), u"Cerrar ventana"_s);
    // The table's text puts the name last, so this also shows that the argument follows the
    // placeholder's place in the translation.
    EXPECT_EQ(Localization::textIn(u"menu_baseline"_s, u"es"_s, u"%@ Help"_s, {u"Pellimore"_s}), u"Ayuda de Pellimore"_s);
    EXPECT_EQ(Localization::textIn(u"menu_baseline"_s, u"en"_s, u"%@ Help"_s, {u"Pellimore"_s}), u"Pellimore Help"_s);
    // A missing key, a missing language and a missing package all show the key.
    EXPECT_EQ(Localization::textIn(u"menu_baseline"_s, u"es"_s, u"No such %@"_s, {u"key"_s}), u"No such key"_s);
    // With no "fr" folder the lookup goes to the package's root folder, not to the English table,
    // and ends at the key.
    EXPECT_EQ(Localization::textIn(u"menu_baseline"_s, u"fr"_s, u"Close Window"_s), u"Close Window"_s);
    EXPECT_EQ(Localization::textIn(u"no_package"_s, u"es"_s, u"Close Window"_s), u"Close Window"_s);
}

TEST(Localization, bracedArgumentsFillThePackageLanguagesText)
{
    // One braced argument must be taken as the arguments, never as a key.
    EXPECT_EQ(Localization::text(u"menu_baseline"_s, u"%@ Help"_s, {u"Pellimore"_s}),
              Localization::textIn(u"menu_baseline"_s, Localization::packageLanguage(), u"%@ Help"_s, {u"Pellimore"_s}));
}

TEST(Localization, bundleFolders)
{
    EXPECT_EQ(Localization::localizationBundle(u"menu_baseline"_s, u"es"_s), u":/menu_baseline/es.lproj"_s);
    EXPECT_EQ(Localization::localizationBundle(u"menu_baseline"_s, u"de"_s), u":/menu_baseline"_s);
    EXPECT_EQ(Localization::moduleBundle(u"menu_baseline"_s), u":/menu_baseline"_s);
}

TEST(Localization, packageLanguageIsKnownAndStable)
{
    const QString first = Localization::packageLanguage();
    // Either answer is right here, since it depends on the user's languages and the resources of
    // the running program; what matters is that the second call repeats it.
    EXPECT_THAT(first, testing::AnyOf(u"en"_s, u"es"_s));
    EXPECT_EQ(Localization::packageLanguage(), first);
}
