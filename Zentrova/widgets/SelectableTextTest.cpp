#include "Zentrova/widgets/SelectableText.h"

#include "Eventually.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <gmock/gmock.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

struct DisplayCase {
    const char *name;
    QString given;
    QString shown;
};

// A scroll area `width` pixels wide holding the text over a stretch, as the job detail holds its
// tabs, so the text gets its height for the width.
struct Window {
    explicit Window(SelectableText *text, int width)
    {
        widget->resize(width, 300);
        widget->setWidgetResizable(true);
        widget->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        auto *content = new QWidget;
        auto *layout = new QVBoxLayout(content);
        layout->addWidget(text);
        layout->addStretch(1);
        widget->setWidget(content);
        widget->show();
        (void)QTest::qWaitForWindowExposed(widget.get());
    }
    std::unique_ptr<QScrollArea> widget = std::make_unique<QScrollArea>();
};

} // namespace

TEST(SelectableText, showsControlCharactersInsteadOfObeyingThem)
{
    const DisplayCase cases[] = {
        {"line feed and tab stay", u"a\tb\nc"_s, u"a\tb\nc"_s},
        {"carriage return before a line feed is one break", u"a\r\nb\r\n"_s, u"a\nb\n"_s},
        {"a lone carriage return breaks the line", u"10%\r20%"_s, u"10%\n20%"_s},
        {"escape sequences show their escape", u"\x1b[31mred\x1b[0m"_s, u"␛[31mred␛[0m"_s},
        {"NUL, bell, backspace and delete", QStringView(u"a\0b\a\b\x7f", 6).toString(), u"a␀b␇␈␡"_s},
        {"C1 controls show their code", u"x\u0085y"_s, u"xU+0085y"_s},
        {"bidirectional isolates and zero-width characters show their code",
         u"echo \"Backup complete\"\u2067 ;rm -rf ~/Documents #\u2069 tidy\u200b"_s,
         u"echo \"Backup complete\"U+2067 ;rm -rf ~/Documents #U+2069 tidyU+200B"_s},
        {"line and paragraph separators show their code", u"one\u2028two\u2029three"_s, u"oneU+2028twoU+2029three"_s},
        {"the soft hyphen and tag characters show their code, whole",
         u"in\u00advoice"_s + QString::fromUcs4(U"\U000E0041\U000E007F"), u"inU+00ADvoiceU+E0041U+E007F"_s},
        {"other characters beyond U+FFFF stay", u"done \U0001F600"_s, u"done \U0001F600"_s},
        {"half a character shows its code", u"a"_s + QChar(char16_t(0xD83D)), u"aU+D83D"_s},
        {"markup is just characters", u"<b>bold</b> &amp; <img src=x>"_s, u"<b>bold</b> &amp; <img src=x>"_s},
    };
    for (const DisplayCase &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SelectableText::displayable(c.given), c.shown);
        SelectableText text(c.given);
        EXPECT_EQ(text.text(), c.given);
        EXPECT_EQ(text.shownText(), c.shown);
    }
}

TEST(SelectableText, cutsToItsMaximumLinesAtTheEndOrInTheMiddle)
{
    QFont font;
    const QString path = u"/Users/someone/Library/Application Support/Some Very Long App Name/"_s
                         + QString(300, u'x') + u"/report.log"_s;
    ASSERT_GT(SelectableText::lineCount(path, font, 200), 2);

    const QString end = SelectableText::fit(path, font, 200, 2, SelectableText::Elide::End);
    EXPECT_LE(SelectableText::lineCount(end, font, 200), 2);
    EXPECT_TRUE(end.endsWith(u'…'));
    EXPECT_TRUE(path.startsWith(end.chopped(1)));

    const QString middle = SelectableText::fit(path, font, 200, 2, SelectableText::Elide::Middle);
    EXPECT_LE(SelectableText::lineCount(middle, font, 200), 2);
    const qsizetype cut = middle.indexOf(u'…');
    ASSERT_GT(cut, 0);
    EXPECT_TRUE(path.startsWith(middle.left(cut)));
    EXPECT_TRUE(path.endsWith(middle.mid(cut + 1)));
    EXPECT_TRUE(middle.endsWith(u"/report.log"_s));
    // The most that fits: one more character would not.
    EXPECT_GT(middle.size(), 20);

    // A text that fits, and a limit of 0, are left whole.
    EXPECT_EQ(SelectableText::fit(u"short"_s, font, 200, 1, SelectableText::Elide::End), u"short"_s);
    EXPECT_EQ(SelectableText::fit(path, font, 200, 0, SelectableText::Elide::End), path);
}

TEST(SelectableText, neverCutsInsideACharacter)
{
    QFont font;
    // "é" as e and a combining accent, and a character outside the basic plane, repeated.
    QString text;
    for (int i = 0; i < 200; ++i)
        text += u"e\u0301😀"_s;
    for (const SelectableText::Elide elide : {SelectableText::Elide::End, SelectableText::Elide::Middle}) {
        const QString shown = SelectableText::fit(text, font, 120, 1, elide);
        const qsizetype cut = shown.indexOf(u'…');
        ASSERT_GT(cut, 0);
        // Every piece kept is made of whole "é😀" pairs or ends after a whole character.
        const QString before = shown.left(cut);
        EXPECT_FALSE(before.back().isHighSurrogate());
        EXPECT_NE(before.back(), u'e');
        const QString after = shown.mid(cut + 1);
        if (!after.isEmpty()) {
            EXPECT_FALSE(after.front().isLowSurrogate());
            EXPECT_NE(after.front(), QChar(0x0301));
        }
    }
}

TEST(SelectableText, showsAllOfAnUnlimitedTextWithoutScrolling)
{
    // The longest output a run record keeps, on one line, and a few more lines after it.
    const QString output = QString(4096, u'a') + u"\nsecond\nthird"_s;
    auto *text = new SelectableText(output);
    Window window(text, 400);
    EXPECT_EQ(text->shownText(), output);
    EXPECT_GT(text->height(), 10 * text->fontMetrics().lineSpacing());
    ASSERT_EVENTUALLY_EQ(text->height(), text->heightForWidth(text->width()));
    // The box is as tall as its text: nothing is hidden behind a scroll range.
    EXPECT_EQ(text->verticalScrollBar()->maximum(), 0);
    // However long the text, it asks for no more than a few characters of width.
    EXPECT_LT(text->minimumSizeHint().width(), 100);
}

TEST(SelectableText, refitsWhenItsWidthChanges)
{
    const QString line = QString(120, u'w');
    auto *text = new SelectableText(line);
    text->setMaximumLines(1);
    Window window(text, 200);
    const QString narrow = text->shownText();
    EXPECT_TRUE(narrow.endsWith(u'…'));
    EXPECT_EQ(text->verticalScrollBar()->maximum(), 0);

    window.widget->resize(4000, 300);
    ASSERT_EVENTUALLY_EQ(text->shownText(), line);
    EXPECT_EQ(text->text(), line);
}
