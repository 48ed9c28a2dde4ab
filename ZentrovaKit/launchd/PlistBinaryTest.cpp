#include "launchd/PlistBinary.h"

#include "launchd/BinaryPlistFixture.h"
#include "launchd/KeepingReadCheck.h"
#include "launchd/Plist.h"

#include <gtest/gtest.h>

namespace {

TEST(PlistBinary, quickDecoderReadsTheCommonObjectsAsLibplistDoes)
{
    const QList<QByteArray> documents[] = {
        // Keys in ASCII and UTF-16; integers of 1 and 8 bytes (negative); reals of 8 and 4 bytes.
        {"d4 01 02 03 04 05 06 07 08", "51 41", "62 00 e9 26 3a", "51 42", "51 43", "10 ff",
         "13 ff ff ff ff ff ff ff fe", "23 3f f0 00 00 00 00 00 00", "22 3f c0 00 00"},
        // Booleans, data, an empty string, an object referenced twice, empty containers.
        {"a7 01 02 03 04 05 05 06", "09", "08", "43 00 01 02", "50", "d0", "a0"},
        // Integers of 2 and 4 bytes.
        {"a2 01 02", "11 12 34", "12 f2 34 56 78"},
        // A string whose length follows the marker, on its own: the top need not be a container.
        {"5f 10 10 61 62 63 64 65 66 67 68 69 6a 6b 6c 6d 6e 6f 70"},
    };
    for (const QList<QByteArray> &objects : documents) {
        SCOPED_TRACE(objects.join(" | ").toStdString());
        const QByteArray bytes = binaryPlist(objects);
        const std::optional<PlistValue> quick = PlistBinary::readQuickly(bytes);
        ASSERT_TRUE(quick.has_value());
        const auto full = PlistBinary::readFully(bytes);
        ASSERT_TRUE(std::holds_alternative<PlistValue>(full)) << std::get<PlistError>(full).message.toStdString();
        EXPECT_EQ(*quick, std::get<PlistValue>(full));
        EXPECT_EQ(Plist::toXml(*quick), Plist::toXml(std::get<PlistValue>(full)));
    }

}

// The hex of a key of `count` times "k", in ASCII or in UTF-16.
QByteArray longKey(int count, bool utf16)
{
    QByteArray hex = (utf16 ? "6f 11 " : "5f 11 ") + QByteArray::number(0x10000 | count, 16).sliced(1).insert(2, ' ');
    for (int i = 0; i < count; ++i)
        hex += utf16 ? " 00 6b" : " 6b";
    return hex;
}

TEST(PlistBinary, quickDecoderLeavesAnythingElseToLibplist)
{
    struct Case
    {
        QList<QByteArray> objects;
        bool valid; // what Plist::readBinary makes of it
    };
    const Case cases[] = {
        {{"33 41 c0 00 00 00 00 00 00"}, true},                            // a date
        {{"80 05"}, true},                                                 // a UID
        {{"14 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 07"}, true},    // a 128-bit integer
        {{"51 e9"}, true},                                                 // "ASCII" that is not
        {{"62 d8 3d de 00"}, true},                                        // a surrogate pair
        {{"61 fe ff"}, true},                                              // a byte-order mark
        {{"60"}, false},                                                   // empty UTF-16, which libplist refuses
        {{"d2 01 01 02 02", "51 41", "09"}, true},                         // a repeated key
        {{"d2 01 02 03 03", "51 41", "61 00 41", "09"}, true},             // one key in ASCII and in UTF-16
        {{"d2 01 02 03 03", longKey(256, false), longKey(256, true), "09"}, true}, // the same, 256 characters long
        {{"d2 01 02 03 03", longKey(257, false), longKey(257, true), "09"}, true}, // and one past that
        {{"a1 05"}, false},                                                // a reference out of bounds
        {{"a1 00"}, false},                                                // an array holding itself
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.objects.join(" | ").toStdString());
        const QByteArray bytes = binaryPlist(c.objects);
        EXPECT_FALSE(PlistBinary::readQuickly(bytes).has_value());
        EXPECT_EQ(std::holds_alternative<PlistValue>(Plist::readBinary(bytes)), c.valid);
    }
    EXPECT_FALSE(PlistBinary::readQuickly("bplist00").has_value());
    EXPECT_FALSE(PlistBinary::readQuickly("bplist01" + binaryPlist({"09"}).mid(8)).has_value());
}

TEST(PlistBinary, textHoldingAZeroCharacterIsReadWholeOrNotAtAll)
{
    // "/bin/tr", zero, "ue --evil": what the user reviews must be what the file holds.
    const QString whole = QStringLiteral("/bin/tr") + QChar(u'\0') + QStringLiteral("ue --evil");
    const QByteArray ascii = "5f 10 11 " + whole.toLatin1().toHex(' ');
    QByteArray utf16 = "6f 10 11";
    for (const QChar c : whole)
        utf16 += " 00 " + QByteArray::number(c.unicode(), 16).rightJustified(2, '0');
    for (const QByteArray &object : {ascii, utf16}) {
        SCOPED_TRACE(object.toStdString());
        const auto read = Plist::readBinary(binaryPlist({object}));
        ASSERT_TRUE(std::holds_alternative<PlistValue>(read));
        EXPECT_EQ(std::get<PlistValue>(read), PlistValue(whole));
    }
    // Beside a date, which only libplist decodes, and which would cut the ASCII text short.
    const auto withDate = Plist::readBinary(binaryPlist({"a2 01 02", ascii, "33 41 c0 00 00 00 00 00 00"}));
    ASSERT_TRUE(std::holds_alternative<PlistError>(withDate));
    EXPECT_EQ(std::get<PlistError>(withDate).message, u"The binary property list is damaged: a string holds a zero character.");
}

} // namespace

TEST(PlistBinary, readKeepingSkipsOnlyWhatItHasChecked)
{
    // The top dictionary {"Keep": [true], "Skip": <the object below>}; object 5 is what "Skip" holds.
    const auto document = [](const QList<QByteArray> &skipped) {
        return binaryPlist(QList<QByteArray>{"d2 01 02 03 05", "54 4b 65 65 70", "54 53 6b 69 70", "a1 04", "09"} + skipped);
    };
    struct Case {
        const char *what;
        QList<QByteArray> skipped;
        bool readable;
    };
    const Case cases[] = {
        {"a dictionary of booleans", {"d2 06 07 04 04", "51 61", "51 62"}, true},
        {"an array of texts", {"a2 06 07", "51 61", "62 00 62 26 3a"}, true},
        {"a date, which libplist decodes", {"a1 06", "33 41 c0 00 00 00 00 00 00"}, true},
        {"the same key in ASCII and in UTF-16", {"d2 06 07 04 04", "51 61", "61 00 61"}, true},
        {"an empty UTF-16 text, which libplist refuses", {"a1 06", "60"}, false},
        {"a reference out of bounds", {"a1 09"}, false},
        {"ASCII holding a zero beside a date", {"a2 06 07", "52 61 00", "33 41 c0 00 00 00 00 00 00"}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(expectKeepingReadsAsWhole(document(c.skipped), c.readable));
    }
    // What is not a dictionary reads whole.
    const QByteArray array = binaryPlist({"a1 01", "51 61"});
    EXPECT_EQ(Plist::readKeeping(array, keepsKeep), Plist::read(array));
}
