#include "Zentrova/services/SystemPanels.h"

#include "tasks/TaskBundle.h"
#include "testsupport/Eventually.h"
#include "testsupport/Screenshot.h"
#include "testsupport/TestFiles.h"
#include "Zentrova/model/AppModel.h"
#include "Zentrova/services/PanelDialog.h"
#include "Zentrova/testing/JobFixtures.h"
#include "Zentrova/testing/ModelBench.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocumentFragment>
#include <QTimer>
#include <QTreeView>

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

// The view of the folder that the panel shows, where a user clicks: its list, or its details (the
// two share one selection).
QAbstractItemView *shownView(PanelDialog &dialog)
{
    QListView *list = listOf(dialog);
    return list->isVisible() ? static_cast<QAbstractItemView *>(list) : dialog.findChild<QTreeView *>(u"treeView"_s);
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

QPushButton *saveButton(PanelDialog &dialog)
{
    return dialog.findChild<QDialogButtonBox *>(u"buttonBox"_s)->button(QDialogButtonBox::Save);
}

QLineEdit *nameBox(PanelDialog &dialog)
{
    return dialog.findChild<QLineEdit *>(u"fileNameEdit"_s);
}

QString typeBox(PanelDialog &dialog)
{
    return dialog.findChild<QComboBox *>(u"fileTypeCombo"_s)->currentText();
}

// Presses `key` on `widget`. A message box that holds the press in a loop of its own (Qt's own
// question) is dismissed after a long while, so a test that expects the panel's question fails
// rather than waits for ever.
void press(QWidget *widget, Qt::Key key)
{
    QTimer::singleShot(30000, widget, [] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (box && box->objectName() != u"replaceQuestion"_s)
            box->reject();
    });
    QTest::keyClick(widget, key);
}

// Clicks the item at `path` in the view the dialog shows, twice when `twice`, once it is listed.
// The view takes the focus, as it does from a user's click.
void clickItem(PanelDialog &dialog, const QString &path, bool twice)
{
    QAbstractItemView *view = shownView(dialog);
    auto *files = qobject_cast<QFileSystemModel *>(view->model());
    const QModelIndex index = files->index(path);
    ASSERT_EVENTUALLY_WITHIN(view->visualRect(index).isValid(), 20000);
    const QPoint centre = view->visualRect(index).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, centre);
    if (twice)
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, centre);
}

// Delivers what the panel has queued in reply to what just happened to it, as the event loop does
// before the user can do anything more.
void handled()
{
    QCoreApplication::sendPostedEvents();
}

// The panel's question whether to replace something, while it is shown; null when there is none.
QMessageBox *shownQuestion(PanelDialog &dialog)
{
    for (QMessageBox *question : dialog.findChildren<QMessageBox *>(u"replaceQuestion"_s)) {
        if (question->isVisible())
            return question;
    }
    return nullptr;
}

// Waits for the panel's question and answers it with the button named `button`.
void answer(PanelDialog &dialog, const QString &button)
{
    ASSERT_EVENTUALLY_WITHIN(shownQuestion(dialog) != nullptr, 20000);
    auto *choice = shownQuestion(dialog)->findChild<QPushButton *>(button);
    ASSERT_NE(choice, nullptr);
    QTest::mouseClick(choice, Qt::LeftButton);
    ASSERT_EVENTUALLY_WITHIN(shownQuestion(dialog) == nullptr, 20000);
}

SavePanelRequest exportRequest(const QString &proposedName)
{
    SavePanelRequest request;
    request.title = u"Export “A”"_s;
    request.message = u"A .pellimore bundle holds the task's plist and a description. Import it in Pellimore on any Mac."_s;
    request.proposedName = proposedName;
    request.allowedExtensions = {u"pellimore"_s};
    request.defaultSuffix = u"pellimore"_s;
    request.packageExtensions = {u"pellimore"_s, u"zentrova"_s};
    return request;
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

// The export's panel takes a bundle, which is a folder, as one item, however it is chosen: it asks
// whether to replace it, as it asks of a file, in the same words. Cancel leaves the panel as it
// was; Replace chooses the bundle itself. A plain folder is still entered.
TEST_F(PanelFixture, theSavePanelAsksBeforeReplacingABundleOrAFile)
{
    struct Case {
        const char *name;
        QString proposedName;
        std::function<void(PanelDialog &)> choose;
        QString asked;    // what the question is about; empty when none is asked
        QString saved;    // what the panel gives; empty when it enters a folder
    };
    // A file of the export's type, where a bundle could be.
    const QString oldFile = downloads + u"/Old.pellimore"_s;
    TestFiles::write(oldFile, "old");
    const auto returnInNameBox = [](PanelDialog &dialog) {
        nameBox(dialog)->setFocus();
        press(nameBox(dialog), Qt::Key_Return);
    };
    const auto typeAndReturn = [returnInNameBox](const QString &typed) {
        return [typed, returnInNameBox](PanelDialog &dialog) {
            nameBox(dialog)->setFocus();
            nameBox(dialog)->clear();
            QTest::keyClicks(nameBox(dialog), typed);
            returnInNameBox(dialog);
        };
    };
    const auto clickThenSave = [](const QString &path) {
        return [path](PanelDialog &dialog) {
            clickItem(dialog, path, false);
            QTest::mouseClick(saveButton(dialog), Qt::LeftButton);
        };
    };
    const auto returnInList = [](const QString &path) {
        return [path](PanelDialog &dialog) {
            clickItem(dialog, path, false);
            press(shownView(dialog), Qt::Key_Return);
        };
    };
    const auto doubleClick = [](const QString &path) { return [path](PanelDialog &dialog) { clickItem(dialog, path, true); }; };
    const Case cases[] = {
        {"Return on the proposed name", u"A.pellimore"_s, returnInNameBox, bundleA, bundleA},
        {"a typed name that gets the extension", u"Other.pellimore"_s, typeAndReturn(u"A"_s), bundleA, bundleA},
        {"selected in the list, then Save", u"Other.pellimore"_s, clickThenSave(bundleA), bundleA, bundleA},
        {"Return in the list", u"Other.pellimore"_s, returnInList(bundleA), bundleA, bundleA},
        {"a double click in the list", u"Other.pellimore"_s, doubleClick(bundleA), bundleA, bundleA},
        {"a file of the type", u"Other.pellimore"_s, typeAndReturn(u"Old.pellimore"_s), oldFile, oldFile},
        // What is saved gets the type, so nothing of another type is offered for replacing.
        {"a former extension, in capitals", u"Other.pellimore"_s, typeAndReturn(u"B.ZENTROVA"_s), QString(),
         bundleB + u".pellimore"_s},
        {"a former extension, double-clicked", u"Other.pellimore"_s, doubleClick(bundleB), QString(),
         bundleB + u".pellimore"_s},
        {"a file of another type", u"Other.pellimore"_s, typeAndReturn(u"notes.txt"_s), QString(),
         notes + u".pellimore"_s},
        {"a plain folder, selected then Save", u"Other.pellimore"_s, clickThenSave(plain), QString(), QString()},
        {"a plain folder, double-clicked", u"Other.pellimore"_s, doubleClick(plain), QString(), QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SystemPanels inDownloads(downloads);
        const std::optional<QString> saved = onDialog(
            [&](PanelDialog &dialog) {
                ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
                c.choose(dialog);
                if (c.saved.isEmpty()) {
                    ASSERT_EVENTUALLY_EQ_WITHIN(dialog.directory().absolutePath(), plain, 20000);
                    EXPECT_EQ(shownQuestion(dialog), nullptr);
                    return;
                }
                if (c.asked.isEmpty()) {
                    ASSERT_EVENTUALLY_WITHIN(!dialog.isVisible(), 20000);
                    EXPECT_EQ(shownQuestion(dialog), nullptr);
                    return;
                }
                ASSERT_EVENTUALLY_WITHIN(shownQuestion(dialog) != nullptr, 20000);
                const QString name = QFileInfo(c.asked).fileName();
                EXPECT_EQ(shownQuestion(dialog)->text(), name + u" already exists."_s);
                EXPECT_EQ(shownQuestion(dialog)->informativeText(), u"Do you want to replace it?"_s);
                if (&c == &cases[0]) {
                    EXPECT_FALSE(Screenshot::take(shownQuestion(dialog), u"export-replace-question"_s).isNull());
                }

                // Cancel goes back to the panel as it was.
                answer(dialog, u"cancelReplace"_s);
                EXPECT_TRUE(dialog.isVisible());
                EXPECT_EQ(dialog.directory().absolutePath(), downloads);
                EXPECT_EQ(typeBox(dialog), u"*.pellimore"_s);

                c.choose(dialog);
                answer(dialog, u"confirmReplace"_s);
                EXPECT_FALSE(dialog.isVisible());
            },
            [&] { return inDownloads.save(exportRequest(c.proposedName)); });
        EXPECT_EQ(saved, c.saved.isEmpty() ? std::nullopt : std::optional<QString>(c.saved));
        EXPECT_TRUE(QFileInfo(bundleA + u"/Task.plist"_s).isFile());
        EXPECT_FALSE(QFileInfo::exists(bundleA + u"/A.pellimore"_s));
    }
}

// Qt's dialog calls its button Open while the name is a folder's; a bundle is saved over, so its
// button says Save: selected in the list, its name typed, and back from the question that a double
// click on it asks. The steps run in this order in one panel, each label following another, in a
// folder listed in full, as it is by the time a user acts in it; each label is checked once the
// panel has handled the step.
TEST_F(PanelFixture, theSaveButtonKeepsItsLabelForABundle)
{
    onDialog(
        [&](PanelDialog &dialog) {
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
            QPushButton *save = saveButton(dialog);
            ASSERT_NE(save, nullptr);
            // The panel starts at home; Downloads is listed each time the panel enters it.
            QSignalSpy listed(dialog.findChild<QFileSystemModel *>(u"qt_filesystem_model"_s),
                              &QFileSystemModel::directoryLoaded);
            const auto waitUntilListed = [&] {
                ASSERT_EVENTUALLY_WITHIN(listed.contains(QVariantList{downloads}), 20000);
                handled();
                listed.clear();
            };
            dialog.setDirectory(downloads);
            waitUntilListed();

            const auto click = [&](const QString &path) { return [&, path] { clickItem(dialog, path, false); }; };
            const auto type = [&](const QString &typed) {
                return [&, typed] {
                    nameBox(dialog)->setFocus();
                    nameBox(dialog)->clear();
                    QTest::keyClicks(nameBox(dialog), typed);
                };
            };
            // The double click enters the bundle, and the panel goes back to the folder and asks.
            // After Cancel the panel is active again, as a window manager makes it, and the view
            // that was clicked has the focus back.
            const auto doubleClickThenCancel = [&](const QString &path) {
                return [&, path] {
                    clickItem(dialog, path, true);
                    waitUntilListed();
                    answer(dialog, u"cancelReplace"_s);
                    dialog.activateWindow();
                    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
                };
            };
            struct Step {
                const char *name;
                std::function<void()> act;
                QString label;
            };
            const Step steps[] = {
                {"a plain folder, selected", click(plain), u"&Open"_s},  // a plain folder is still entered
                {"an earlier export, selected", click(bundleA), u"Save"_s},
                {"a plain folder again", click(plain), u"&Open"_s},
                {"an earlier export of the former type, selected", click(bundleB), u"Save"_s},
                {"an earlier export, double-clicked, then Cancel", doubleClickThenCancel(bundleA), u"Save"_s},
                // Last: typing opens the name's completion list, which a test's click does not
                // close, and which gives the name box the focus back when the question closes it.
                {"an earlier export's name, typed", type(u"A"_s), u"Save"_s},
            };
            for (const Step &step : steps) {
                SCOPED_TRACE(step.name);
                step.act();
                handled();
                EXPECT_EQ(save->text(), step.label);
            }
            dialog.reject();
        },
        [&] { return panels.save(exportRequest(u"Other.pellimore"_s)); });
}

// A panel never starts inside a package of its request, whether its folder is the one requested
// or the one last confirmed: it starts in the folder that holds the outermost package on the way.
// Without packages, a bundle is a folder to start in like any other.
TEST_F(PanelFixture, panelsNeverStartInsideABundle)
{
    const QString deep = bundleA + u"/Inner/C.pellimore/Deeper"_s;
    ASSERT_TRUE(QDir().mkpath(deep));
    const QStringList packages = {u"pellimore"_s, u"zentrova"_s};
    struct Case {
        const char *name;
        QString requested;
        QStringList packages;
        QString start;
    };
    const Case cases[] = {
        {"a bundle", bundleA, packages, downloads},
        {"a bundle in capitals", bundleB, packages, downloads},
        {"deep in bundles within a bundle", deep, packages, downloads},
        {"the folder holding bundles", downloads, packages, downloads},
        {"a bundle, without packages", bundleA, {}, bundleA},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        OpenPanelRequest request = importRequest();
        request.directory = c.requested;
        request.packageExtensions = c.packages;
        QString start;
        onDialog([&](PanelDialog &dialog) { start = dialog.directory().absolutePath(); }, [&] { return panels.open(request); });
        EXPECT_EQ(start, c.start);
    }

    // A panel without packages confirmed deep inside a bundle; the export's panel starts beside it.
    const QString inside = deep + u"/inside.txt"_s;
    TestFiles::write(inside, "inside");
    OpenPanelRequest plainOpen = importRequest();
    plainOpen.directory = deep;
    plainOpen.packageExtensions.clear();
    ASSERT_EQ(onDialog(
                  [&](PanelDialog &dialog) {
                      select(dialog, {inside});
                      pressOpen(dialog);
                  },
                  [&] { return panels.open(plainOpen); }),
              QStringList{inside});
    QString saveStart;
    QString saveType;
    onDialog(
        [&](PanelDialog &dialog) {
            saveStart = dialog.directory().absolutePath();
            saveType = typeBox(dialog);
        },
        [&] { return panels.save(exportRequest(u"A.pellimore"_s)); });
    EXPECT_EQ(saveStart, downloads);
    EXPECT_EQ(saveType, u"*.pellimore"_s);
}

// Exporting a task, changing it and exporting it again under the name the panel proposes: the
// panel asks, and Replace leaves one bundle there, of the changed task, with nothing inside it
// but its two parts and nothing left beside it. The next export's panel starts beside it.
TEST(ExportPanel, exportingATaskTwiceReplacesItsBundleWhole)
{
    ModelBench bench;
    ASSERT_TRUE(bench.writeTask(ModelBench::hello()));
    const QString home = bench.fakes.home();
    AppServices services = bench.fakes.services();
    services.panels = std::make_shared<SystemPanels>(home);
    AppModel model(services);
    model.setSources({JobFixtures::userAgents(home)});
    ASSERT_TRUE(finished(model.refresh()));
    const QString bundle = home + u"/Say hello.pellimore"_s;

    const auto exportTask = [&](const std::function<void(PanelDialog &)> &play) {
        const std::optional<JobRow> row = rowOf(model, ModelBench::helloLabel());
        ASSERT_TRUE(row.has_value());
        const QFuture<void> done = onDialog(play, [&] { return model.exportTask(*row); });
        ASSERT_TRUE(finished(done));
    };
    const auto saveProposed = [](PanelDialog &dialog) {
        EXPECT_EQ(nameBox(dialog)->text(), u"Say hello.pellimore"_s);
        nameBox(dialog)->setFocus();
        press(nameBox(dialog), Qt::Key_Return);
    };

    exportTask(saveProposed);
    ASSERT_EQ(TaskBundle::read(bundle).task, ModelBench::hello());

    TaskDefinition changed = ModelBench::hello();
    changed.trigger = Trigger::daily(8, 30);
    ASSERT_TRUE(bench.writeTask(changed));
    ASSERT_TRUE(finished(model.refresh()));
    exportTask([&](PanelDialog &dialog) {
        saveProposed(dialog);
        answer(dialog, u"confirmReplace"_s);
    });

    EXPECT_EQ(model.notice(), (Notice{u"Exported “Say hello” to ~/Say hello.pellimore."_s, false}));
    EXPECT_EQ(TaskBundle::read(bundle).task, changed);
    const QDir::Filters everything = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
    EXPECT_EQ(QDir(bundle).entryList(everything, QDir::Name), (QStringList{u"Info.json"_s, u"Task.plist"_s}));
    EXPECT_EQ(QDir(home).entryList({u"*Say hello*"_s}, everything), QStringList{u"Say hello.pellimore"_s});

    QString start;
    exportTask([&](PanelDialog &dialog) { start = dialog.directory().absolutePath(); });
    EXPECT_EQ(start, home);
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
