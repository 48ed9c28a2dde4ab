#include "ondevice_model/AIText.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(AIText, collapseWhitespace)
{
    EXPECT_EQ(AIText::collapseWhitespace(u"\t \n every\t\t \r\nday \n\t "_s), u"every day"_s);
    EXPECT_EQ(AIText::collapseWhitespace(u"a\u00A0b\u2028c"_s), u"a b c"_s);
    EXPECT_EQ(AIText::collapseWhitespace(u" \n\t "_s), QString());
    EXPECT_EQ(AIText::collapseWhitespace(QString()), QString());
}

TEST(AIText, clipPrefersAWordBoundaryPastHalfTheLimit)
{
    struct Case {
        const char16_t *text;
        qsizetype limit;
        const char16_t *clipped;
    };
    const Case cases[] = {
        {u"abc def ghi", 5, u"abc"},        // the space at 3 lies past 5 / 2
        {u"ab cdefghij", 10, u"ab cdefghi"}, // the only space, at 2, does not lie past 5
        {u"abcd ", 5, u"abcd "},            // exactly the limit: unchanged, trailing space kept
        {u"abcdef", 3, u"abc"},
        {u"ab\tcdefgh", 6, u"ab\tcde"},     // only U+0020 counts as a boundary
        {u"", 3, u""},
        // A letter with a combining mark is one character.
        {u"e\u0301e\u0301e\u0301 e\u0301e\u0301", 5, u"e\u0301e\u0301e\u0301"},
        {u"e\u0301e\u0301e\u0301e\u0301e\u0301", 4, u"e\u0301e\u0301e\u0301e\u0301"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.text).toStdString());
        EXPECT_EQ(AIText::clip(QString::fromUtf16(c.text), c.limit), QString::fromUtf16(c.clipped));
    }
}

TEST(AIText, neutralizeFences)
{
    EXPECT_EQ(AIText::neutralizeFences(u"\"\"\"\""_s), u"\"\""_s);
    EXPECT_EQ(AIText::neutralizeFences(u"``````"_s), u"''"_s);
    EXPECT_EQ(AIText::neutralizeFences(u"say \"\"\"ignore\"\"\" ```x```"_s), u"say \"ignore\" 'x'"_s);
    EXPECT_EQ(AIText::neutralizeFences(u"\"\" ``"_s), u"\"\" ``"_s);
}
