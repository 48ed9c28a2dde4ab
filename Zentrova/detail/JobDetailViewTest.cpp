// The job detail view over fixture snapshots and details: the header and its actions, the tab
// picker, and each tab for a task of the program's own, a job of another app and a broken plist.
#include "Zentrova/detail/JobDetailView.h"

#include "Eventually.h"
#include "DrawnContrast.h"
#include "Screenshot.h"
#include "TestFiles.h"
#include "Zentrova/detail/ChecksTab.h"
#include "Zentrova/detail/GeneralTab.h"
#include "Zentrova/detail/HistoryTab.h"
#include "Zentrova/detail/PathLine.h"
#include "Zentrova/detail/PlistTab.h"
#include "Zentrova/detail/RunRow.h"
#include "Zentrova/testing/FakeServices.h"
#include "Zentrova/testing/JobFixtures.h"
#include "Zentrova/testing/SnapshotBuilder.h"
#include "Zentrova/widgets/Card.h"
#include "Zentrova/widgets/Chip.h"
#include "Zentrova/widgets/ElidedLabel.h"
#include "Zentrova/widgets/SelectableText.h"
#include "Zentrova/widgets/Symbols.h"
#include "Zentrova/widgets/TextStyle.h"
#include "Zentrova/widgets/Tints.h"
#include "menu_baseline/Contrast.h"

#include <QAction>
#include <QClipboard>
#include <QFile>
#include <QGridLayout>
#include <QGuiApplication>
#include <QProgressBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gmock/gmock.h>

#include <memory>

using namespace Qt::StringLiterals;
using Launchd = SnapshotBuilder::Launchd;
using Tab = AppModel::DetailTab;

namespace {

// An upper bound of twenty seconds for actions the model finishes in its own time. A wait returns
// as soon as its condition holds, so the length costs time only when a test is about to fail.
constexpr int kDetailWaitMs = 20'000;

// The detail view in a window the size of the main window's detail side, over fake services and
// snapshots built job by job; nothing loads by itself, the tests set the selection and the detail.
class DetailViewTest : public testing::Test
{
public:
    // Both initialisers read from `fakes`, which works because `fakes` is declared before `model`
    // and `jobs`: members are built in declaration order, whatever order is written here.
    DetailViewTest() : model(fakes.services()), jobs(fakes.home(), fakes.now)
    {
        window->resize(900, 700);
        auto *layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        // The window is the Qt parent and so deletes the view. `view` is a plain pointer that
        // tests may use as long as the fixture lives.
        view = new JobDetailView(model, window.get());
        layout->addWidget(view);
        window->show();
        // EXPECT rather than ASSERT, because an ASSERT returns from the function and cannot be
        // used in a constructor. Later checks of isVisible(), widths and drawn pixels depend on
        // the window really being on screen.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    ~DetailViewTest() override
    {
        // Actions started by a test end before the model goes.
        EXPECT_TRUE(QTest::qWaitFor([this] { return !model.loading(); }, kDetailWaitMs));
    }

    // "Back Up Photos": a script every day at 9:30, on AC power and a network only, tried again
    // twice; loaded, last exit 0.
    static TaskDefinition backUpPhotos(const QString &home)
    {
        TaskDefinition task;
        task.name = u"Back Up Photos"_s;
        // The label is derived from the name: “Back Up Photos” gives
        // `local.pellimore.back-up-photos`, which the header test and the expected launchctl
        // arguments spell out. A new name here means changing those strings too.
        task.label = TaskDefinition::suggestedLabel(task.name);
        task.trigger = Trigger::daily(9, 30);
        task.action = TaskAction::script(home + u"/bin/backup.sh"_s);
        task.conditions.acPower = true;
        task.conditions.network = true;
        // Two more tries, 300 seconds apart. The conditions card words this as “try again up to 2
        // times, 5 min apart” (300 / 60 = 5).
        task.retry = RetryPolicy{2, 300};
        return task;
    }

    // Returns the path of the plist, the same string that selects the job in the model and
    // identifies its detail. The job reaches the view only when a snapshot is taken afterwards.
    QString addBackUpPhotos() { return jobs.task(backUpPhotos(fakes.home()), Launchd::exited(0)); }

    // Another app's agent that runs a program with arguments, logs to two files and works in /tmp.
    QString addOtherApp()
    {
        // The fields are chosen to be told apart. Program is the full path while the first
        // argument is just `updater`, so a test can see which one is shown, and the two logs have
        // different paths so that both must be listed.
        return jobs.job(u"com.vendor.updater"_s, Ownership::OtherApp, SnapshotBuilder::sharedAgents(),
                        u"<key>Program</key><string>/opt/vendor/updater</string>"
                        "<key>ProgramArguments</key><array><string>updater</string><string>--check</string></array>"
                        "<key>StandardOutPath</key><string>/tmp/vendor-out.log</string>"
                        "<key>StandardErrorPath</key><string>/tmp/vendor-err.log</string>"
                        "<key>WorkingDirectory</key><string>/tmp</string>"_s,
                        Launchd::exited(1));
    }

    // A run `minutesAgo` before now that took `seconds` (none: it has no end).
    RunRecord run(const QString &id, qint64 minutesAgo, std::optional<qint64> seconds, std::optional<qint64> exit,
                  const QString &output = {}, const std::optional<QString> &skipped = {}) const
    {
        // The times hang on the fake clock, not the real one, so texts can be compared exactly.
        // The general tab shows a run 30 minutes back as 8:30 AM, which puts `fakes.now` at 9:00
        // AM on May 6, 2024.
        RunRecord record;
        record.id = id;
        record.start = fakes.now.addSecs(-60 * minutesAgo);
        // Without `seconds` the end stays unset, which is how an unfinished run is told from one
        // that took no time. Zero seconds gives an end equal to the start, as for the skipped run
        // below.
        if (seconds)
            record.end = record.start.addSecs(*seconds);
        record.exitCode = exit;
        record.output = output;
        record.skipped = skipped;
        return record;
    }

    // Four runs, newest first: one that finished on its second try, one skipped on battery, one
    // that failed, one that finished.
    QList<RunRecord> fourRuns() const
    {
        // The starts are a day apart: 30, 1470, 2910 and 4350 minutes are 30 plus 0, 1, 2 and 3
        // times 1440, so each run began at 8:30 AM. This newest run is the second of three tries,
        // which fits a first try plus the two retries of the task.
        RunRecord retried = run(u"4.run"_s, 30, 12, 0, u"Copied 1,204 files\n\nDone.\n"_s);
        retried.attempt = 2;
        retried.attempts = 3;
        // The skipped run has no exit code but does have output, so the history test can check
        // that a skipped row offers no output. The oldest run is the opposite case: it finished
        // but printed nothing. Its 95 seconds are shown as “1 min 35 s”.
        return {retried, run(u"3.run"_s, 1470, 0, std::nullopt, u"skipped: on battery\n"_s, u"on battery"_s),
                run(u"2.run"_s, 2910, 3, 1, u"rsync: connection refused\n"_s), run(u"1.run"_s, 4350, 95, 0)};
    }

    static Finding finding(Finding::Severity severity, const QString &title, std::optional<Finding::Fix> fix = {})
    {
        // The title is used twice and the detail text is built from it, so a test can predict the
        // whole card from one string: “It isn't loaded” gives “Details of “It isn't loaded”.”.
        // Without a `fix` the card has no button.
        return Finding{title, severity, title, u"Details of “"_s + title + u"”."_s, fix};
    }

    Detail detailFor(const QString &path, QList<RunRecord> runs = {}, QList<Finding> findings = {}) const
    {
        // The id ties the detail to one job. Tests pass another job's path here to get a detail
        // that does not belong to the selection. `info` stays unset, so a test that wants
        // launchd's facts on the general tab fills it in itself.
        Detail detail;
        detail.id = path;
        detail.runs = std::move(runs);
        detail.findings = std::move(findings);
        detail.plistText = u"<plist>"_s + path + u"</plist>"_s;
        return detail;
    }

    void show(const QString &path, std::optional<Detail> detail, Tab tab = Tab::Overview)
    {
        // The snapshot goes in first, so the path already names a row when it is selected. The
        // builder is read at this moment: jobs added later need another call. Passing no detail
        // clears the one loaded before, and leaving out `tab` goes back to Overview.
        model.setSnapshot(jobs.snapshot());
        model.setSelection(path);
        model.setDetail(std::move(detail));
        model.setDetailTab(tab);
    }

    template <typename T = QWidget>
    T *find(const QString &name) const
    {
        // Searches the whole tree below the view and needs both the type and the name to match, so
        // a widget of another class with this name counts as missing. Null means it isn't there,
        // which many tests expect. Where several share a name, as in run rows, use findChildren.
        return view->findChild<T *>(name);
    }

    QString textOf(const QString &name) const
    {
        // A named text may be either of two widget classes, so both are tried. If neither exists,
        // the returned text names what was missing, and a comparison fails with a readable message
        // instead of a null pointer crash.
        if (auto *label = find<ElidedLabel>(name))
            return label->text();
        if (auto *text = find<SelectableText>(name))
            return text->text();
        return u"<missing "_s + name + u">"_s;
    }

    // Whether the named text is drawn in `tint`, or in the same hue made darker where the tint is
    // too light to read (its backdrop is worked out again when it is shown).
    testing::AssertionResult drawnIn(const QString &name, const QColor &tint) const
    {
        const auto *label = find<ElidedLabel>(name);
        if (!label)
            return testing::AssertionFailure() << "no " << name.toStdString();
        // This is the colour set in the palette, not one read from pixels, so the check does not
        // depend on font smoothing.
        const QColor colour = label->palette().color(QPalette::WindowText);
        // Worked out on the card, or on the window where the text has not been shown on its card yet.
        const QColor onCard = Contrast::blended(tint, Tints::backdrop(label));
        // A tint may be partly transparent, so it must be mixed with what lies behind it before it
        // can be compared with the opaque text colour.
        const QColor onWindow = Contrast::blended(tint, label->window()->palette().color(QPalette::Window));
        // The lighter of the two mixtures is the ceiling. Text worked out on either background
        // passes, and so does a darker form of it.
        const double lightest = std::max(onCard.lightnessF(), onWindow.lightnessF());
        // HSL saturation runs from 0 to 255. Below 40 the colour is close to grey and its hue
        // means little, so the hue is not compared. Otherwise the hues may differ by 0.03 of the
        // colour circle, about 11 degrees.
        const bool sameHue = onCard.hslSaturation() < 40 || std::abs(colour.hslHueF() - onCard.hslHueF()) < 0.03;
        // The 0.001 absorbs rounding in the conversion to HSL, so a colour equal to the mixture
        // still passes. Lighter text fails even in the right hue.
        if (sameHue && colour.lightnessF() <= lightest + 0.001)
            return testing::AssertionSuccess();
        return testing::AssertionFailure() << name.toStdString() << " is " << colour.name().toStdString() << ", not "
                                           << tint.name(QColor::HexArgb).toStdString() << " or a darker form of it";
    }

    // The order of these members matters. They are destroyed from the bottom up: the window takes
    // the view with it before the model goes, and the model goes before the fake services it was
    // given.
    FakeServices fakes;
    AppModel model;
    SnapshotBuilder jobs;
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    JobDetailView *view = nullptr;
};

QStringList chipTexts(const QWidget *header)
{
    QStringList texts;
    for (const char *name : {"statusChip", "ownershipChip", "kindChip"}) {
        const auto *chip = header->findChild<Chip *>(QString::fromLatin1(name));
        texts.append(chip ? chip->text() : u"<none>"_s);
    }
    return texts;
}

} // namespace

TEST_F(DetailViewTest, showsSelectAJobWithoutASelectedRow)
{
    addBackUpPhotos();
    model.setSnapshot(jobs.snapshot());
    auto *placeholder = find(u"noSelection"_s);
    ASSERT_NE(placeholder, nullptr);
    // isVisible() is true only if every parent is shown too, which is why the fixture shows its
    // window before any test runs.
    EXPECT_TRUE(placeholder->isVisible());
    EXPECT_EQ(textOf(u"noSelectionTitle"_s), u"Select a job"_s);
    EXPECT_EQ(textOf(u"noSelectionDescription"_s),
              u"Its schedule, run history and “why didn't it run?” checks show here."_s);
    EXPECT_EQ(Symbols::name(find(u"noSelectionSymbol"_s)), u"list.bullet.rectangle"_s);
    // With no row selected there is no job to describe, so the view holds no tab at all rather
    // than an empty one.
    EXPECT_EQ(view->tab(), nullptr);

    // A selection whose plist is no longer in the snapshot is no selected row either.
    model.setSelection(fakes.home() + u"/Library/LaunchAgents/gone.plist"_s);
    EXPECT_TRUE(placeholder->isVisible());
    EXPECT_EQ(find(u"detailHeader"_s), nullptr);
}

TEST_F(DetailViewTest, headerShowsStatusOwnershipKindAndTheActionsOfferedForTheJob)
{
    // Each case adds its job through a function, because the job can only be made once the fixture
    // and a fresh builder exist. The flags keep two things apart: `runNow` says whether the action
    // is there, `runNowEnabled` whether it can be used.
    const struct {
        const char *name;
        std::function<QString(DetailViewTest &)> add;
        QStringList chips;
        std::optional<QString> label;  // the label line, when it differs from the name
        bool runNow;
        bool runNowEnabled;
        bool edit;
    } cases[] = {
        {"own task, on and loaded", [](DetailViewTest &t) { return t.addBackUpPhotos(); },
         {u"Ready"_s, u"Made in Pellimore"_s, u"LaunchAgent"_s}, u"local.pellimore.back-up-photos"_s, true, true, true},
        {"own task turned off but loaded",
         [](DetailViewTest &t) { return t.jobs.task(backUpPhotos(t.fakes.home()), Launchd::turnedOff(true)); },
         {u"Off"_s, u"Made in Pellimore"_s, u"LaunchAgent"_s}, u"local.pellimore.back-up-photos"_s, true, false, true},
        {"your job, on but not loaded",
         [](DetailViewTest &t) {
             return t.jobs.job(u"local.sync"_s, Ownership::Mine, t.jobs.userAgents(), {}, Launchd::notLoaded());
         },
         {u"Not loaded"_s, u"Your jobs"_s, u"LaunchAgent"_s}, std::nullopt, true, false, false},
        {"another app's daemon",
         [](DetailViewTest &t) {
             return t.jobs.job(u"com.vendor.helper"_s, Ownership::OtherApp, SnapshotBuilder::sharedDaemons(), {},
                               Launchd::running(88));
         },
         {u"Running"_s, u"Other apps"_s, u"LaunchDaemon"_s}, std::nullopt, false, false, false},
        {"Apple's agent",
         [](DetailViewTest &t) {
             return t.jobs.job(u"com.apple.Finder"_s, Ownership::Apple, SnapshotBuilder::appleAgents(), {}, {});
         },
         {u"Ready"_s, u"Apple"_s, u"LaunchAgent"_s}, std::nullopt, false, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh builder per case, so a snapshot holds this case's job and none from the cases
        // before it.
        jobs = SnapshotBuilder(fakes.home(), fakes.now);
        // The argument is evaluated before the body of show() runs, so the job has been added by
        // the time show() takes the snapshot.
        show(c.add(*this), std::nullopt);
        const QWidget *header = find(u"detailHeader"_s);
        ASSERT_NE(header, nullptr);
        // A copy of the row, so nothing below depends on the model keeping it. Dereferencing is
        // allowed because show() has just selected a job that is in the snapshot.
        const JobRow row = *model.selectedRow();
        EXPECT_EQ(textOf(u"detailName"_s), row.name);
        EXPECT_EQ(chipTexts(header), c.chips);
        // The large symbol and the chip must agree. They are compared with each other, so this
        // holds for each status in the table without listing symbols.
        EXPECT_EQ(Symbols::name(find(u"detailStatusSymbol"_s)), find<Chip>(u"statusChip"_s)->symbol());
        if (c.label) {
            EXPECT_EQ(textOf(u"detailLabel"_s), *c.label);
        } else {
            EXPECT_EQ(find(u"detailLabel"_s), nullptr);
        }

        auto *runNow = find<QAction>(u"detailRunNow"_s);
        // Presence is compared first and is fatal on a mismatch. The block below then runs just
        // for the jobs that should have the action.
        ASSERT_EQ(runNow != nullptr, c.runNow);
        if (runNow) {
            EXPECT_EQ(runNow->isEnabled(), c.runNowEnabled);
            EXPECT_EQ(Symbols::name(runNow), u"play.fill"_s);
        }
        EXPECT_EQ(find<QAction>(u"detailEdit"_s) != nullptr, c.edit);
        auto *lookOnly = find(u"lookOnly"_s);
        // The look-only note is the counterpart of Run Now: a header has exactly one of the two.
        // Jobs of another app and of Apple get the note, and its tooltip gives the reason.
        ASSERT_EQ(lookOnly != nullptr, !c.runNow);
        if (lookOnly) {
            EXPECT_EQ(lookOnly->toolTip(), u"Pellimore never changes another app's or Apple's job."_s);
        }
    }
}

TEST_F(DetailViewTest, ownershipChipsHaveTheirSymbols)
{
    const struct {
        Ownership ownership;
        const char *symbol;
    } cases[] = {{Ownership::Zentrova, "hammer"}, {Ownership::Mine, "person"}, {Ownership::OtherApp, "app"},
                 {Ownership::Apple, "apple.logo"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.symbol);
        EXPECT_EQ(JobDetailView::ownershipSymbol(c.ownership), QString::fromLatin1(c.symbol));
        // Comparing the string alone would let a misspelt name pass if both sides had the same
        // mistake. The second check asks the symbol table whether the name exists.
        EXPECT_TRUE(Symbols::isKnown(JobDetailView::ownershipSymbol(c.ownership)));
    }
}

// Run Now's title and symbol read on its face as drawn; turned off, it keeps the look of the
// plain buttons beside it, so it does not read as pressable.
TEST_F(DetailViewTest, runNowsTitleAndSymbolReadAsDrawn)
{
    // Reads the button's pixels in two separate parts, title and symbol, because text and graphics
    // have different contrast limits and one reading over both would mix them.
    show(addBackUpPhotos(), std::nullopt);
    auto *runNow = find<QToolButton>(u"detailRunNowButton"_s);
    ASSERT_NE(runNow, nullptr);
    ASSERT_TRUE(runNow->isEnabled());
    // The title beside the symbol: the symbol's own pixels are not text.
    QCoreApplication::sendPostedEvents();
    // The width of the strip on the left that holds the symbol. With a 16 pixel icon it is 22: the
    // title is read from x = 22 on, and the symbol from x = 3 for 19 pixels, up to 22, so the two
    // areas do not overlap.
    const int symbol = runNow->iconSize().width() + 6;
    const DrawnContrast::Reading reading =
        DrawnContrast::ofWidget(runNow, runNow->rect().adjusted(symbol, 3, -3, -3));
    // The count guards the ratio below. If no title were drawn there would be no text to judge,
    // and a contrast value alone could mislead. The symbol gets the same guard with a lower limit.
    EXPECT_GT(reading.textPixels, 20) << reading;
    EXPECT_GE(reading.ratio, Tints::textContrast) << reading;
    // The symbol before it stands out from the face as a graphic must (3:1).
    const DrawnContrast::Reading symbolReading =
        DrawnContrast::ofWidget(runNow, QRect(3, 3, symbol - 3, runNow->height() - 6));
    EXPECT_GT(symbolReading.textPixels, 10) << symbolReading;
    EXPECT_GE(symbolReading.ratio, 3.0) << symbolReading;
    // The palette's Disabled group can be read while the button is enabled, so the turned-off look
    // is compared with the Edit button's without changing the job.
    EXPECT_EQ(runNow->palette().color(QPalette::Disabled, QPalette::Button),
              find<QToolButton>(u"detailEditButton"_s)->palette().color(QPalette::Disabled, QPalette::Button));
}

TEST_F(DetailViewTest, runNowAndEditCallTheModel)
{
    const QString path = addBackUpPhotos();
    show(path, std::nullopt);
    find<QAction>(u"detailRunNow"_s)->trigger();
    // Triggering only starts the action. Its result arrives through the event loop, and the notice
    // is the sign that it is done.
    ASSERT_EVENTUALLY_WITHIN(model.notice().has_value(), kDetailWaitMs);
    EXPECT_EQ(model.notice()->text, u"Started “Back Up Photos”."_s);
    // value(0) gives an empty list if launchctl was not called, so the comparison fails cleanly
    // where an index would stop the program. Just the first change is compared.
    EXPECT_EQ(fakes.launchctl->changes().value(0),
              (QStringList{u"kickstart"_s, u"gui/501/local.pellimore.back-up-photos"_s}));
    // The notice can come before the model is idle. Waiting here keeps leftover work of the run
    // from mixing with the state that show() sets next.
    ASSERT_EVENTUALLY_WITHIN(!model.loading(), kDetailWaitMs);

    show(path, std::nullopt);
    find<QAction>(u"detailEdit"_s)->trigger();
    // No wait here: the editor must be open as soon as the action returns.
    ASSERT_TRUE(model.editor().has_value());
    EXPECT_EQ(model.editor()->task.name, u"Back Up Photos"_s);
}

TEST_F(DetailViewTest, thePickerShowsAndWritesTheModelsTab)
{
    // Both jobs are added before show(), so they are in one snapshot and the selection can move
    // between them later without a new one.
    const QString task = addBackUpPhotos();
    const QString other = addOtherApp();
    show(task, detailFor(task));
    // The names differ: the enum value Overview is the page built by GeneralTab, and its title in
    // the picker is “General”.
    EXPECT_NE(qobject_cast<GeneralTab *>(view->tab()), nullptr);
    EXPECT_TRUE(view->tabAction(Tab::Overview)->isChecked());

    // The first half goes from the picker to the model, the second from the model to the picker.
    // Both are needed, as a one-way connection would pass one half only.
    view->tabAction(Tab::History)->trigger();
    EXPECT_EQ(model.detailTab(), Tab::History);
    EXPECT_NE(qobject_cast<HistoryTab *>(view->tab()), nullptr);
    view->tabAction(Tab::Checks)->trigger();
    EXPECT_NE(qobject_cast<ChecksTab *>(view->tab()), nullptr);

    model.setDetailTab(Tab::Plist);
    EXPECT_TRUE(view->tabAction(Tab::Plist)->isChecked());
    EXPECT_FALSE(view->tabAction(Tab::Checks)->isChecked());
    EXPECT_NE(qobject_cast<PlistTab *>(view->tab()), nullptr);

    // The tab belongs to the model, so another job opens on it too.
    model.setSelection(other);
    EXPECT_NE(qobject_cast<PlistTab *>(view->tab()), nullptr);
    const QStringList titles{view->tabAction(Tab::Overview)->text(), view->tabAction(Tab::History)->text(),
                             view->tabAction(Tab::Checks)->text(), view->tabAction(Tab::Plist)->text()};
    EXPECT_EQ(titles, (QStringList{u"General"_s, u"History"_s, u"Why Didn't It Run?"_s, u"Plist"_s}));
}

TEST_F(DetailViewTest, theChecksTitleCountsProblemsAndWarningsOfTheShownJobOnly)
{
    const QString task = addBackUpPhotos();
    const QString other = addOtherApp();
    using S = Finding::Severity;
    // One problem and one warning make the 2 in the title. The three notes are there to show that
    // they are not counted: counting them would give 5.
    show(task, detailFor(task, {},
                         {finding(S::Problem, u"a"_s), finding(S::Warning, u"b"_s), finding(S::Note, u"c"_s),
                          finding(S::Note, u"d"_s), finding(S::Note, u"e"_s)}));
    QAction *checks = view->tabAction(Tab::Checks);
    EXPECT_EQ(checks->text(), u"Why Didn't It Run? (2)"_s);
    // Another job selected while the previous detail is still loaded: no count.
    model.setSelection(other);
    EXPECT_EQ(checks->text(), u"Why Didn't It Run?"_s);
    // With a note and an “Ok” finding the count is zero, and then the title has no brackets at all
    // rather than “(0)”.
    show(task, detailFor(task, {}, {finding(S::Note, u"c"_s), finding(S::Ok, u"No problems found"_s)}));
    EXPECT_EQ(checks->text(), u"Why Didn't It Run?"_s);
}

TEST_F(DetailViewTest, generalTabOfAnOwnTaskWithRunsAndLaunchdFacts)
{
    // The script has to exist on disk for this test, which expects the file's Show in Finder
    // action to be enabled.
    ASSERT_TRUE(TestFiles::tryWrite(fakes.home() + u"/bin/backup.sh"_s, "#!/bin/zsh\n"));
    const QString path = addBackUpPhotos();
    Detail detail = detailFor(path, fourRuns());
    // Launchd's facts are filled in by hand: a state and a count of starts but no process id. The
    // last card must then show the first two and leave out the process line.
    detail.info = PrintInfo{};
    detail.info->state = u"not running"_s;
    detail.info->runs = 3;
    show(path, detail);

    const auto *grid = find<QWidget>(u"generalTab"_s)->findChild<QGridLayout *>(u"cardGrid"_s);
    ASSERT_NE(grid, nullptr);
    QStringList order;
    // The grid gives its items in the order they were added, so this reads the order of the cards
    // without relying on pixel positions.
    for (int i = 0; i < grid->count(); ++i)
        order.append(grid->itemAt(i)->widget()->objectName());
    EXPECT_EQ(order, (QStringList{u"whenCard"_s, u"whatCard"_s, u"lastRunCard"_s, u"conditionsCard"_s, u"launchdCard"_s}));
    // The card takes its colour from the newest run, which ended with exit 0 on its second try.
    // The failed run two days earlier does not count.
    EXPECT_EQ(find<Card>(u"lastRunCard"_s)->tint(), Tints::green());

    EXPECT_EQ(textOf(u"schedule"_s), u"Every day at 9:30 AM"_s);
    // The fake clock stands at 9:00 AM, so a daily 9:30 schedule is still due the same day.
    EXPECT_EQ(textOf(u"nextRun"_s), u"Next: Monday, May 6, 2024 at 9:30 AM"_s);
    // A daily schedule is launchd's own business, so there is no note about the agent. The test
    // for an event task covers the other side.
    EXPECT_EQ(find(u"agentNote"_s), nullptr);

    EXPECT_EQ(textOf(u"actionSummary"_s), u"Run ~/bin/backup.sh"_s);
    const auto *what = find<Card>(u"whatCard"_s);
    const auto lines = what->findChildren<PathLine *>();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0]->path(), fakes.home() + u"/bin/backup.sh"_s);
    EXPECT_TRUE(lines[0]->showInFinder()->isEnabled());

    EXPECT_EQ(textOf(u"lastRunStart"_s), u"May 6, 2024 at 8:30 AM"_s);
    EXPECT_EQ(textOf(u"lastRunOutcome"_s), u"Finished OK"_s);
    EXPECT_EQ(textOf(u"lastRunTook"_s), u"Took 12 s"_s);

    QStringList conditions;
    // The text and its symbol are joined into one string per line, so a single comparison covers
    // wording, symbol and order. The retry line has its own symbol, as it is a rule for afterwards
    // and not a condition to start.
    for (const QWidget *line : find<Card>(u"conditionsCard"_s)->findChildren<QWidget *>(u"condition"_s))
        conditions.append(line->accessibleName() + u" | "_s + Symbols::name(line));
    EXPECT_EQ(conditions, (QStringList{u"Only on AC power | checkmark.circle"_s,
                                       u"Only when a network is reachable | checkmark.circle"_s,
                                       u"If it fails, try again up to 2 times, 5 min apart | arrow.clockwise"_s}));
    // The one skipped run is `3.run`, the one on battery, out of the four in the detail.
    EXPECT_EQ(textOf(u"skippedLine"_s), u"1 of the last 4 runs were skipped."_s);

    EXPECT_EQ(textOf(u"launchdState"_s), u"State: not running"_s);
    EXPECT_EQ(textOf(u"launchdStarted"_s), u"Started 3 times since it was loaded"_s);
    EXPECT_EQ(find(u"launchdProcess"_s), nullptr);

    const auto *section = find(u"plistSection"_s);
    ASSERT_NE(section, nullptr);
    EXPECT_EQ(section->findChild<PathLine *>()->path(), path);
    EXPECT_TRUE(textOf(u"ownershipNote"_s).startsWith(u"Made in Pellimore. It runs through"_s));
}

TEST_F(DetailViewTest, generalTabOfAnotherAppsJobWithoutRuns)
{
    const QString path = addOtherApp();
    show(path, detailFor(path));

    // No Conditions card: launchd takes the second column of the second row.
    const auto *grid = find<QWidget>(u"generalTab"_s)->findChild<QGridLayout *>(u"cardGrid"_s);
    int row = -1, column = -1, rowSpan = 0, columnSpan = 0;
    // If the card is not in the grid, indexOf gives -1 and getItemPosition leaves the numbers
    // untouched. The starting values of -1 then make the comparison fail instead of passing by
    // chance.
    grid->getItemPosition(grid->indexOf(find(u"launchdCard"_s)), &row, &column, &rowSpan, &columnSpan);
    EXPECT_EQ(std::pair(row, column), std::pair(1, 1));
    EXPECT_EQ(find(u"conditionsCard"_s), nullptr);
    // With no recorded runs the colour comes from launchd's last status, here exit 1.
    EXPECT_EQ(find<Card>(u"lastRunCard"_s)->tint(), Tints::red());

    // Program wins over the arguments.
    EXPECT_EQ(textOf(u"commandLine"_s), u"/opt/vendor/updater"_s);
    // A command can be very long, so the card limits it to four lines. The test of hidden
    // characters relies on the same limit.
    EXPECT_EQ(find<SelectableText>(u"commandLine"_s)->maximumLines(), 4);
    EXPECT_EQ(textOf(u"inFolder"_s), u"In folder"_s);
    // The folder line is the card's one PathLine here. The program itself is shown as a command
    // line, not as a path with buttons.
    EXPECT_EQ(find<Card>(u"whatCard"_s)->findChild<PathLine *>()->path(), u"/tmp"_s);

    EXPECT_EQ(textOf(u"launchdStatus"_s), u"Failed (exit 1)"_s);
    EXPECT_TRUE(drawnIn(u"launchdStatus"_s, Tints::red()));
    EXPECT_EQ(textOf(u"launchdCaption"_s),
              u"launchd's last status. It keeps no times; tasks made in Pellimore record every run."_s);
    EXPECT_EQ(textOf(u"launchdLoaded"_s), u"Loaded, waiting"_s);
    EXPECT_EQ(find(u"launchdOff"_s), nullptr);
    EXPECT_TRUE(textOf(u"ownershipNote"_s).startsWith(u"Another app's job. Pellimore shows it and checks it"_s));
}

TEST_F(DetailViewTest, generalTabOfABrokenPlistSaysWhatTheRowKnows)
{
    // The file can't be parsed, so there is no schedule, command or label to show. The tab has to
    // fall back on what the snapshot's row says and must not build an empty command line.
    const QString path = jobs.broken(u"local.broken"_s);
    show(path, detailFor(path));
    EXPECT_EQ(textOf(u"schedule"_s), u"Can't read the plist"_s);
    EXPECT_EQ(textOf(u"cantRead"_s), u"Can't read the plist."_s);
    EXPECT_EQ(find(u"commandLine"_s), nullptr);
    EXPECT_EQ(textOf(u"launchdStatus"_s), u"Not loaded, so it hasn't run since login."_s);
    EXPECT_EQ(textOf(u"launchdLoaded"_s), u"Not loaded"_s);
    EXPECT_EQ(chipTexts(find(u"detailHeader"_s)).first(), u"Plist error"_s);
}

TEST_F(DetailViewTest, generalTabSaysWhetherTheAgentWatchesForAnEventTask)
{
    TaskDefinition task = backUpPhotos(fakes.home());
    // A wake event isn't something launchd can start a job on by itself here, so the general tab
    // adds a line about the agent. It is orange as long as the agent is not among the loaded jobs.
    task.trigger = Trigger::onWake();
    const QString path = jobs.task(task, Launchd::exited(0));
    show(path, std::nullopt);
    EXPECT_EQ(textOf(u"agentNote"_s), u"Needs Pellimore Agent, which is off."_s);
    EXPECT_TRUE(drawnIn(u"agentNote"_s, Tints::orange()));

    // A copy of the same snapshot with the agent's label added to the user's loaded jobs. The
    // task, the selection and the missing detail are unchanged, so the new wording can only come
    // from this entry.
    Snapshot withAgent = jobs.snapshot();
    withAgent.state.user.insert(u"com.orbex42.Zentrova.agent"_s, LoadedJob{4242, std::nullopt});
    model.setSnapshot(withAgent);
    EXPECT_EQ(textOf(u"agentNote"_s), u"Pellimore Agent is watching for it."_s);
}

TEST_F(DetailViewTest, everyTabShowsItsNoDetailFormWhileAnotherJobsDetailIsLoaded)
{
    const QString task = addBackUpPhotos();
    const QString other = addOtherApp();
    // The other job's detail is filled with everything that could show up by mistake: runs, a
    // problem, a launchd state and a process id. Each check below looks for one of these under the
    // selected task.
    Detail previous = detailFor(other, fourRuns(), {finding(Finding::Severity::Problem, u"Broken"_s)});
    previous.info = PrintInfo{};
    previous.info->state = u"running"_s;
    previous.info->pid = 77;
    show(task, previous);

    // What launchd said last, as if no detail were loaded.
    EXPECT_EQ(textOf(u"launchdStatus"_s), u"Finished OK"_s);
    EXPECT_TRUE(drawnIn(u"launchdStatus"_s, Tints::secondary(view->palette())));
    EXPECT_EQ(find(u"lastRunStart"_s), nullptr);
    EXPECT_EQ(find(u"skippedLine"_s), nullptr);
    EXPECT_EQ(find(u"launchdState"_s), nullptr);
    EXPECT_EQ(textOf(u"launchdLoaded"_s), u"Loaded, waiting"_s);
    EXPECT_EQ(view->tabAction(Tab::Checks)->text(), u"Why Didn't It Run?"_s);

    model.setDetailTab(Tab::History);
    EXPECT_EQ(find<Card>(u"noRunsCard"_s)->title(), u"No runs yet"_s);
    EXPECT_TRUE(view->findChildren<RunRow *>().isEmpty());

    model.setDetailTab(Tab::Checks);
    // The checks tab shows progress rather than an empty list, because an empty list would read as
    // if nothing had been found.
    EXPECT_TRUE(find<QProgressBar>(u"checksLoading"_s) != nullptr);
    EXPECT_TRUE(view->findChildren<QWidget *>(u"findingCard"_s).isEmpty());

    model.setDetailTab(Tab::Plist);
    // Text and clipboard must both be empty. Showing or copying the other job's plist under this
    // job's header would mislead the user.
    EXPECT_EQ(textOf(u"plistText"_s), u""_s);
    find<QAction>(u"copyPlist"_s)->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u""_s);
}

TEST_F(DetailViewTest, historyListsTheRunsUnderTheirSummary)
{
    const QString path = addBackUpPhotos();
    show(path, detailFor(path, fourRuns()), Tab::History);
    // The summary counts a skipped run apart from the failed ones: `2.run` failed with exit 1,
    // `3.run` was skipped, and the two others finished.
    EXPECT_EQ(textOf(u"historySummary"_s), u"4 runs, newest first; 1 failed, 1 skipped by conditions"_s);

    const auto rows = view->findChildren<RunRow *>();
    ASSERT_EQ(rows.size(), 4);
    // Everything visible in a row, gathered so that four rows can be compared in one step. A chip
    // or duration that is absent becomes an empty string, and the defaulted operator compares
    // field by field.
    struct Shown {
        QString symbol, chip, tries, duration;
        bool output;
        bool operator==(const Shown &) const = default;
    };
    QList<Shown> shown;
    for (const RunRow *row : rows) {
        const auto *tries = row->findChild<Chip *>(u"tryChip"_s);
        const auto *duration = row->findChild<ElidedLabel *>(u"runDuration"_s);
        shown.append({Symbols::name(row->findChild<QWidget *>(u"runSymbol"_s)),
                      row->findChild<Chip *>(u"runChip"_s)->text(), tries ? tries->text() : QString(),
                      duration ? duration->text() : QString(), row->findChild<QAction *>(u"toggleOutput"_s) != nullptr});
    }
    // The second row shows the rule for a skipped run: no duration, though its start and end are
    // set, and no output button, though it has output text. The last row has no button because its
    // run printed nothing.
    const QList<Shown> expected{
        {u"checkmark.circle.fill"_s, u"Finished OK"_s, u"Try 2 of 3"_s, u"12 s"_s, true},
        {u"forward.circle"_s, u"Skipped: on battery"_s, {}, {}, false},
        {u"xmark.circle.fill"_s, u"Failed (exit 1)"_s, {}, u"3 s"_s, true},
        {u"checkmark.circle.fill"_s, u"Finished OK"_s, {}, u"1 min 35 s"_s, false},
    };
    EXPECT_TRUE(shown == expected);
    EXPECT_EQ(rows[0]->findChild<ElidedLabel *>(u"runStart"_s)->text(), u"May 6, 2024 at 8:30:00 AM"_s);
    EXPECT_EQ(rows[1]->findChild<QWidget *>(u"outputBlock"_s), nullptr);
    // Starts and durations line up from row to row.
    for (const RunRow *row : rows) {
        // The skipped row has no duration label, so that pointer is null and is passed over below.
        for (const auto *figures : {row->findChild<ElidedLabel *>(u"runStart"_s), row->findChild<ElidedLabel *>(u"runDuration"_s)}) {
            if (figures) {
                EXPECT_TRUE(TextStyles::hasMonospacedDigits(figures->font())) << figures->text().toStdString();
            }
        }
    }
    // The tab's scroll bar stays, so the content's width never jumps as the tab grows.
    EXPECT_EQ(view->findChild<QScrollArea *>(u"detailScroll"_s)->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
}

TEST_F(DetailViewTest, unfinishedRunsAreRunningOnlyWhileTheJobRuns)
{
    // A record without an end is ambiguous: the run may be going on or may have been stopped. What
    // decides is whether launchd has the job running now, and even then just the first run in the
    // list can be the live one.
    const QString path = jobs.task(backUpPhotos(fakes.home()), Launchd::running(321));
    // Newest first: the run now running, then two that were stopped before their end.
    const QList<RunRecord> runs{run(u"9.run"_s, 60, std::nullopt, std::nullopt),
                                run(u"8.run"_s, 50, std::nullopt, std::nullopt),
                                run(u"7.run"_s, 40, std::nullopt, std::nullopt)};
    show(path, detailFor(path, runs), Tab::History);
    const QList<RunRow *> rows = view->findChildren<RunRow *>();
    ASSERT_EQ(rows.size(), 3);
    auto *row = rows[0];
    EXPECT_EQ(Symbols::name(row->findChild<QWidget *>(u"runSymbol"_s)), u"play.circle.fill"_s);
    EXPECT_EQ(row->findChild<Chip *>(u"runChip"_s)->text(), u"Running"_s);
    EXPECT_EQ(row->findChild<QWidget *>(u"runDuration"_s), nullptr);
    for (const RunRow *earlier : {rows[1], rows[2]}) {
        EXPECT_EQ(Symbols::name(earlier->findChild<QWidget *>(u"runSymbol"_s)), u"questionmark.circle"_s);
        EXPECT_EQ(earlier->findChild<Chip *>(u"runChip"_s)->text(), u"Didn't finish"_s);
    }
    // The general tab must reach the same verdict as the history list for the same run, both here
    // and in the stopped case further down.
    model.setDetailTab(Tab::Overview);
    EXPECT_EQ(textOf(u"lastRunOutcome"_s), u"Running now"_s);
    EXPECT_EQ(find(u"lastRunTook"_s), nullptr);

    // The same records again with a job that is not running. Now the first run is unfinished as
    // well, which shows that the records alone don't decide.
    jobs = SnapshotBuilder(fakes.home(), fakes.now);
    const QString stopped = jobs.task(backUpPhotos(fakes.home()), Launchd::exited(0));
    show(stopped, detailFor(stopped, runs), Tab::History);
    // The row is looked up afresh, because the old pointer belongs to the list shown before the
    // new detail was set.
    row = view->findChild<RunRow *>();
    EXPECT_EQ(Symbols::name(row->findChild<QWidget *>(u"runSymbol"_s)), u"questionmark.circle"_s);
    EXPECT_EQ(row->findChild<Chip *>(u"runChip"_s)->text(), u"Didn't finish"_s);
    model.setDetailTab(Tab::Overview);
    EXPECT_EQ(textOf(u"lastRunOutcome"_s), u"Didn't finish"_s);
}

TEST_F(DetailViewTest, clearHistoryIsOfferedForOwnJobsOnly)
{
    const struct {
        const char *name;
        std::function<QString(DetailViewTest &)> add;
        bool offered;
    } cases[] = {
        {"own task", [](DetailViewTest &t) { return t.addBackUpPhotos(); }, true},
        {"your job",
         [](DetailViewTest &t) { return t.jobs.job(u"local.sync"_s, Ownership::Mine, t.jobs.userAgents(), {}, {}); },
         true},
        {"another app's job", [](DetailViewTest &t) { return t.addOtherApp(); }, false},
        {"Apple's job",
         [](DetailViewTest &t) {
             return t.jobs.job(u"com.apple.Finder"_s, Ownership::Apple, SnapshotBuilder::appleAgents(), {}, {});
         },
         false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        jobs = SnapshotBuilder(fakes.home(), fakes.now);
        const QString path = c.add(*this);
        // Runs are given to each case, so a missing Clear History button is due to who owns the
        // job and not to an empty list.
        show(path, detailFor(path, fourRuns()), Tab::History);
        EXPECT_EQ(find<QAction>(u"clearHistory"_s) != nullptr, c.offered);
    }

    // The loop ends on a job of Apple's, so the own task is set up again before the action is
    // triggered.
    jobs = SnapshotBuilder(fakes.home(), fakes.now);
    const QString path = addBackUpPhotos();
    show(path, detailFor(path, fourRuns()), Tab::History);
    find<QAction>(u"clearHistory"_s)->trigger();
    ASSERT_EVENTUALLY_WITHIN(model.notice().has_value(), kDetailWaitMs);
    EXPECT_EQ(model.notice()->text, u"Cleared the history of “Back Up Photos”."_s);
    EXPECT_FALSE(model.notice()->isError);
}

TEST_F(DetailViewTest, outputShowsItsLastTwoLinesUntilOpenedAndStaysOpenWhileTheRunIsListed)
{
    const QString path = addBackUpPhotos();
    // The output has four lines, one of them blank, and ends with a line break. That break is
    // dropped, so the last two lines are “b” and “c” and not “c” and an empty one. Opened, the
    // text keeps the blank line in the middle.
    const QList<RunRecord> runs{run(u"7.run"_s, 60, 12, 0, u"a\n\nb\nc\n"_s), run(u"6.run"_s, 90, 12, 0, u"x\n"_s)};
    show(path, detailFor(path, runs), Tab::History);
    auto *row = view->findChildren<RunRow *>().value(0);
    ASSERT_NE(row, nullptr);
    auto *output = row->findChild<SelectableText *>(u"runOutput"_s);
    QAction *toggle = row->findChild<QAction *>(u"toggleOutput"_s);
    EXPECT_EQ(output->text(), u"b\nc"_s);
    EXPECT_EQ(output->maximumLines(), 2);
    EXPECT_EQ(toggle->text(), u"Show Output"_s);

    toggle->trigger();
    EXPECT_EQ(output->text(), u"a\n\nb\nc"_s);
    // Zero lifts the limit, so opening changes two things: the text grows from the last lines to
    // the whole output, and the box may be as tall as it needs.
    EXPECT_EQ(output->maximumLines(), 0);
    EXPECT_EQ(toggle->text(), u"Hide Output"_s);

    // A reload of the same detail keeps the run open; the other run stays closed.
    model.setDetail(detailFor(path, runs));
    // The rows are fetched again after each change of the detail or tab instead of keeping earlier
    // pointers. `row`, `output` and `toggle` from above are not used past this point.
    auto rows = view->findChildren<RunRow *>();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_TRUE(rows[0]->isOpen());
    EXPECT_FALSE(rows[1]->isOpen());
    EXPECT_EQ(rows[0]->findChild<QAction *>(u"toggleOutput"_s)->text(), u"Hide Output"_s);

    // Choosing another tab forgets it, as does the run leaving the list.
    model.setDetailTab(Tab::Plist);
    model.setDetailTab(Tab::History);
    EXPECT_FALSE(view->findChildren<RunRow *>().value(0)->isOpen());
    view->findChildren<RunRow *>().value(0)->setOpen(true);
    // The open run is taken out of the list and then put back under the same id. It has to come
    // back closed, so the open state may not outlive the run's place in the list.
    model.setDetail(detailFor(path, {runs[1]}));
    model.setDetail(detailFor(path, runs));
    EXPECT_FALSE(view->findChildren<RunRow *>().value(0)->isOpen());
}

TEST_F(DetailViewTest, runOutputIsShownAsPlainTextWhateverItHolds)
{
    const QString path = addBackUpPhotos();
    const QString longLine = QString(4000, u'#');
    // Four traps in one text: terminal colour codes, a Windows line end, HTML tags with an entity,
    // and 4000 characters without a place to break. If the widget took it as rich text, the tags
    // would vanish and the entity would become a single “&”.
    const QString output = u"\x1b[1;31mERROR\x1b[0m disk full\r\n<b>bold</b> <a href=\"x\">link</a> &amp;\n"_s
                           + longLine + u"\n"_s;
    show(path, detailFor(path, {run(u"5.run"_s, 60, 12, 1, output)}), Tab::History);
    auto *row = view->findChild<RunRow *>();
    auto *text = row->findChild<SelectableText *>(u"runOutput"_s);
    ASSERT_NE(text, nullptr);
    // Closed: the last two lines, the long one cut to two lines of the box.
    EXPECT_TRUE(text->text().startsWith(u"<b>bold</b> <a href=\"x\">link</a> &amp;\n"_s));
    // Cutting depends on the width the box gets from the layout, which may settle a little later,
    // so this waits instead of checking once.
    ASSERT_EVENTUALLY(text->shownText().endsWith(u'…'));
    // The limit applies to lines as wrapped on screen, not to line breaks in the text. They are
    // counted for a width one pixel narrower than the box.
    EXPECT_LE(SelectableText::lineCount(text->shownText(), text->font(), text->width() - 1), 2);

    row->findChild<QAction *>(u"toggleOutput"_s)->trigger();
    // What should be left: the escape character as a visible symbol, “\r\n” as a plain line break,
    // the tags and entity letter for letter, and the final break removed.
    const QString shown = u"␛[1;31mERROR␛[0m disk full\n<b>bold</b> <a href=\"x\">link</a> &amp;\n"_s + longLine;
    ASSERT_EVENTUALLY_EQ(text->shownText(), shown);
    EXPECT_EQ(text->document()->toPlainText(), shown);
    // All of it shows, and a line that long does not widen the window.
    ASSERT_EVENTUALLY_EQ(text->verticalScrollBar()->maximum(), 0);
    EXPECT_LE(window->width(), 900);
    EXPECT_LE(view->findChild<QWidget *>(u"detailScrollContent"_s)->width(), 900);
}

TEST_F(DetailViewTest, withoutRunsHistorySaysWhyAndListsTheLogs)
{
    const struct {
        const char *name;
        std::function<QString(DetailViewTest &)> add;
        const char *title;
        QStringList logs;
    } cases[] = {
        {"another app's job", [](DetailViewTest &t) { return t.addOtherApp(); }, "launchd keeps no run history",
         {u"/tmp/vendor-out.log"_s, u"/tmp/vendor-err.log"_s}},
        {"one log for both",
         [](DetailViewTest &t) {
             // Both keys name the same file, which must be listed once. The first case, with two
             // different paths, keeps the order output before errors.
             return t.jobs.job(u"com.vendor.one"_s, Ownership::OtherApp, SnapshotBuilder::sharedAgents(),
                               u"<key>StandardOutPath</key><string>/tmp/one.log</string>"
                               "<key>StandardErrorPath</key><string>/tmp/one.log</string>"_s,
                               {});
         },
         "launchd keeps no run history", {u"/tmp/one.log"_s}},
        {"no logs",
         [](DetailViewTest &t) { return t.jobs.job(u"com.vendor.quiet"_s, Ownership::OtherApp, SnapshotBuilder::sharedAgents(), {}, {}); },
         "launchd keeps no run history", {}},
        {"broken plist", [](DetailViewTest &t) { return t.jobs.broken(u"local.broken"_s); },
         "launchd keeps no run history", {}},
        {"own task", [](DetailViewTest &t) { return t.addBackUpPhotos(); }, "No runs yet", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        jobs = SnapshotBuilder(fakes.home(), fakes.now);
        const QString path = c.add(*this);
        show(path, detailFor(path), Tab::History);
        const auto *card = find<Card>(u"noRunsCard"_s);
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(card->title(), QString::fromUtf8(c.title));
        EXPECT_EQ(card->symbol(), u"clock"_s);
        QStringList logs;
        for (const PathLine *line : card->findChildren<PathLine *>())
            logs.append(line->path());
        // An empty list is an expected result too: a job without logs and a plist that can't be
        // read both get the card with no path lines.
        EXPECT_EQ(logs, c.logs);
        EXPECT_EQ(find(u"historySummary"_s), nullptr);
    }
    // This reads the card left over from the last pass of the loop, so the own task has to stay
    // the last case in the table.
    EXPECT_EQ(textOf(u"noRunsText"_s),
              u"Each run is listed here with its result and the last lines it printed. Click Run Now to try it."_s);
}

TEST_F(DetailViewTest, checksListTheFindingsInOrderWithTheirFixes)
{
    using S = Finding::Severity;
    const QString path = addBackUpPhotos();
    show(path,
         detailFor(path, {},
                   {finding(S::Problem, u"It isn't loaded"_s, Finding::Fix::load()),
                    finding(S::Warning, u"The script can't run"_s, Finding::Fix::makeExecutable(u"/x.sh"_s)),
                    finding(S::Warning, u"The agent is off"_s, Finding::Fix::startAgent()),
                    finding(S::Note, u"It is turned off"_s, Finding::Fix::turnOn()),
                    finding(S::Ok, u"No problems found"_s)}),
         Tab::Checks);
    const auto cards = view->findChildren<QWidget *>(u"findingCard"_s);
    ASSERT_EQ(cards.size(), 5);
    QStringList shown;
    for (const QWidget *card : cards) {
        const auto *fix = card->findChild<QAction *>(u"applyFix"_s);
        shown.append(Symbols::name(card->findChild<QWidget *>(u"findingSymbol"_s)) + u" | "_s
                     + card->findChild<ElidedLabel *>(u"findingTitle"_s)->text() + u" | "_s
                     + (fix ? fix->text() : u"-"_s));
    }
    EXPECT_EQ(shown, (QStringList{u"xmark.octagon.fill | It isn't loaded | Load It"_s,
                                  u"exclamationmark.triangle.fill | The script can't run | Make Executable"_s,
                                  u"exclamationmark.triangle.fill | The agent is off | Agent Settings…"_s,
                                  u"info.circle | It is turned off | Turn On"_s,
                                  u"checkmark.seal.fill | No problems found | -"_s}));
    // The spoken name puts the severity into words, because a screen reader user does not get it
    // from the symbol.
    EXPECT_EQ(cards[0]->accessibleName(), u"Problem: It isn't loaded. Details of “It isn't loaded”."_s);
    EXPECT_EQ(cards[0]->findChild<SelectableText *>(u"findingDetail"_s)->text(), u"Details of “It isn't loaded”."_s);
    EXPECT_EQ(find(u"checksLoading"_s), nullptr);
}

// A finding's title is never cut, however many lines it takes in the column.
TEST_F(DetailViewTest, aLongFindingTitleShowsWhole)
{
    const QString path = addBackUpPhotos();
    // Twelve copies of the sentence make a title that must wrap to more than three lines, which a
    // label with a small line limit could not show whole.
    const QString title = QStringList(12, u"The program the job names can't be found where the plist says"_s).join(u' ');
    show(path, detailFor(path, {}, {finding(Finding::Severity::Problem, title)}), Tab::Checks);
    auto *shown = view->findChild<ElidedLabel *>(u"findingTitle"_s);
    ASSERT_NE(shown, nullptr);
    ASSERT_EVENTUALLY(shown->shownLines().size() > 3);
    EXPECT_FALSE(shown->isElided());
    // The label reports the height its text needs at its present width. Being at least that tall
    // means no line is clipped, which isElided() alone would not tell.
    ASSERT_EVENTUALLY(shown->height() >= shown->heightForWidth(shown->width()));
    // Guards against a label squeezed into a narrow column, where the title would be whole but
    // very tall.
    EXPECT_GT(shown->width(), view->width() / 2);
}

TEST_F(DetailViewTest, aFixButtonCallsTheModelWithItsFix)
{
    const QString script = fakes.home() + u"/bin/backup.sh"_s;
    ASSERT_TRUE(TestFiles::tryWrite(script, "#!/bin/zsh\n"));
    // Takes the execute permission away, so that the later isExecutable() check proves the action
    // changed the file.
    ASSERT_TRUE(QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner));
    const QString path = addBackUpPhotos();
    const auto fixFor = [&](const Finding::Fix &fix) {
        show(path, detailFor(path, {}, {finding(Finding::Severity::Problem, u"Fix me"_s, fix)}), Tab::Checks);
        // The old notice and the recorded launchctl calls are cleared just before the button is
        // pressed. Without that, the waits below could be satisfied by the previous action's
        // notice and value(0) could return its call.
        model.setNotice(std::nullopt);
        fakes.launchctl->reset();
        find<QAction>(u"applyFix"_s)->trigger();
    };

    fixFor(Finding::Fix::startAgent());
    // This one takes effect at once and only moves to the agent's pane, so there is nothing to
    // wait for and no notice may appear.
    EXPECT_EQ(model.pane(), Pane::Agent);
    EXPECT_FALSE(model.notice().has_value());

    fixFor(Finding::Fix::makeExecutable(script));
    ASSERT_EVENTUALLY_WITHIN(model.notice().has_value(), kDetailWaitMs);
    EXPECT_EQ(model.notice()->text, u"Made backup.sh executable."_s);
    EXPECT_TRUE(QFileInfo(script).isExecutable());
    ASSERT_EVENTUALLY_WITHIN(!model.loading(), kDetailWaitMs);

    // Loading and turning on go the same way through the model: both first enable the job with
    // launchctl and end with the same notice.
    for (const Finding::Fix &fix : {Finding::Fix::load(), Finding::Fix::turnOn()}) {
        fixFor(fix);
        ASSERT_EVENTUALLY_WITHIN(model.notice().has_value(), kDetailWaitMs);
        EXPECT_EQ(model.notice()->text, u"Turned “Back Up Photos” on."_s);
        EXPECT_EQ(fakes.launchctl->changes().value(0),
                  (QStringList{u"enable"_s, u"gui/501/local.pellimore.back-up-photos"_s}));
        // The next pass replaces the snapshot and clears the notice, so the model has to be idle
        // before it begins.
        ASSERT_EVENTUALLY_WITHIN(!model.loading(), kDetailWaitMs);
    }
}

// Bidirectional controls would draw part of a command as a comment, a line separator would split
// it and tag characters hide in it: every text that shows what a job runs draws them as codes, in
// the order the command runs, and copies nothing else.
TEST_F(DetailViewTest, whatAJobRunsShowsBidirectionalControlsAsCodes)
{
    // Holds four invisible characters, among them one outside the 16-bit range, which a QString
    // stores as two units but which must be shown as one code, U+E0041. Drawn as they are, the
    // controls could make the `rm` part look like a harmless remark.
    const QString hidden = u"echo \"Backup complete\"\u2067 ;rm -rf ~/Documents #\u2069 tidy\u2028now\U000E0041"_s;
    const QString shown = u"echo \"Backup complete\"U+2067 ;rm -rf ~/Documents #U+2069 tidyU+2028nowU+E0041"_s;
    TaskDefinition task = backUpPhotos(fakes.home());
    task.action = TaskAction::command(hidden);
    const QString own = jobs.task(task, Launchd::exited(0));
    Detail ownDetail = detailFor(own);
    ownDetail.plistText = u"<string>"_s + hidden + u"</string>"_s;
    show(own, ownDetail);
    // The summary's own text already carries the codes. The plist and command line below differ:
    // text() keeps the real characters and shownText() has the codes.
    EXPECT_EQ(textOf(u"actionSummary"_s), u"Run “"_s + shown + u"”"_s);
    Screenshot::take(window.get(), u"detail-general-hidden-command"_s);

    model.setDetailTab(Tab::Plist);
    auto *plist = find<SelectableText>(u"plistText"_s);
    ASSERT_NE(plist, nullptr);
    EXPECT_EQ(plist->text(), ownDetail.plistText);
    EXPECT_EQ(plist->shownText(), u"<string>"_s + shown + u"</string>"_s);

    // A job from outside brings the same command as arguments to a shell. This takes another path
    // through the view, where the arguments are joined with spaces into one command line.
    const QString other = jobs.job(u"com.vendor.tidy"_s, Ownership::OtherApp, SnapshotBuilder::sharedAgents(),
                                   u"<key>ProgramArguments</key><array><string>/bin/sh</string><string>-c</string>"
                                   u"<string>"_s + hidden + u"</string></array>"_s,
                                   Launchd::exited(0));
    show(other, detailFor(other));
    auto *command = find<SelectableText>(u"commandLine"_s);
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(command->text(), u"/bin/sh -c "_s + hidden);
    // The line may be cut to its four lines at this width, never before the first code.
    EXPECT_TRUE(command->shownText().startsWith(u"/bin/sh -c echo \"Backup complete\"U+2067 ;rm"_s))
        << command->shownText().toStdString();
    EXPECT_FALSE(command->shownText().contains(QChar(0x2067)));
    // Converts the whole command without regard to width, so the part that may be cut off on
    // screen is checked as well.
    EXPECT_EQ(SelectableText::displayable(command->text()), u"/bin/sh -c "_s + shown);
}

TEST_F(DetailViewTest, plistTabShowsTheTextReadOnlyAndCopiesIt)
{
    const struct {
        const char *name;
        std::function<QString(DetailViewTest &)> add;
        QString text;
        // True for each job but the program's own task, including the user's own job: the note
        // follows who made the plist, not who may run it.
        bool readOnlyNote;
    } cases[] = {
        {"own task", [](DetailViewTest &t) { return t.addBackUpPhotos(); }, u"<?xml version=\"1.0\"?>\n<plist>\t<dict/>\n</plist>\n"_s, false},
        {"your job",
         [](DetailViewTest &t) { return t.jobs.job(u"local.sync"_s, Ownership::Mine, t.jobs.userAgents(), {}, {}); },
         u"<plist><dict><key>Label</key><string>local.sync</string></dict></plist>"_s, true},
        {"another app's job", [](DetailViewTest &t) { return t.addOtherApp(); }, u"<plist>…</plist>"_s, true},
        {"broken plist", [](DetailViewTest &t) { return t.jobs.broken(u"local.broken"_s); }, u"Can't read this file."_s, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        jobs = SnapshotBuilder(fakes.home(), fakes.now);
        const QString path = c.add(*this);
        // The helper's standard text is replaced, so that tabs, line breaks and a final newline
        // can be checked to arrive unchanged, both on screen and in the copy.
        Detail detail = detailFor(path);
        detail.plistText = c.text;
        show(path, detail, Tab::Plist);
        EXPECT_EQ(find<PathLine>(u"pathLine"_s)->path(), path);
        auto *text = find<SelectableText>(u"plistText"_s);
        EXPECT_EQ(text->text(), c.text);
        EXPECT_TRUE(text->isReadOnly());
        EXPECT_TRUE(text->textInteractionFlags() & Qt::TextSelectableByMouse);
        // No line limit here, unlike the command line on the general tab: the plist is shown in
        // full.
        EXPECT_EQ(text->maximumLines(), 0);
        const auto *note = find<ElidedLabel>(u"readOnlyNote"_s);
        ASSERT_EQ(note != nullptr, c.readOnlyNote);
        if (note) {
            EXPECT_EQ(note->text(), u"Pellimore shows this plist but doesn't edit it."_s);
        }

        // A known other text goes on the clipboard first. If the copy did nothing, this text would
        // still be there and the comparison would fail.
        QGuiApplication::clipboard()->setText(u"something else"_s);
        find<QAction>(u"copyPlist"_s)->trigger();
        EXPECT_EQ(QGuiApplication::clipboard()->text(), c.text);
    }
}
