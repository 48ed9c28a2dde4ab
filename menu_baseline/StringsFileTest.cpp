/*
 * Feeds small tables and formats to the parser and the filler, and checks the entries kept and the
 * text produced. The damaged tables are judged by entry count alone, since what matters there is
 * where parsing stops.
 */
#include "StringsFile.h"

#include <gmock/gmock.h>

using namespace Qt::StringLiterals;

TEST(StringsFile, readsEntriesCommentsAndEscapes)
{
    // The backslashes are doubled for C++, so the parser itself sees \" and \n and \U00E9.
    const QByteArray data = "/* a comment */\n"
                            "\"Close Window\" = \"Cerrar ventana\";\n"
                            "// a line comment\n"
                            "\"Say \\\"hi\\\"\" = \"Line\\nbreak \\U00E9\";\n"
                            "\"%@ Help\"=\"Ayuda de %@\";";
    const QHash<QString, QString> table = StringsFile::parse(data);
    EXPECT_EQ(table.size(), 3);
    EXPECT_EQ(table.value(u"Close Window"_s), u"Cerrar ventana"_s);
    EXPECT_EQ(table.value(u"Say \"hi\""_s), u"Line\nbreak \u00E9"_s);
    EXPECT_EQ(table.value(u"%@ Help"_s), u"Ayuda de %@"_s);
}

TEST(StringsFile, keepsEntriesBeforeDamage)
{
    struct Case { const char *name; QByteArray data; qsizetype entries; };
    // In the first case the reader wants a semicolon after "2" but meets the quote of "c", so both
    // "b" and the intact "c" are lost. The UTF-16 data needs its length given because it contains
    // zero bytes: 2 for the mark and 16 for eight characters.
    const Case cases[] = {
        {"missing semicolon", "\"a\" = \"1\";\n\"b\" = \"2\"\n\"c\" = \"3\";", 1},
        {"unterminated quote", "\"a\" = \"1\";\n\"b\" = \"2", 1},
        {"no equals sign", "\"a\" = \"1\";\n\"b\" \"2\";", 1},
        {"empty", "", 0},
        {"only a comment", "/* nothing */", 0},
        {"UTF-16 with mark", QByteArray("\xFF\xFE\"\0a\0\"\0=\0\"\0b\0\"\0;\0", 18), 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(StringsFile::parse(c.data).size(), c.entries);
    }
}

TEST(StringsFile, fillsPlaceholdersInOrder)
{
    EXPECT_EQ(StringsFile::fill(u"%@ of %@"_s, {u"1"_s, u"2"_s}), u"1 of 2"_s);
    EXPECT_EQ(StringsFile::fill(u"100%% of %@"_s, {u"x"_s}), u"100% of x"_s);
    EXPECT_EQ(StringsFile::fill(u"%@ and %@"_s, {u"one"_s}), u"one and %@"_s);
    // An argument that itself holds "%@" is not filled again.
    EXPECT_EQ(StringsFile::fill(u"%@ %@"_s, {u"%@"_s, u"b"_s}), u"%@ b"_s);
}
