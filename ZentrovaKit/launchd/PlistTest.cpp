/*
 * Checks the property list values, the readers for XML, binary and old text input, and the XML
 * writer. Most tests pass bytes to Plist::read() or to one format's reader and hand the result to
 * valueOf() or errorOf(), which report a failure themselves if the result is of the other kind.
 * Larger inputs come from fixture files, binary ones are also built from hex strings, and the rest
 * are written in tables. Many error texts are compared in full, line and column included, so a
 * change in wording or in the reported position shows up here.
 */
#include "launchd/Plist.h"

#include "launchd/BinaryPlistFixture.h"

#include <QFile>
#include <QTimeZone>
#include <gtest/gtest.h>

namespace {

// Uses EXPECT_TRUE because the ASSERT macros work only in functions that return void. If the file
// cannot be opened, the test is marked as failed and goes on with empty bytes.
QByteArray fixture(const char *name)
{
    QFile file(QStringLiteral(TESTDATA "/") + QString::fromUtf8(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
}

// On an error it records the failure with the reader's message and returns a default value, which
// is a string, so table tests go on to their next case.
PlistValue valueOf(const std::variant<PlistValue, PlistError> &result)
{
    if (const auto *error = std::get_if<PlistError>(&result)) {
        ADD_FAILURE() << "unexpected error: " << error->message.toStdString();
        return {};
    }
    return std::get<PlistValue>(result);
}

// The counterpart of valueOf(): a successful read is the failure here, and an empty string is
// returned.
QString errorOf(const std::variant<PlistValue, PlistError> &result)
{
    if (const auto *error = std::get_if<PlistError>(&result))
        return error->message;
    ADD_FAILURE() << "read succeeded";
    return {};
}

// Puts exactly two lines before the body. The line numbers expected by the XML error tests depend
// on this, so another header line would shift them all.
QByteArray xmlDocument(const QByteArray &body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n" + body + "\n</plist>\n";
}

} // namespace

TEST(PlistValue, dictionaryKeepsOrderAndReplacesInPlace)
{
    PlistDictionary dictionary;
    dictionary.insert(QStringLiteral("b"), PlistValue::integer(1));
    dictionary.insert(QStringLiteral("a"), PlistValue::integer(2));
    // A second insert of “b” changes its value but keeps its place, so the keys stay b, a and not
    // a, b.
    dictionary.insert(QStringLiteral("b"), PlistValue::integer(3));
    EXPECT_EQ(dictionary.keys(), (QStringList{u"b"_qs, u"a"_qs}));
    EXPECT_EQ(dictionary.value(u"b"_qs)->asInteger(), 3);
    EXPECT_EQ(dictionary.value(u"missing"_qs), nullptr);
    EXPECT_TRUE(dictionary.remove(u"b"_qs));
    EXPECT_FALSE(dictionary.remove(u"b"_qs));
    // An insert and a lookup after a removal show that the keys which are left still lead to their
    // own values once the entries have moved up.
    dictionary.insert(QStringLiteral("c"), PlistValue::integer(4));
    EXPECT_EQ(dictionary.keys(), (QStringList{u"a"_qs, u"c"_qs}));
    EXPECT_EQ(dictionary.value(u"c"_qs)->asInteger(), 4);

    // Order carries no meaning for equality.
    PlistDictionary reversed;
    reversed.insert(QStringLiteral("c"), PlistValue::integer(4));
    reversed.insert(QStringLiteral("a"), PlistValue::integer(2));
    EXPECT_EQ(dictionary, reversed);
    // The same keys with one different value must not be equal, so the comparison above cannot be
    // passing on keys alone.
    reversed.insert(QStringLiteral("a"), PlistValue::integer(5));
    EXPECT_NE(dictionary, reversed);
}

// The accessors do not convert. The number 1, the real 1.0 and true are three different values,
// and asking for the wrong type gives nullopt or a null pointer.
TEST(PlistValue, accessorsGiveOnlyTheirOwnType)
{
    const PlistValue integer = PlistValue::integer(1);
    EXPECT_EQ(integer.asInteger(), 1);
    EXPECT_EQ(integer.asReal(), std::nullopt);
    EXPECT_EQ(integer.asBoolean(), std::nullopt);
    EXPECT_EQ(integer.asString(), nullptr);
    EXPECT_NE(PlistValue::integer(1), PlistValue::real(1.0));
    EXPECT_NE(PlistValue::integer(1), PlistValue::boolean(true));
    // valueOf() returns such a default value after a failure.
    EXPECT_EQ(PlistValue().type(), PlistValue::Type::String);
}

// Both fixtures hold the same job. Once they compare equal, the checks on single entries need only
// the XML one.
TEST(Plist, readsTheSameValueFromXmlAndBinary)
{
    const PlistValue xml = valueOf(Plist::read(fixture("job-full.xml")));
    const PlistValue binary = valueOf(Plist::read(fixture("job-full.bplist")));
    EXPECT_EQ(xml, binary);

    // Refers into xml, which has to stay alive as long as root is used.
    const PlistDictionary &root = *xml.asDictionary();
    EXPECT_EQ(root.keys().first(), u"Label");
    EXPECT_EQ(root.value(u"Nice"_qs)->asInteger(), -5);
    // Kept as a real with its fraction; reading does not round it to an integer.
    EXPECT_EQ(root.value(u"StartInterval"_qs)->asReal(), 3600.9);
    EXPECT_EQ(*root.value(u"LastSeen"_qs)->asDate(), QDateTime(QDate(2024, 3, 1), QTime(12, 30), QTimeZone::utc()));
    // The length is given because the data starts with a zero byte; without it QByteArray would
    // stop there and be empty.
    EXPECT_EQ(*root.value(u"Token"_qs)->asData(), QByteArray("\x00\x01\x02\x03\x04", 5));
    EXPECT_EQ(*root.value(u"ProgramArguments"_qs)->asArray()->at(3).asString(), u"--all & more");
}

TEST(Plist, readsTheOldTextFormat)
{
    // Goes through Plist::read(), so this also checks that the old format is recognised without
    // being named.
    const PlistValue value = valueOf(Plist::read(fixture("job-full.openstep")));
    const PlistDictionary &root = *value.asDictionary();
    EXPECT_EQ(*root.value(u"Program"_qs)->asString(), u"/usr/local/bin/backup");
    // Every scalar is a string in this format.
    EXPECT_EQ(*root.value(u"RunAtLoad"_qs)->asString(), u"YES");
    EXPECT_EQ(*root.value(u"StartInterval"_qs)->asString(), u"3600");
    const PlistArray &arguments = *root.value(u"ProgramArguments"_qs)->asArray();
    // ASSERT stops the test here if the size is wrong, before an element is taken by index.
    ASSERT_EQ(arguments.size(), 4);
    EXPECT_EQ(*arguments[2].asString(), u"42");
    const PlistDictionary &environment = *root.value(u"EnvironmentVariables"_qs)->asDictionary();
    EXPECT_EQ(*environment.value(u"GREETING"_qs)->asString(), QStringLiteral("say \"hi\"\n\u00e9"));
    EXPECT_EQ(*root.value(u"Token"_qs)->asData(), QByteArray("\x00\x01\x02\x03\x04", 5));
}

// Each accepted form on its own, given straight to the old format's reader. “a = b;” without
// braces must give the same dictionary as the form with braces. In the octal case C++ turns the
// doubled backslash into one, so the reader sees \101, which is 65 or “A”. The last case has a
// byte-order mark before the value and a comment after it.
TEST(Plist, oldTextFormatCases)
{
    struct Case
    {
        const char *text;
        PlistValue expected;
    };
    PlistDictionary pair;
    pair.insert(u"a"_qs, PlistValue(u"b"_qs));
    // Expected for “{ k = 1; k = 2; }”: one entry, holding the string “2” and not a number.
    PlistDictionary lastWins;
    lastWins.insert(u"k"_qs, PlistValue(u"2"_qs));
    const Case cases[] = {
        {"hello", PlistValue(u"hello"_qs)},
        {"'single quoted'", PlistValue(u"single quoted"_qs)},
        {"\"octal \\101 and \\u00e9\"", PlistValue(QStringLiteral("octal A and \u00e9"))},
        {"()", PlistValue(PlistArray{})},
        {"( a, b )", PlistValue(PlistArray{PlistValue(u"a"_qs), PlistValue(u"b"_qs)})},
        {"{}", PlistValue(PlistDictionary{})},
        {"a = b;", PlistValue(pair)},
        {"{ k = 1; k = 2; }", PlistValue(lastWins)},
        {"<>", PlistValue::data({})},
        {"\xEF\xBB\xBF{ a = b; } // trailing comment", PlistValue(pair)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(valueOf(Plist::readOpenStep(c.text)), c.expected);
    }
}

// Positions are those of the character that cannot be accepted, counted from 1. In “{ a = b }” the
// closing brace is the ninth character, hence column 9. If the text just ends, the position is one
// past its last character: “{ a = b;” has eight, so again column 9. A comment that is not closed
// is the exception and is reported where it opens. The last three cases check how the bad
// character is quoted: a control or invisible one as its code, an emoji whole.
TEST(Plist, oldTextFormatErrorsSayWhere)
{
    struct Case
    {
        const char *text;
        const char *message;
    };
    const Case cases[] = {
        {"{ a = b }", "line 1, column 9: Expected “;” after a value."},
        {"{ a = b;", "line 1, column 9: A dictionary is not closed with “}”."},
        {"{\n  a b; }", "line 2, column 5: Expected “=” after a key."},
        {"( a b )", "line 1, column 5: Expected “,” or “)” in an array."},
        {"\"open", "line 1, column 6: A quoted string is not closed."},
        {"<0g>", "line 1, column 3: Data may hold only hexadecimal digits."},
        {"<012>", "line 1, column 5: Data has an odd number of hexadecimal digits."},
        {"/* never closed", "line 1, column 1: A comment is not closed."},
        {"{ a = b; } extra", "line 1, column 12: Unexpected text after the value."},
        {"{ a = ; }", "line 1, column 7: Unexpected character “;”."},
        {"{ a = \x1b; }", "line 1, column 7: Unexpected character “U+001B”."},
        {"{ a = \xF0\x9F\x98\x80; }", "line 1, column 7: Unexpected character “\xF0\x9F\x98\x80”."},
        {"{ a = \xF3\xA0\x81\x81; }", "line 1, column 7: Unexpected character “U+E0041”."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        // The expected messages hold curly quotes, so they are converted from UTF-8 before they
        // are compared.
        EXPECT_EQ(errorOf(Plist::readOpenStep(c.text)), QString::fromUtf8(c.message));
    }
    // The byte FF cannot occur in UTF-8. The text is refused before it is parsed, so the message
    // has no position.
    EXPECT_EQ(errorOf(Plist::readOpenStep("\"\xFF\"")), u"The text is not valid UTF-8.");
}

// The position is where the parser stood when the mistake became known, often just past a tag.
// “<integer>abc</integer>” has 22 characters and its content is judged at the closing tag, hence
// column 23. A key without a value is noticed only at the next key or at the end of the
// dictionary, so that place is reported and not the key's own.
TEST(Plist, xmlErrorsGiveLineColumnAndWhatIsWrong)
{
    struct Case
    {
        const char *body;
        const char *message;
    };
    // The document's first two lines are the header and <plist>, so the body starts on line 3.
    const Case cases[] = {
        {"<dict>\n<key>A</key>\n<integer>abc</integer>\n</dict>", "line 5, column 23: “abc” is not an integer."},
        {"<dict>\n<key>A</key>\n<integer></integer>\n</dict>", "line 5, column 20: An empty <integer>."},
        {"<integer>99999999999999999999</integer>", "line 3, column 40: The integer “99999999999999999999” is out of range."},
        {"<dict>\n<key>A</key><true/>\n<key>A</key><false/>\n</dict>", "line 5, column 13: Duplicate key “A”."},
        {"<dict>\n<key>A</key>\n</dict>", "line 5, column 8: The key “A” has no value."},
        {"<dict>\n<key>A</key>\n<key>B</key><true/>\n</dict>", "line 5, column 6: The key “A” has no value."},
        {"<dict>\n<string>x</string>\n</dict>", "line 4, column 9: A value without a <key> in a <dict>."},
        {"<array><strin>x</strin></array>", "line 3, column 15: Unknown element <strin>."},
        {"<array>\n<string>x</array>", "line 4, column 18: Opening and ending tag mismatch."},
        {"<dict>", "line 4, column 9: Opening and ending tag mismatch."},
        {"<real>fast</real>", "line 3, column 18: “fast” is not a real number."},
        {"<date>2024-02-30T00:00:00Z</date>", "line 3, column 34: “2024-02-30T00:00:00Z” is not a date."},
        {"<data>!!!</data>", "line 3, column 17: The <data> is not valid base64."},
        {"<true>yes</true>", "line 3, column 17: <true> must be empty."},
        {"<array>text</array>", "line 3, column 13: Unexpected text “text”."},
        {"<string>a</string><string>b</string>", "line 3, column 27: The <plist> element holds more than one value."},
        {"", "line 4, column 9: The <plist> element is empty."},
        {"<key>A</key>", "line 3, column 6: A <key> outside a <dict>."},
        // Quoted text shows control characters (here a tab and a line feed) as their codes.
        {"<dict>\n<key>a\tb\nc</key><true/><key>a\tb\nc</key><true/>\n</dict>",
         "line 6, column 8: Duplicate key “aU+0009bU+000Ac”."},
    };
    // The body is used as the trace, so a failure names the case it belongs to.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.body);
        EXPECT_EQ(errorOf(Plist::read(xmlDocument(c.body))), QString::fromUtf8(c.message));
    }
}

TEST(Plist, xmlRejectsDeclaredEntitiesAndTrailingContent)
{
    // The entity is declared inside the document and used twice. The declaration alone must be
    // refused, so that nested entities can never grow a small file into a huge one.
    const QByteArray entities = "<?xml version=\"1.0\"?>\n<!DOCTYPE plist [<!ENTITY a \"aaaaaaaa\">]>\n"
                                "<plist><string>&a;&a;</string></plist>";
    EXPECT_TRUE(errorOf(Plist::readXml(entities)).endsWith(u"Entity declarations are not allowed."));
    // Only the end of the message is compared here, which leaves the position open.
    EXPECT_TRUE(errorOf(Plist::readXml("<plist><true/></plist>\n<plist/>")).endsWith(u"Extra content at end of document."));
    // “<plist><true/>” has 14 characters and the document stops there, hence column 15.
    EXPECT_EQ(errorOf(Plist::readXml("<plist><true/>")), u"line 1, column 15: Premature end of document.");
}

// An entity that is dropped without a word would change the meaning: “/bin/&evil;sh” would turn
// into “/bin/sh” and “Pro&evil;gram” into the key “Program”. Each case must therefore end in an
// error.
TEST(Plist, xmlRefusesAnUndeclaredEntityWithOrWithoutTheStandardDoctype)
{
    const QByteArray header = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    // With an external DTD named, XML lets a parser that does not read it treat an unknown entity
    // as less than a fatal error. The same bodies are therefore tried with and without this line.
    const QByteArray doctype = "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                               "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n";
    for (const QByteArray &prolog : {header, header + doctype}) {
        // The entity stands in a string, in a key and directly between the elements of an array,
        // as a reader may handle these places differently.
        for (const QByteArray &body : {QByteArray("<string>/bin/&evil;sh</string>"),
                                       QByteArray("<dict><key>Pro&evil;gram</key><string>x</string></dict>"),
                                       QByteArray("<array>&evil;<true/></array>")}) {
            SCOPED_TRACE((prolog + body).toStdString());
            const QString error = errorOf(Plist::read(prolog + "<plist version=\"1.0\">" + body + "</plist>\n"));
            // Either wording will do, as long as the message names the entity.
            EXPECT_TRUE(error.endsWith(u"“&evil;”.") || error.endsWith(u"Entity 'evil' not declared.")) << error.toStdString();
        }
    }
    // The five predefined entities and character references stay text.
    EXPECT_EQ(valueOf(Plist::read(header + doctype + "<plist><string>&lt;&#65;&amp;</string></plist>")),
              PlistValue(u"<A&"_qs));
}

TEST(Plist, xmlRefusesALoneSurrogateFromADeclaredEncoding)
{
    // "+2G0-" is UTF-7 for the lone high surrogate U+D86D.
    const QByteArray lone = "<?xml version=\"1.0\" encoding=\"UTF-7\"?>\n<plist><string>+2G0-</string></plist>";
    EXPECT_TRUE(errorOf(Plist::readXml(lone)).endsWith(u"The text isn't valid Unicode.")) << errorOf(Plist::readXml(lone)).toStdString();
    // The same encoding with a complete surrogate pair has to be accepted. This shows that the
    // refusal above is about the lone half and not about UTF-7.
    const QByteArray paired = "<?xml version=\"1.0\" encoding=\"UTF-7\"?>\n<plist><string>+2D3eAA-</string></plist>";
    const auto value = Plist::readXml(paired);
    // Must hold before std::get, which throws on the wrong alternative. The text after << is
    // evaluated only on failure, so errorOf() adds no failure of its own when the read succeeds.
    ASSERT_TRUE(std::holds_alternative<PlistValue>(value)) << errorOf(value).toStdString();
    EXPECT_EQ(*std::get<PlistValue>(value).asString(), QString::fromUcs4(U"\U0001F600"));
}

// Integers may have blanks around them, a plus sign or a hexadecimal form: 0x1F is 1 * 16 + 15 =
// 31. 18446744073709551615 is 2^64 - 1, all 64 bits set, which as a signed number is -1. White
// space inside base64 is skipped, and an empty string element equals QString(), since Qt treats
// null and empty strings as equal.
TEST(Plist, xmlScalarForms)
{
    struct Case
    {
        const char *body;
        PlistValue expected;
    };
    const Case cases[] = {
        {"<integer> -42 </integer>", PlistValue::integer(-42)},
        {"<integer>+7</integer>", PlistValue::integer(7)},
        {"<integer>0x1F</integer>", PlistValue::integer(31)},
        {"<integer>-9223372036854775808</integer>", PlistValue::integer(std::numeric_limits<qint64>::min())},
        // Above the signed range the bits are kept, as binary plists keep them.
        {"<integer>18446744073709551615</integer>", PlistValue::integer(-1)},
        {"<real>1e3</real>", PlistValue::real(1000)},
        {"<real>-infinity</real>", PlistValue::real(-std::numeric_limits<double>::infinity())},
        {"<string>a &lt; b &#x263A;</string>", PlistValue(QStringLiteral("a < b \u263A"))},
        {"<string><![CDATA[<raw>]]></string>", PlistValue(u"<raw>"_qs)},
        {"<string/>", PlistValue(QString())},
        {"<false/>", PlistValue::boolean(false)},
        {"<data>AAEC\n\tAw==</data>", PlistValue::data(QByteArray("\x00\x01\x02\x03", 4))},
        {"<array/>", PlistValue(PlistArray{})},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.body);
        EXPECT_EQ(valueOf(Plist::read(xmlDocument(c.body))), c.expected);
    }
    // A root element without the <plist> wrapper and a byte-order mark are accepted.
    EXPECT_EQ(valueOf(Plist::read("\xEF\xBB\xBF<true/>")), PlistValue::boolean(true));
}

// The same limit is checked for XML, text and binary input. For XML and binary, a list exactly at
// the limit must also still be read.
TEST(Plist, nestingDeeperThanTheLimitIsAnError)
{
    // One level more than allowed; depth - 1 below is the limit itself.
    const int depth = Plist::maximumDepth + 1;
    const QByteArray xml = QByteArray("<array>").repeated(depth) + QByteArray("</array>").repeated(depth);
    EXPECT_TRUE(errorOf(Plist::read(xml)).endsWith(u"nested too deeply."));
    const QByteArray allowed = QByteArray("<array>").repeated(depth - 1) + QByteArray("</array>").repeated(depth - 1);
    EXPECT_EQ(valueOf(Plist::read(allowed)).type(), PlistValue::Type::Array);

    // The reader gives up at the first parenthesis beyond the limit and never reaches the closing
    // ones.
    const QByteArray text = QByteArray("(").repeated(depth) + QByteArray(")").repeated(depth);
    EXPECT_TRUE(errorOf(Plist::read(text)).endsWith(u"nested too deeply."));

    // A chain of arrays, each holding the next.
    QList<QByteArray> objects;
    // Object i is an array of one element, object i + 1, written as four hex digits: the first is
    // “a10001”. The 2 passed to binaryPlist() matches these two-byte references. The last object,
    // “a0”, is an empty array and ends the chain.
    for (int i = 0; i < depth; ++i)
        objects.append(i + 1 < depth ? "a1" + QByteArray::number(i + 1, 16).rightJustified(4, '0') : "a0");
    EXPECT_EQ(errorOf(Plist::read(binaryPlist(objects, 2))), u"The binary property list is damaged: it is nested too deeply.");
    objects.removeLast();
    // The new last array still refers to the object just removed, so it has to become the empty
    // one. The chain is now exactly at the limit.
    objects.last() = "a0";
    EXPECT_EQ(valueOf(Plist::read(binaryPlist(objects, 2))).type(), PlistValue::Type::Array);
}

TEST(Plist, damagedBinaryIsAnErrorNeverACrash)
{
    // Object 0 is an array of objects 1 and 2, object 1 the one-character string “x” and object 2
    // the integer 5.
    const QByteArray good = binaryPlist({"a20102", "5178", "1005"});
    // Shows that the undamaged bytes can be read, so the copies changed below fail because of
    // their change.
    EXPECT_EQ(valueOf(Plist::read(good)), PlistValue(PlistArray{PlistValue(u"x"_qs), PlistValue::integer(5)}));

    // Each of 30 arrays refers to the next one twice: 2^30 objects once decoded.
    QList<QByteArray> doubling;
    // Array i holds two references to object i + 1, so the first is “a20101”. There are only 31
    // objects in the file, and no cycle, so the cycle check alone would not stop this.
    for (int i = 0; i < 30; ++i)
        doubling.append("a2" + QByteArray(1, char(i + 1)).toHex().repeated(2));
    // Object 30, the value true, ends the chain.
    doubling.append("09");

    QByteArray badTableOffset = good;
    // The last byte of the file is the lowest byte of the offset table's position. F0 is 240, far
    // past the end of a file this small.
    badTableOffset[badTableOffset.size() - 1] = char(0xF0);
    QByteArray badObjectOffset = good;
    // The trailer takes the last 32 bytes, so this is the byte just before it, the end of the
    // offset table. It moves the last object to 255, outside the file.
    badObjectOffset[badObjectOffset.size() - 32 - 1] = char(0xFF);

    struct Case
    {
        const char *name;
        QByteArray bytes;
        const char *why;
    };
    // The objects are hex. “a100” is an array whose one element is object 0, itself, and “a107”
    // asks for object 7 where there is only one. “5f107f7879” announces a string of 7f, 127
    // characters, and supplies two. In “d10101” the key is object 1, which is an integer.
    const Case cases[] = {
        {"truncated", good.left(20), "it is too short"},
        {"cycle", binaryPlist({"a100"}), "an object contains itself"},
        {"reference out of range", binaryPlist({"a107"}), "an object reference is out of bounds"},
        {"string longer than the data", binaryPlist({"5f107f7879"}), "an object runs past the end of the data"},
        {"key that is not a string", binaryPlist({"d10101", "1001"}), "a dictionary key is not a string"},
        {"unknown marker", binaryPlist({"70"}), "it holds an unsupported object"},
        {"key with a zero character", binaryPlist({"d10102", "52610062", "09"}), "a dictionary key holds a zero character"},
        {"UTF-16 key with a zero character", binaryPlist({"d10102", "6200000061", "09"}), "a dictionary key holds a zero character"},
        {"offset table out of bounds", badTableOffset, "its offset table is out of bounds"},
        {"object offset out of bounds", badObjectOffset, "an object offset is out of bounds"},
        {"exponential expansion", binaryPlist(doubling), "it expands beyond a sensible size"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(errorOf(Plist::read(c.bytes)), QStringLiteral("The binary property list is damaged: %1.").arg(QString::fromUtf8(c.why)));
    }
    // The start marks it as binary, so the unknown version gets its own message and the bytes are
    // not tried as text.
    EXPECT_EQ(errorOf(Plist::read("bplist15whatever")), u"This binary property list version is not supported.");
}

TEST(Plist, emptyInputIsAnError)
{
    // The message has no line and column, unlike the one OpenStepReader gives for empty text, so
    // it comes from Plist::read() itself. Input of nothing but white space must get the same
    // answer.
    EXPECT_EQ(errorOf(Plist::read("")), u"The file is empty.");
    EXPECT_EQ(errorOf(Plist::read(" \n\t")), u"The file is empty.");
}

// Compares the output byte for byte: one tab for each level inside the outer dictionary, which is
// not indented itself, the short form for empty containers, and keys in the order they were
// inserted.
TEST(Plist, writesThePlatformLayout)
{
    PlistDictionary inner;
    inner.insert(u"Hour"_qs, PlistValue::integer(7));
    PlistDictionary root;
    // The carriage return has to be written as &#13; because an XML parser turns a raw one into a
    // line feed. The line feed can stand as it is.
    root.insert(u"Label"_qs, PlistValue(u"a&b <c>\r\n"_qs));
    root.insert(u"Arguments"_qs, PlistValue(PlistArray{PlistValue(u"/bin/zsh"_qs), PlistValue(PlistArray{})}));
    root.insert(u"Calendar"_qs, PlistValue(inner));
    root.insert(u"Empty"_qs, PlistValue(PlistDictionary{}));
    root.insert(u"On"_qs, PlistValue::boolean(true));
    root.insert(u"Off"_qs, PlistValue::boolean(false));
    // Written as 0.1, without the extra digits of its binary approximation.
    root.insert(u"Ratio"_qs, PlistValue::real(0.1));
    root.insert(u"When"_qs, PlistValue::date(QDateTime(QDate(2024, 3, 1), QTime(12, 30), QTimeZone::utc())));
    // The length is given since the first byte is zero. In the output the base64 text has its own
    // line, indented like the <data> tag.
    root.insert(u"Bytes"_qs, PlistValue::data(QByteArray("\x00\x01\x02", 3)));

    const QByteArray expected = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                                "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                                "<plist version=\"1.0\">\n"
                                "<dict>\n"
                                "\t<key>Label</key>\n"
                                "\t<string>a&amp;b &lt;c&gt;&#13;\n</string>\n"
                                "\t<key>Arguments</key>\n"
                                "\t<array>\n"
                                "\t\t<string>/bin/zsh</string>\n"
                                "\t\t<array/>\n"
                                "\t</array>\n"
                                "\t<key>Calendar</key>\n"
                                "\t<dict>\n"
                                "\t\t<key>Hour</key>\n"
                                "\t\t<integer>7</integer>\n"
                                "\t</dict>\n"
                                "\t<key>Empty</key>\n"
                                "\t<dict/>\n"
                                "\t<key>On</key>\n"
                                "\t<true/>\n"
                                "\t<key>Off</key>\n"
                                "\t<false/>\n"
                                "\t<key>Ratio</key>\n"
                                "\t<real>0.1</real>\n"
                                "\t<key>When</key>\n"
                                "\t<date>2024-03-01T12:30:00Z</date>\n"
                                "\t<key>Bytes</key>\n"
                                "\t<data>\n"
                                "\tAAEC\n"
                                "\t</data>\n"
                                "</dict>\n"
                                "</plist>\n";
    EXPECT_EQ(Plist::toXml(PlistValue(root)), expected);
}

TEST(Plist, writtenXmlReadsBackEqual)
{
    // Starting from the binary file means the values to be written did not come from the XML
    // reader.
    const PlistValue original = valueOf(Plist::read(fixture("job-full.bplist")));
    const QByteArray xml = Plist::toXml(original);
    EXPECT_EQ(valueOf(Plist::readXml(xml)), original);
    // All three kinds of line end, CR LF, a lone CR and a lone LF, must come back unchanged. Raw
    // carriage returns would be lost when the XML is read.
    const PlistValue lineEnds(u"a\r\nb\rc\n"_qs);
    EXPECT_EQ(valueOf(Plist::readXml(Plist::toXml(lineEnds))), lineEnds);
    // The writer keeps the dictionary's order.
    EXPECT_EQ(valueOf(Plist::readXml(xml)).asDictionary()->keys(), original.asDictionary()->keys());
}
