#include "Zentrova/services/SystemPanels.h"

#include "testsupport/Screenshot.h"
#include "testsupport/TestFiles.h"
#include "Zentrova/services/PanelDialog.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileSystemModel>
#include <QLabel>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocumentFragment>
#include <QTimer>

#include <functional>

#include <gmock/gmock.h>

using namespace Qt::StringLiterals;

namespace {

// A home folder with two task bundles (folders, one named in capitals), a plain folder and a
// text file in Downloads.
struct PanelFixture : testing::Test {
    QTemporaryDir home;
    QString downloads = home.filePath(u"Downloads"_s);
    QString bundleA = downloads + u"/A.pellimore"_s;
    QString bundleB = downloads + u"/B.ZENTROVA"_s;
    QString plain = downloads + u"/Plain"_s;
    QString notes = downloads + u"/notes.txt"_s;
    SystemPanels panels{home.path()};

    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        TestFiles::write(bundleA + u"/Task.plist"_s, "<plist/>");
        TestFiles::write(bundleB + u"/Task.plist"_s, "<plist/>");
        TestFiles::write(plain + u"/Inner.txt"_s, "inner");
        TestFiles::write(notes, "notes");
    }

    static OpenPanelRequest importRequest()
    {
        OpenPanelRequest request;
        request.title = u"Import Tasks"_s;
        request.message = u"Choose .pellimore task exports. You'll see what each one does before anything is added."_s;
        request.allowsMultiple = true;
        request.canChooseFiles = true;
        request.canChooseFolders = true;
        request.packageExtensions = {u"pellimore"_s, u"zentrova"_s};
        return request;
    }
};

// Plays `play` on the file dialog that `show` opens, once it is shown; a dialog still open
// afterwards is cancelled, so a failing step never leaves the test waiting.
template <typename Show>
auto onDialog(const std::function<void(PanelDialog &)> &play, Show show)
{
    QTimer::singleShot(0, [play] {
        auto *dialog = qobject_cast<PanelDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        const auto cancel = qScopeGuard([dialog] {
            if (dialog->isVisible())
                dialog->reject();
        });
        play(*dialog);
    });
    return show();
}

QListView *listOf(PanelDialog &dialog)
{
    return dialog.findChild<QListView *>(u"listView"_s);
}

// Selects the items at `paths` in the dialog's list, as a click (and Ctrl-clicks) would.
void select(PanelDialog &dialog, const QStringList &paths)
{
    QListView *list = listOf(dialog);
    auto *files = qobject_cast<QFileSystemModel *>(list->model());
    ASSERT_NE(files, nullptr);
    list->selectionModel()->clear();
    for (const QString &path : paths) {
        const QModelIndex index = files->index(path);
        ASSERT_TRUE(index.isValid()) << path.toStdString();
        list->selectionModel()->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
}

void pressOpen(PanelDialog &dialog)
{
    QPushButton *open = dialog.findChild<QDialogButtonBox *>(u"buttonBox"_s)->button(QDialogButtonBox::Open);
    ASSERT_NE(open, nullptr);
    ASSERT_TRUE(open->isEnabled());
    QTest::mouseClick(open, Qt::LeftButton);
}

} // namespace

// The import panel takes bundles, which are folders, whole: one or several, alone or with files;
// a plain folder among the choice is entered instead, as Qt's dialog does with any folder.
TEST_F(PanelFixture, theOpenPanelChoosesBundlesAndEntersOtherFolders)
{
    struct Case {
        const char *name;
        QStringList selected;
        QStringList chosen;      // what the panel returns; empty when it stays open
        QString enteredFolder;   // the folder shown after Open when the panel stays open
    };
    const Case cases[] = {
        {"one bundle", {bundleA}, {bundleA}, {}},
        {"two bundles", {bundleA, bundleB}, {bundleA, bundleB}, {}},
        {"a bundle and a file", {bundleA, notes}, {bundleA, notes}, {}},
        {"a file", {notes}, {notes}, {}},
        {"a plain folder", {plain}, {}, plain},
        {"a bundle and a plain folder", {bundleA, plain}, {}, plain},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        OpenPanelRequest request = importRequest();
        request.directory = downloads;
        QString shownAfterOpen;
        bool openAfterOpen = false;
        const QStringList chosen = onDialog(
            [&](PanelDialog &dialog) {
                select(dialog, c.selected);
                pressOpen(dialog);
                openAfterOpen = dialog.isVisible();
                shownAfterOpen = dialog.directory().absolutePath();
            },
            [&] { return panels.open(request); });
        EXPECT_THAT(chosen, testing::UnorderedElementsAreArray(c.chosen));
        EXPECT_EQ(openAfterOpen, c.chosen.isEmpty());
        if (!c.enteredFolder.isEmpty()) {
            EXPECT_EQ(shownAfterOpen, c.enteredFolder);
        }
    }
}

// A double click on a bundle in the list chooses it; on a plain folder it enters the folder.
TEST_F(PanelFixture, openingABundleFromTheListChoosesIt)
{
    OpenPanelRequest request = importRequest();
    request.directory = downloads;
    QString entered;
    const QStringList chosen = onDialog(
        [&](PanelDialog &dialog) {
            QListView *list = listOf(dialog);
            auto *files = qobject_cast<QFileSystemModel *>(list->model());
            const auto doubleClick = [&](const QString &path) {
                const QModelIndex index = files->index(path);
                ASSERT_TRUE(QTest::qWaitFor([&] { return list->visualRect(index).isValid(); }, 5000)) << path.toStdString();
                const QPoint centre = list->visualRect(index).center();
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, centre);
                QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, centre);
            };
            doubleClick(plain);
            entered = dialog.directory().absolutePath();
            dialog.setDirectory(downloads);
            doubleClick(bundleA);
            EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog.isVisible(); }, 5000));
        },
        [&] { return panels.open(request); });
    EXPECT_EQ(entered, plain);
    EXPECT_EQ(chosen, QStringList{bundleA});
}

// Without packages in the request, a bundle is a folder like any other.
TEST_F(PanelFixture, aPanelWithoutPackagesEntersABundle)
{
    OpenPanelRequest request = importRequest();
    request.directory = downloads;
    request.packageExtensions.clear();
    QString shown;
    const QStringList chosen = onDialog(
        [&](PanelDialog &dialog) {
            select(dialog, {bundleA});
            pressOpen(dialog);
            shown = dialog.directory().absolutePath();
        },
        [&] { return panels.open(request); });
    EXPECT_TRUE(chosen.isEmpty());
    EXPECT_EQ(shown, bundleA);
}

// The panel's message is a line in the dialog, above the folder's list, for opening and saving.
TEST_F(PanelFixture, thePanelShowsItsMessageAboveTheList)
{
    const auto checkMessage = [](PanelDialog &dialog, const QString &message, const QString &shot) {
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        auto *label = dialog.findChild<QLabel *>(u"panelMessage"_s);
        ASSERT_NE(label, nullptr);
        EXPECT_TRUE(label->isVisible());
        EXPECT_EQ(label->text(), message);
        QListView *list = listOf(dialog);
        EXPECT_LT(label->mapTo(&dialog, QPoint(0, label->height())).y(), list->mapTo(&dialog, QPoint()).y());
        EXPECT_TRUE(dialog.toolTip().isEmpty());
        EXPECT_FALSE(Screenshot::take(&dialog, shot).isNull());
    };
    OpenPanelRequest open = importRequest();
    open.directory = downloads;
    onDialog([&](PanelDialog &dialog) { checkMessage(dialog, open.message, u"import-panel"_s); },
             [&] { return panels.open(open); });

    SavePanelRequest save;
    save.title = u"Export “Backup”"_s;
    save.message = u"A .pellimore bundle holds the task's plist and a description. Import it in Pellimore on any Mac."_s;
    save.proposedName = u"Backup.pellimore"_s;
    save.allowedExtensions = {u"pellimore"_s};
    save.defaultSuffix = u"pellimore"_s;
    onDialog([&](PanelDialog &dialog) { checkMessage(dialog, save.message, u"export-panel"_s); },
             [&] { return panels.save(save); });

    // A request without a message has no empty line.
    onDialog([](PanelDialog &dialog) { EXPECT_FALSE(dialog.findChild<QLabel *>(u"panelMessage"_s)->isVisible()); },
             [&] { return panels.open(OpenPanelRequest{}); });
}

// Panels start in the home folder, then in the folder of the last panel the user confirmed; a
// cancelled panel changes nothing, and a request's own folder comes first.
TEST_F(PanelFixture, panelsStartAtHomeThenWhereTheUserLastConfirmed)
{
    const QString other = home.filePath(u"Other"_s);
    ASSERT_TRUE(QDir().mkpath(other));
    const auto startsIn = [&](const std::function<void(PanelDialog &)> &then, const OpenPanelRequest &request = {}) {
        QString start;
        onDialog(
            [&](PanelDialog &dialog) {
                start = dialog.directory().absolutePath();
                then(dialog);
            },
            [&] { return panels.open(request); });
        return start;
    };
    const auto cancelIn = [](const QString &folder) { return [folder](PanelDialog &dialog) { dialog.setDirectory(folder); }; };

    EXPECT_EQ(startsIn(cancelIn(other)), home.path());
    EXPECT_EQ(startsIn([&](PanelDialog &dialog) {
                  dialog.setDirectory(downloads);
                  select(dialog, {notes});
                  pressOpen(dialog);
              }),
              home.path());
    OpenPanelRequest elsewhere;
    elsewhere.directory = other;
    EXPECT_EQ(startsIn(cancelIn(home.path()), elsewhere), other);

    // The export's save panel starts where the last open panel was confirmed, and is remembered too.
    SavePanelRequest save;
    save.proposedName = u"Backup.pellimore"_s;
    QString saveStart;
    const std::optional<QString> saved = onDialog(
        [&](PanelDialog &dialog) {
            saveStart = dialog.directory().absolutePath();
            dialog.setDirectory(plain);
            dialog.accept();
        },
        [&] { return panels.save(save); });
    EXPECT_EQ(saveStart, downloads);
    EXPECT_EQ(saved, plain + u"/Backup.pellimore"_s);
    EXPECT_EQ(startsIn(cancelIn(other)), plain);
}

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
        SystemPanels(QDir::tempPath()).alert(u"Title"_s, text);
        EXPECT_EQ(shown, text);
    }
}
