/*
 * Checks how ElidedLabel breaks and cuts text, first through the static fit and naturalWidth, then
 * through label widgets that are sized but never shown. Where an exact width matters it is
 * computed from the default font's metrics, so those expectations do not depend on one machine's
 * font.
 */
#include "Zentrova/widgets/ElidedLabel.h"

#include <QFontMetrics>

#include <gmock/gmock.h>

using namespace Qt::StringLiterals;

static const QChar ellipsis(0x2026);

TEST(ElidedLabel, fitCutsTheLastAllowedLineAtTheExactWidthAndOnePixelLess)
{
    const QFont font;
    const QFontMetrics metrics(font);
    const QString text = u"backup-photos"_s;
    const int exact = ElidedLabel::naturalWidth(text, font);
    EXPECT_EQ(ElidedLabel::fit(text, font, exact, 1), QStringList{text});
    // One pixel less than the natural width is the smallest shortfall, so this pins the point
    // where the text goes from whole to cut.
    const QStringList cut = ElidedLabel::fit(text, font, exact - 1, 1);
    ASSERT_EQ(cut.size(), 1);
    EXPECT_TRUE(cut.first().endsWith(ellipsis));
    EXPECT_LE(metrics.horizontalAdvance(cut.first()), exact - 1);
    EXPECT_TRUE(ElidedLabel::fit(QString(), font, 100, 3).isEmpty());
}

TEST(ElidedLabel, fitWrapsAtWordsAndKeepsToTheLineLimit)
{
    const QFont font;
    const QFontMetrics metrics(font);
    const QString word = u"schedule"_s;
    // Room for two words and their space but not a third: the ten-word sentence would need five
    // lines, so a limit of three leaves text over.
    const int width = metrics.horizontalAdvance(word + u' ' + word) + 2;
    const QString sentence = QStringList(10, word).join(u' ');

    const QStringList three = ElidedLabel::fit(sentence, font, width, 3);
    ASSERT_EQ(three.size(), 3);
    EXPECT_EQ(three.at(0), word + u' ' + word);
    EXPECT_EQ(three.at(1), word + u' ' + word);
    EXPECT_TRUE(three.at(2).endsWith(ellipsis));
    for (const QString &line : three)
        EXPECT_LE(metrics.horizontalAdvance(line), width);

    // Two lines of text in three allowed: nothing is cut.
    const QStringList short_ = ElidedLabel::fit(word + u' ' + word + u' ' + word, font, width, 3);
    EXPECT_EQ(short_, (QStringList{word + u' ' + word, word}));
}

TEST(ElidedLabel, lineBreaksStartLinesOnlyWhereMoreThanOneIsAllowed)
{
    const QFont font;
    const QString text = u"first\r\nsecond\tthird\u2028fourth"_s;
    // On one line the \r\n pair gives one space, not two; 1000 pixels keeps width out of the
    // result.
    EXPECT_EQ(ElidedLabel::fit(text, font, 1000, 1), QStringList{u"first second third fourth"_s});
    EXPECT_EQ(ElidedLabel::fit(text, font, 1000, 5), (QStringList{u"first"_s, u"second third"_s, u"fourth"_s}));
    // Leftover lines join the last allowed one.
    EXPECT_EQ(ElidedLabel::fit(text, font, 1000, 2), (QStringList{u"first"_s, u"second third fourth"_s}));
}

TEST(ElidedLabel, showsMarkupAsWrittenAndNeverAsksForTheWidthOfALongText)
{
    ElidedLabel label(u"<b>x</b> "_s + QString(2000, u'a'));
    // The limit is still the default single line, so some 2000 characters cannot fit in 200
    // pixels.
    label.resize(200, label.heightForWidth(200));
    ASSERT_FALSE(label.shownLines().isEmpty());
    EXPECT_TRUE(label.shownLines().first().startsWith(u"<b>x</b>"_s));
    EXPECT_TRUE(label.isElided());
    EXPECT_LT(label.minimumSizeHint().width(), 100);
    EXPECT_LT(label.sizeHint().width(), 1000);

    label.setText(u"short"_s);
    EXPECT_FALSE(label.isElided());
}

TEST(ElidedLabel, heightFollowsTheLinesNeeded)
{
    ElidedLabel label(QStringList(40, u"word"_s).join(u' '));
    label.setMaximumLines(3);
    const QFontMetrics metrics(label.font());
    EXPECT_TRUE(label.hasHeightForWidth());
    EXPECT_EQ(label.heightForWidth(10000), metrics.height());
    // Three lines take one font height plus two line spacings, because leading counts only between
    // lines.
    EXPECT_EQ(label.heightForWidth(100), metrics.height() + 2 * metrics.lineSpacing());
}
