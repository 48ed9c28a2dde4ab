#include "Zentrova/widgets/Alerts.h"

#include "Eventually.h"
#include "Screenshot.h"
#include "TextRoom.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gmock/gmock.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The label that shows `text` in `box`.
const QLabel *labelShowing(const QMessageBox &box, const QString &text)
{
    for (const QLabel *label : box.findChildren<QLabel *>()) {
        if (label->text() == text)
            return label;
    }
    return nullptr;
}

} // namespace

// An alert's explanation wraps at the alert's text column, not at the width of a short question:
// it takes the lines it needs at that width and no more, every text is shown whole, and the box
// has room for the title the window manager puts over it.
TEST(Alerts, theExplanationWrapsAtAnAlertsWidth)
{
    struct Case {
        const char *name;
        QString text;
        QString informative;
        int mostLines;  // the explanation's lines at the alert's width
    };
    const QString deleting = u"Pellimore unloads it and moves its plist to Deleted (Backups), where you can restore it. "
                             "Its run history is kept."_s;
    const Case cases[] = {
        {"a short question", u"Delete “Backup”?"_s, deleting, 2},
        {"a question longer than the column",
         u"Delete “Copy the whole photo library to the external drive every night, checksums and all”?"_s, deleting, 2},
        {"a one-line explanation", u"Quit without saving this task?"_s, u"Your changes will be lost."_s, 1},
        {"an explanation of one long word", u"Replace 1 existing task?"_s, QString(60, u'x'), 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<QMessageBox> box(Alerts::create(QMessageBox::Warning, c.text, c.informative, nullptr));
        box->addButton(QMessageBox::Cancel);
        box->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(box.get()));
        EXPECT_EQ(box->textFormat(), Qt::PlainText);
        EXPECT_EQ(box->windowTitle(), QString());
        const QLabel *informative = labelShowing(*box, c.informative);
        ASSERT_NE(informative, nullptr);
        // The column is the alert's, and the text takes the lines it needs there.
        EXPECT_GE(informative->width(), Alerts::textWidth);
        EXPECT_LE(informative->width(), Alerts::textWidth + Alerts::textWidth / 4);
        EXPECT_LE(informative->height(), informative->heightForWidth(Alerts::textWidth));
        const int oneLine = informative->heightForWidth(QWIDGETSIZE_MAX);
        EXPECT_LE(informative->height(), oneLine + (c.mostLines - 1) * informative->fontMetrics().lineSpacing());
        EXPECT_THAT(TextRoom::cutTexts(box.get()), testing::IsEmpty());
        EXPECT_EQ(TextRoom::cutTitle(box.get()), QString());
    }
}

// Without an explanation, the box is Qt's own and still shows its text whole.
TEST(Alerts, aTextAloneKeepsQtsWidth)
{
    const QString text = u"Couldn't open https://orbex42.com/mac/apps/lumen-and-a-name-longer-than-any-line-of-an-alert "
                         "because nothing on this desktop opens web addresses."_s;
    const std::unique_ptr<QMessageBox> box(Alerts::create(QMessageBox::Warning, text, QString(), nullptr));
    box->addButton(QMessageBox::Ok);
    box->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(box.get()));
    EXPECT_EQ(box->text(), text);
    EXPECT_EQ(box->informativeText(), QString());
    EXPECT_THAT(TextRoom::cutTexts(box.get()), testing::IsEmpty());
    Screenshot::take(box.get(), u"alert-text-alone"_s);
}
