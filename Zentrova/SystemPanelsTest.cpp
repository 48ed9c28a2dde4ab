#include "SystemPanels.h"

#include <QApplication>
#include <QMessageBox>
#include <QTextDocumentFragment>
#include <QTimer>

#include <gmock/gmock.h>

using namespace Qt::StringLiterals;

// The alert's informative text is shown as written, whatever characters it holds. Its label
// reads a text as markup only when the text looks like markup, so what it shows is decided the
// same way here.
TEST(SystemPanels, anAlertShowsItsTextAsWritten)
{
    const QString texts[] = {
        u"Pellimore 1.3 is the newest version."_s,
        u"Tom & Jerry"_s,
        u"Say \"hello\"."_s,
        u"a > b"_s,
        u"a < b"_s,
        u"First line\nsecond line"_s,
    };
    for (const QString &text : texts) {
        SCOPED_TRACE(text.toStdString());
        QString shown;
        QTimer::singleShot(0, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->text(), u"Title"_s);
            const QString informative = box->informativeText();
            shown = Qt::mightBeRichText(informative) ? QTextDocumentFragment::fromHtml(informative).toPlainText()
                                                     : informative;
            box->accept();
        });
        SystemPanels().alert(u"Title"_s, text);
        EXPECT_EQ(shown, text);
    }
}
