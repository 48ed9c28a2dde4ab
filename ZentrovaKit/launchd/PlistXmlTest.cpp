/*
 * Holds the quick plist reader to the full one, so that a caller cannot tell which of the two
 * served it. Documents of the common shape must be read by both with equal results. For documents
 * outside that shape the quick reader has to give nothing, and Plist::readXml is then asked
 * whether they are valid at all. The last test varies one value beside a fixed one and hands each
 * document, with the expected verdict, to expectKeepingReadsAsWhole.
 */
#include "launchd/PlistXml.h"

#include "launchd/KeepingReadCheck.h"

#include <QFile>
#include <QTimeZone>
#include <gtest/gtest.h>

namespace {

// The body must be exactly one value: the quick reader refuses two side by side, as a case further
// down shows.
QByteArray document(const QByteArray &body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
           "<plist version=\"1.0\">\n"
        + body + "\n</plist>\n";
}

// The quick reader must give a value, and the very value the full reader gives.
void expectReadAlike(const QByteArray &bytes)
{
    const std::optional<PlistValue> quick = PlistXml::readQuickly(bytes);
    // Has to come before the dereferences below, since reading an empty optional is undefined. A
    // failed ASSERT leaves only this helper, so the calling test goes on with its next document.
    ASSERT_TRUE(quick.has_value());
    const auto full = PlistXml::readFully(bytes);
    ASSERT_TRUE(std::holds_alternative<PlistValue>(full));
    EXPECT_EQ(*quick, std::get<PlistValue>(full));
    // == ignores key order; the written form does not.
    EXPECT_EQ(Plist::toXml(*quick), Plist::toXml(std::get<PlistValue>(full)));
}

TEST(PlistXml, quickReaderReadsTheCommonShapeAsTheFullReaderDoes)
{
    // Some entries sit on an edge. &#13; gives a carriage return by reference, although a raw one
    // is left to the full reader. &#128512; and &#x1F600; are the same character, which takes two
    // UTF-16 units. 18446744073709551615 is 2^64 - 1, beyond any signed 64-bit integer.
    const char *const bodies[] = {
        "<dict>\n\t<key>Label</key>\n\t<string>local.job</string>\n\t<key>Empty</key>\n\t<dict/>\n</dict>",
        "<array><string>a &lt;&gt;&amp;&quot;&apos; b</string><string>&#13;&#x263A;&#128512;&#x1F600;</string></array>",
        "<array><string>Grüße 😀 ☺</string><string/><string> padded\ttext </string></array>",
        "<array><integer> -42 </integer><integer>0x1F</integer><integer>18446744073709551615</integer></array>",
        "<array><real>1e3</real><real>-Infinity</real><real> 2.5 </real></array>",
        "<array><true/><false /><true></true><false> </false></array>",
        "<array><date>2024-06-01T08:30:00Z</date><data>AAEC\n\tAw==</data><data/></array>",
        "<dict><key/><string>empty key</string><key>a&amp;b</key><array/></dict>",
        // A byte-order mark inside the document is text.
        "<dict><key>\xEF\xBB\xBFLANG</key><string>\xEF\xBB\xBF</string></dict>",
    };
    for (const char *body : bodies) {
        // Failures are reported at lines inside the helper, so the trace is what tells which body
        // caused them.
        SCOPED_TRACE(body);
        expectReadAlike(document(body));
    }
    // Without the declaration, the DOCTYPE or the <plist> wrapper.
    expectReadAlike("<plist><true/></plist>");
    expectReadAlike("\n  <dict><key>A</key><integer>1</integer></dict>\n\n");

    QFile job(QStringLiteral(TESTDATA "/job-full.xml"));
    // Stops here when the file cannot be opened; otherwise the empty result of readAll would show
    // up as a refusal by the quick reader.
    ASSERT_TRUE(job.open(QIODevice::ReadOnly));
    expectReadAlike(job.readAll());
}

TEST(PlistXml, quickReaderLeavesAnythingElseToTheFullReader)
{
    struct Case
    {
        // Ends at the first zero byte when converted to QByteArray, so a case cannot contain a raw
        // one; U+0000 appears as the reference &#0; instead.
        const char *bytes;
        bool valid; // what Plist::readXml makes of it
    };
    // The flag decides, not the group a case stands in: &#X41; is false because XML allows only a
    // lowercase x there, while the bytes C2 85 are U+0085, which XML 1.0 permits.
    const Case cases[] = {
        // Valid XML outside the common shape.
        {"<plist><!-- note --><true/></plist>", true},
        {"<plist><string><![CDATA[<raw>]]></string></plist>", true},
        {"<plist><string>a\r\nb</string></plist>", true},
        {"\xEF\xBB\xBF<plist><true/></plist>", true},
        {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><plist><string>\xE9</string></plist>", true},
        {"<?xml version=\"1.0\"?><!DOCTYPE plist SYSTEM \"other.dtd\"><plist><true/></plist>", true},
        {"<plist version=\"1.0\" extra=\"x\"><true/></plist>", true},
        {"<plist><dict id=\"1\"/></plist>", true},
        {"<plist><true/></plist><?done?>", true},
        {"<plist><string>&#X41;</string></plist>", false},
        // Errors, which only the full reader explains.
        {"<plist><string>&nbsp;</string></plist>", false},
        {"<plist><string>a]]>b</string></plist>", false},
        {"<plist><string>\xC2\x85</string></plist>", true},
        {"<plist><string>\xEF\xBF\xBE</string></plist>", false},
        {"<plist><string>\xFF</string></plist>", false},
        {"<plist><string>&#0;</string></plist>", false},
        {"<plist><string>\x01</string></plist>", false},
        {"<plist><dict><key>A</key><true/><key>A</key><true/></dict></plist>", false},
        {"<plist><dict><key>A</key></dict></plist>", false},
        {"<plist><dict><true/></dict></plist>", false},
        {"<plist><integer>x</integer></plist>", false},
        {"<plist><true>yes</true></plist>", false},
        {"<plist><string>a</string><string>b</string></plist>", false},
        {"<plist/>", false},
        {"<plist><array></dict></plist>", false},
        {"<plist><true/></plist>text", false},
        {"<plist><true/>", false},
        {"", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_FALSE(PlistXml::readQuickly(c.bytes).has_value());
        // Goes through Plist::readXml rather than readFully, so the fallback after a refusal is
        // exercised too.
        EXPECT_EQ(std::holds_alternative<PlistValue>(Plist::readXml(c.bytes)), c.valid);
    }
    // One level past the limit, in otherwise well-formed arrays, so depth is the only ground for
    // refusal. Missing <plist> tags are no ground, as the test above reads such a document.
    const int depth = Plist::maximumDepth + 1;
    EXPECT_FALSE(PlistXml::readQuickly(QByteArray("<array>").repeated(depth) + QByteArray("</array>").repeated(depth)));
}

} // namespace

TEST(PlistXml, readKeepingChecksTheValuesItSkips)
{
    // Hides the function of the same name above. Only the value after Skip changes.
    const auto document = [](const QByteArray &skipped) {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n\t<key>Keep</key>\n"
               "\t<array><true/></array>\n\t<key>Skip</key>\n\t"
            + skipped + "\n</dict>\n</plist>\n";
    };
    struct Case {
        const char *what;
        QByteArray skipped;
        bool readable;
    };
    // Keys count as equal once decoded: &#98; is b, so a&#98; repeats ab. The unclosed array runs
    // into the </dict> that the wrapper adds.
    const Case cases[] = {
        {"a dictionary of booleans", "<dict><key>a</key><true/><key>b</key><false/></dict>", true},
        {"texts with references and beyond ASCII", "<array><string>a &amp; b</string><string>caf\xc3\xa9</string></array>", true},
        {"numbers, dates and data", "<array><integer>5</integer><real>1.5</real><date>2024-01-02T03:04:05Z</date>"
                                    "<data>AAE=</data></array>", true},
        {"a comment, which the full reader reads", "<array><!-- note --><true/></array>", true},
        {"a key given twice", "<dict><key>a</key><true/><key>a</key><true/></dict>", false},
        {"a key given twice, once by reference", "<dict><key>ab</key><true/><key>a&#98;</key><true/></dict>", false},
        {"text that is no integer", "<array><integer>abc</integer></array>", false},
        {"an undeclared entity", "<string>/bin/&evil;sh</string>", false},
        {"a key without a value", "<dict><key>a</key></dict>", false},
        {"unclosed", "<array><true/>", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Ends the whole test at the first fatal failure in the helper, which by itself would
        // return only from the helper.
        ASSERT_NO_FATAL_FAILURE(expectKeepingReadsAsWhole(document(c.skipped), c.readable));
    }
}
