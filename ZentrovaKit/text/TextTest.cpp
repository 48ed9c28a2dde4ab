/*
 * Pins the text rules mostly with tables of input and expected result, run in a loop under
 * SCOPED_TRACE so that a failure names its row. The inputs gather at the edges: the limits of
 * qint64, characters made of several code points, surrogates without a partner, broken UTF-8 and
 * both sides of Unicode category ranges. Where functions build on each other, the lower one is
 * also checked directly, as with showsAsCode, code and firstScalar, so a failure shows which layer
 * broke.
 */
#include "text/Text.h"

#include <gtest/gtest.h>

TEST(Text, trimSpacesAndTabsKeepsLineBreaks)
{
    EXPECT_EQ(Text::trimSpacesAndTabs(u" \t a b \t "), u"a b");
    // The line breaks stop the trim at both ends, so the spaces behind them stay too.
    EXPECT_EQ(Text::trimSpacesAndTabs(u"\n x \n"), u"\n x \n");
    EXPECT_EQ(Text::trimSpacesAndTabs(u" \t "), u"");
    EXPECT_EQ(Text::trimSpacesAndTabs(u""), u"");
    EXPECT_EQ(Text::trimSpacesAndTabs(u"\u00A0\u3000x\u2009"), u"x");
    EXPECT_EQ(Text::trimSpacesAndTabs(u"\u200Bx"), u"\u200Bx"); // a zero-width space is no separator
}

TEST(Text, parseDecimal)
{
    struct Case {
        const char16_t *text;
        bool allowMinus;
        std::optional<qint64> value;
    };
    // The long values fail at different steps. "9223372036854775808" fits while accumulating and
    // is refused only because it has no minus. "99999999999999999999" is refused at its nineteenth
    // digit, by the check before the multiplication. "-9223372036854775809" fails at its last
    // digit.
    const Case cases[] = {
        {u"0", false, 0},
        {u"0042", false, 42},
        {u"9223372036854775807", false, 9223372036854775807LL},
        {u"9223372036854775808", false, std::nullopt},
        {u"99999999999999999999", false, std::nullopt},
        {u"-9223372036854775808", true, std::numeric_limits<qint64>::min()},
        {u"-9223372036854775809", true, std::nullopt},
        {u"-5", true, -5},
        {u"-5", false, std::nullopt},
        {u"-", true, std::nullopt},
        {u"", false, std::nullopt},
        {u" 4", false, std::nullopt},
        {u"4 ", false, std::nullopt},
        {u"+4", false, std::nullopt},
        {u"\u0664", false, std::nullopt}, // Arabic-Indic four
        {u"1e3", false, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.text).toStdString());
        // Comparing optionals keeps a parsed 0 apart from no value.
        EXPECT_EQ(Text::parseDecimal(c.text, c.allowMinus), c.value);
    }
}

TEST(Text, canonicalEquivalence)
{
    const QString composed = QStringLiteral("caf\u00e9");
    const QString decomposed = QStringLiteral("cafe\u0301");
    // QString compares code units, so this confirms that the two spellings really differ before
    // the next line calls them equal.
    EXPECT_NE(composed, decomposed);
    EXPECT_TRUE(Text::canonicallyEqual(composed, decomposed));
    EXPECT_FALSE(Text::canonicallyEqual(composed, QStringLiteral("cafe")));
    // Canonical equivalence does not ignore case; fold is the function that does.
    EXPECT_FALSE(Text::canonicallyEqual(QStringLiteral("A"), QStringLiteral("a")));
}

TEST(Text, graphemesCountAndCut)
{
    // Three emoji of two code units each and two zero-width joiners: eight units that must count
    // as one character.
    const QString family = QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467");
    struct Case {
        QString text;
        qsizetype count;
    };
    const Case cases[] = {
        {QString(), 0},
        {QStringLiteral("abc"), 3},
        {QStringLiteral("e\u0301x"), 2},
        {QStringLiteral("\r\n"), 1},
        {family + QStringLiteral("!"), 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(Text::graphemeCount(c.text), c.count);
    }
    // The prefix is two code units long although count is 1, because the accent belongs to the
    // "e".
    EXPECT_EQ(Text::graphemePrefix(QStringLiteral("e\u0301xy"), 1), QStringLiteral("e\u0301"));
    EXPECT_EQ(Text::graphemePrefix(family + QStringLiteral("!"), 1), family);
    // Asking for more characters than there are gives the whole text, not an error.
    EXPECT_EQ(Text::graphemePrefix(QStringLiteral("ab"), 5), QStringLiteral("ab"));
    EXPECT_EQ(Text::graphemePrefix(QStringLiteral("ab"), 0), QString());
    EXPECT_EQ(Text::graphemePrefix(QStringLiteral("ab"), -1), QString());
}

TEST(Text, foldRemovesCaseAndDiacritics)
{
    EXPECT_EQ(Text::fold(QStringLiteral("Mi\u00c9rcoles")), QStringLiteral("miercoles"));
    EXPECT_EQ(Text::fold(QStringLiteral("NO")), QStringLiteral("no"));
    EXPECT_EQ(Text::fold(QStringLiteral("\u00df")), QStringLiteral("\u00df"));
    // These letters have no decomposition, so the stroke survives and only the case changes.
    EXPECT_EQ(Text::fold(QStringLiteral("\u0141\u00d8")), QStringLiteral("\u0142\u00f8"));
}

TEST(Text, strictUtf8)
{
    EXPECT_EQ(Text::decodeUtf8Strictly(QByteArray("h\xc3\xa9")), QStringLiteral("h\u00e9"));
    // A continuation byte with no lead before it.
    EXPECT_EQ(Text::decodeUtf8Strictly(QByteArray("\xa9h")), std::nullopt);
    // A lead byte whose continuation is missing at the end of the input.
    EXPECT_EQ(Text::decodeUtf8Strictly(QByteArray("h\xc3")), std::nullopt);
    // Empty input is valid UTF-8: the optional holds an empty text.
    EXPECT_EQ(Text::decodeUtf8Strictly(QByteArray()), QString());
}

TEST(Text, utf8BoundaryNeverSplitsACharacter)
{
    // "a", "é" (2 bytes), "€" (3 bytes), "😀" (4 bytes, a surrogate pair in UTF-16).
    const QByteArray text = QStringLiteral("a\u00e9\u20ac\U0001F600").toUtf8();
    // 1 + 2 + 3 + 4 bytes. The table below depends on these lengths.
    ASSERT_EQ(text.size(), 10);
    // Indexed by limit. The characters begin at bytes 0, 1, 3 and 6, so limit 2 falls back to 1,
    // limits 4 and 5 to 3, and 7 to 9 to 6. Limit 11 is beyond the end and keeps all 10.
    const qsizetype kept[] = {0, 1, 1, 3, 3, 3, 6, 6, 6, 6, 10, 10};
    for (qsizetype limit = 0; limit <= 11; ++limit) {
        SCOPED_TRACE(limit);
        EXPECT_EQ(Text::utf8Boundary(text, limit), kept[limit]);
        const qsizetype cut = Text::utf8Boundary(text, limit);
        // Strict decoding is a second check that does not rely on the table: a split character
        // would make it fail.
        EXPECT_TRUE(Text::decodeUtf8Strictly(text.left(cut)));
    }
    EXPECT_EQ(Text::utf8Boundary(text, -1), 0);
    // Bytes that are not UTF-8 are cut where asked.
    EXPECT_EQ(Text::utf8Boundary(QByteArray("\x80\x80\x80\x80\x80"), 3), 3);
    // 0xFF cannot begin a character, so the continuation byte after it does not pull the cut back.
    EXPECT_EQ(Text::utf8Boundary(QByteArray("a\xff\x80\x80"), 2), 2);
    // The search finds the lead 0xC3 at 1, but its two bytes end at 3, so the byte at the limit
    // belongs to no character and the cut stays.
    EXPECT_EQ(Text::utf8Boundary(QByteArray("a\xc3\xa9\xa9"), 3), 3);
}

TEST(Text, parseInteger)
{
    struct Case {
        const char16_t *text;
        std::optional<qint64> value;
    };
    // A second sign is refused because one sign at most is taken off and the rest must be digits.
    // The value one above the qint64 maximum fails with a plus, while its negative is the lowest
    // value and passes.
    const Case cases[] = {
        {u"7", 7},
        {u"+7", 7},
        {u"-7", -7},
        {u"007", 7},
        {u"-9223372036854775808", std::numeric_limits<qint64>::min()},
        {u"+9223372036854775808", std::nullopt},
        {u"+-7", std::nullopt},
        {u"--7", std::nullopt},
        {u"+", std::nullopt},
        {u"-", std::nullopt},
        {u"", std::nullopt},
        {u"7:30", std::nullopt},
        {u"7pm", std::nullopt},
        {u"\uff17", std::nullopt}, // full-width seven
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.text).toStdString());
        EXPECT_EQ(Text::parseInteger(c.text), c.value);
    }
}

TEST(Text, graphemeBoundariesCoverTheText)
{
    // Each indicator is a surrogate pair, so the flag spans four code units and the boundary after
    // it is 4.
    const QString flag = QStringLiteral("\U0001F1EA\U0001F1F8"); // two regional indicators
    const QString family = QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467");
    struct Case {
        QString text;
        QList<qsizetype> boundaries;
    };
    // Each list starts with 0 and ends with the text's size. Empty text has the single entry 0,
    // where both are the same position.
    const Case cases[] = {
        {QString(), {0}},
        {QStringLiteral("ab"), {0, 1, 2}},
        {QStringLiteral("e\u0301x"), {0, 2, 3}},
        {QStringLiteral("a\r\nb"), {0, 1, 3, 4}},
        {flag + QStringLiteral("x"), {0, 4, 5}},
        {family, {0, family.size()}},
        // Lone surrogates from a damaged paste are characters of their own.
        {QString(QChar(0xD800)) + QStringLiteral("a") + QChar(0xDC00), {0, 1, 2, 3}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(Text::graphemeBoundaries(c.text), c.boundaries);
    }
}

TEST(Text, lettersAndNumbersByFirstScalar)
{
    struct Case {
        QString character;
        bool letterOrNumber;
    };
    // The first scalar alone decides: "e" with U+0301 passes because of the "e", while the mark by
    // itself does not. The mathematical capital passes only if its surrogate pair is joined before
    // its category is looked up.
    const Case cases[] = {
        {QStringLiteral("a"), true},
        {QStringLiteral("\u00c9"), true},
        {QStringLiteral("e\u0301"), true},
        {QStringLiteral("7"), true},
        {QStringLiteral("\u0664"), true},      // Arabic-Indic digit four
        {QStringLiteral("\u00bd"), true},      // vulgar fraction one half
        {QStringLiteral("\U0001D400"), true},  // mathematical bold capital A, outside the BMP
        {QStringLiteral("\u0301"), false},     // a combining mark on its own
        {QStringLiteral("\U0001F600"), false}, // emoji
        {QStringLiteral("-"), false},
        {QStringLiteral("\u2019"), false},
        {QString(QChar(0xD83D)), false},       // lone high surrogate
        {QString(), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.character.toStdString());
        EXPECT_EQ(Text::isLetterOrNumber(c.character), c.letterOrNumber);
    }
    // The pair is joined into one scalar and the following "x" is ignored.
    EXPECT_EQ(Text::firstScalar(QStringLiteral("\U0001D400x")), char32_t(0x1D400));
    EXPECT_EQ(Text::firstScalar(QString()), char32_t(0));
}

TEST(Text, codePointOrder)
{
    const QString supplementary = QString::fromUcs4(U"\U0001F600");
    const QString privateUse = QString(QChar(0xE000));
    // UTF-16 code units put the surrogate pair first; code points do not.
    EXPECT_LT(supplementary, privateUse);
    // The private use character ranks as 0xD800 and the emoji's high surrogate as 0xF83D, which
    // reverses the order of the plain comparison above.
    EXPECT_TRUE(Text::codePointLess(privateUse, supplementary));
    EXPECT_FALSE(Text::codePointLess(supplementary, privateUse));
    EXPECT_TRUE(Text::codePointLess(u"Label", u"Program"));
    // The order is by number, not by alphabet: "Z" is U+005A and "a" is U+0061.
    EXPECT_TRUE(Text::codePointLess(u"Z", u"a"));
    // With no differing unit in the common part, the shorter text comes first.
    EXPECT_TRUE(Text::codePointLess(u"Lab", u"Label"));
    // Equal texts are not less than each other, as a sort comparison requires.
    EXPECT_FALSE(Text::codePointLess(u"Label", u"Label"));
}

TEST(Text, visibleControlsShowsEachControlCharacterAsItsCode)
{
    // The no-break space is a space separator, not a control, so it stays as it is.
    EXPECT_EQ(Text::visibleControls(u"plain \u00e9 text \u00a0"), QStringLiteral("plain \u00e9 text \u00a0"));
    // Assembled from a QChar because a view made from a literal would end at the first U+0000.
    EXPECT_EQ(Text::visibleControls(QStringLiteral("a") + QChar(u'\0') + QStringLiteral("b")), QStringLiteral("aU+0000b"));
    // A raw line break here would let quoted text pose as a line of its own; as a code it stays
    // within the line.
    EXPECT_EQ(Text::visibleControls(u"x\nskipped=forged\t\r"), QStringLiteral("xU+000Askipped=forgedU+0009U+000D"));
    // The edges of the control ranges, with U+00A0 as the first character after them that stays.
    EXPECT_EQ(Text::visibleControls(u"\u001f\u007f\u0085\u009f\u00a0"), QStringLiteral("U+001FU+007FU+0085U+009F\u00a0"));
    EXPECT_EQ(Text::visibleControls(u""), QString());
}

TEST(Text, codeWritesAtLeastFourUpperCaseHexDigits)
{
    EXPECT_EQ(Text::code(0x0), u"U+0000"_qs);
    EXPECT_EQ(Text::code(0xA), u"U+000A"_qs);
    EXPECT_EQ(Text::code(0xFFFF), u"U+FFFF"_qs);
    // Four digits is a minimum: longer codes are neither padded nor cut.
    EXPECT_EQ(Text::code(0x10000), u"U+10000"_qs);
    EXPECT_EQ(Text::code(0xE0041), u"U+E0041"_qs);
    EXPECT_EQ(Text::code(0x10FFFF), u"U+10FFFF"_qs);
}

// Controls, format characters and line or paragraph separators would let a text be drawn otherwise
// than it reads: each category is shown as codes wherever it lies, characters beyond U+FFFF
// included, and its neighbours are not. So are the unassigned code points reserved as ignorable.
TEST(Text, visibleControlsShowsEveryControlFormatAndSeparatorCharacterAsItsCode)
{
    struct Case {
        char32_t character;
        bool shown;
    };
    // Many rows sit on either side of an edge, such as U+00AC, U+00AD and U+00AE. U+E0080 is
    // unassigned but reserved as ignorable, so it is shown; U+E0100 and U+E01EF are assigned
    // variation selectors and are not. U+DFFFF and U+E1000 lie just outside the last reserved
    // range.
    const Case cases[] = {
        {0x0020, false},  {0x007E, false},  {0x00A0, false},  {0x00AC, false},  {0x00AD, true},   {0x00AE, false},
        {0x05D0, false},  {0x061B, false},  {0x061C, true},   {0x061D, false},  {0x200A, false},  {0x200B, true},
        {0x200F, true},   {0x2010, false},  {0x2027, false},  {0x2028, true},   {0x2029, true},   {0x202A, true},
        {0x202E, true},   {0x202F, false},  {0x205F, false},  {0x2060, true},   {0x2064, true},   {0x2065, true},
        {0x2066, true},   {0x2069, true},   {0x206F, true},   {0x2070, false},  {0xFEFE, false},  {0xFEFF, true},
        {0xFF00, false},  {0xFFEF, false},  {0xFFF0, true},   {0xFFF8, true},   {0xFFF9, true},   {0xFFFB, true},
        {0xFFFC, false},  {0x110BD, true},  {0x1F600, false}, {0xDFFFF, false}, {0xE0000, true},  {0xE0001, true},
        {0xE0020, true},  {0xE0041, true},  {0xE007F, true},  {0xE0080, true},  {0xE0100, false}, {0xE01EF, false},
        {0xE01F0, true},  {0xE0FFF, true},  {0xE1000, false}, {0x10FFFF, false},
    };
    for (const Case &c : cases) {
        const QString code = Text::code(c.character);
        SCOPED_TRACE(code.toStdString());
        // Not QString::fromUcs4, which drops a leading U+FEFF as a byte-order mark.
        const QString character = QChar::requiresSurrogates(c.character)
            ? QString(QChar(QChar::highSurrogate(c.character))) + QChar(QChar::lowSurrogate(c.character))
            : QString(QChar(char16_t(c.character)));
        // Letters on both sides show that the neighbours survive and that the walk advances by the
        // right length, also after a surrogate pair.
        const QString text = QStringLiteral("a") + character + QStringLiteral("b");
        EXPECT_EQ(Text::showsAsCode(c.character), c.shown);
        EXPECT_EQ(Text::visibleControls(text), c.shown ? QStringLiteral("a") + code + QStringLiteral("b") : text);
    }
    // Only the two bidirectional controls, U+2067 and U+2069, turn into codes, so the command
    // between them is read in its stored order.
    const QString hidden = QStringLiteral(u"echo \"Backup complete\"\u2067 ;rm -rf ~/Documents #\u2069 tidy");
    EXPECT_EQ(Text::visibleControls(hidden), QStringLiteral("echo \"Backup complete\"U+2067 ;rm -rf ~/Documents #U+2069 tidy"));
}

// A surrogate pair is one character; a surrogate without its partner is half of one, and shows as
// its own code rather than being dropped or joined to its neighbour.
TEST(Text, visibleControlsReadsByCodePoint)
{
    // The two halves of U+1F600, held apart so that the rows can join, separate or swap them.
    const QChar high(char16_t(0xD83D));
    const QChar low(char16_t(0xDE00));
    struct Case {
        const char *name;
        QString text;
        QString shown;
    };
    // The pair stays an emoji, whereas each tag character, also a pair, becomes one code. In the
    // other rows a half without its partner gets its own code and the letter beside it is left
    // alone. The reversed pair gives two codes, since a low half cannot begin a character.
    const Case cases[] = {
        {"a pair", QString(high) + low, QString(high) + low},
        {"a tag pair", QString::fromUcs4(U"flag\U000E0067\U000E007F"), u"flagU+E0067U+E007F"_qs},
        {"high at the end", u"a"_qs + high, u"aU+D83D"_qs},
        {"low at the start", low + u"a"_qs, u"U+DE00a"_qs},
        {"high before a letter", high + u"a"_qs, u"U+D83Da"_qs},
        {"the pair reversed", QString(low) + high, u"U+DE00U+D83D"_qs},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Text::visibleControls(c.text), c.shown);
    }
    // The first and last surrogate code points, asked directly.
    EXPECT_TRUE(Text::showsAsCode(0xD800));
    EXPECT_TRUE(Text::showsAsCode(0xDFFF));
}

TEST(Text, naturalCollatorComparesNumbersByValueAndIgnoresCase)
{
    struct Case {
        QLocale locale;
        const char16_t *before;
        const char16_t *after;
    };
    // Each row would fail under plain code-unit order or without one setting: "job10" sorts before
    // "job2" unless digits compare by value, and "C" before "b" unless case is ignored. "a9"
    // before "A10" needs both. "Job1" and "job2" differ in case and number together.
    const Case cases[] = {
        {QLocale::c(), u"job2", u"job10"}, // the C locale sorts as English, not by code point
        {QLocale::c(), u"Job1", u"job2"},
        {QLocale(QLocale::English, QLocale::UnitedStates), u"b", u"C"},
        {QLocale(QLocale::German, QLocale::Germany), u"a9", u"A10"},
    };
    for (const Case &c : cases) {
        const QCollator collator = Text::naturalCollator(c.locale);
        // A negative result means that the first text sorts before the second.
        EXPECT_LT(collator.compare(QString::fromUtf16(c.before), QString::fromUtf16(c.after)), 0)
            << c.locale.name().toStdString() << " " << QString::fromUtf16(c.before).toStdString();
    }
    // Texts that differ only in case compare as equal, so a result of 0 does not prove that two
    // names are identical.
    EXPECT_EQ(Text::naturalCollator(QLocale::c()).compare(u"JOB"_qs, u"job"_qs), 0);
}
