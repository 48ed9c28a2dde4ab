/*
 * Checks how ScheduleDescriber starts, ends, replaces and drops readings, and how a proposal moves
 * into the When values and back out. Readings run on the describer's own pool thread while their
 * answers are handled on the test's thread, so the tests wait by running the event loop. Scripted
 * fake models supply the answers, some held back or delayed to force a particular order of events.
 * A sentence with two rival times, such as "at 9 or at 10", makes the reader ask the model; one
 * without rivals is settled by the rules alone. The apply, put-back and setter tests set proposals
 * directly and need no reading.
 */
#include "Zentrova/editor/ScheduleDescriber.h"

#include "ondevice_model/FakeModel.h"
#include "ondevice_model/OnDeviceAI.h"
#include "schedule/ScheduleProblem.h"
#include "Zentrova/testing/FakeServices.h"

#include <QElapsedTimer>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

#include <gmock/gmock.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using Kind = Trigger::Kind;

namespace {

// Kept below the describer's default limit of 15 seconds on purpose: if a cancel failed to stop a
// reading, the time limit would end it only after 15 s, too late for a 10 s wait to pass by
// accident.
constexpr int kReadingWaitMs = 10'000;

const ScheduleDescriber::Enabled always = [] { return true; };

// Runs the event loop while it waits, because the answer's continuation is delivered to this
// thread; blocking in the future's own wait would keep it from running. Gives false after the
// timeout, so callers assert on it.
bool waitUntilFinished(const QFuture<void> &future)
{
    return QTest::qWaitFor([&] { return future.isFinished(); }, kReadingWaitMs);
}

// Holds model answers back until the test lets them go, whatever the caller's cancellation says,
// so that an answer can arrive after a newer request started. Model threads share it, so it stays
// valid however a test ends; the test opens it before it returns.
class Hold final
{
public:
    void open()
    {
        {
            // The flag changes under the lock so that a waiter which has just seen it false cannot
            // miss the notification. Opening twice is harmless, which matters because a test and
            // its Opener both do it.
            std::lock_guard guard(m_lock);
            m_open = true;
        }
        m_opened.notify_all();
    }
    void wait()
    {
        std::unique_lock guard(m_lock);
        // The predicate covers spurious wake-ups and returns at once when the hold is already
        // open. There is no timeout, so a hold nobody opens would block its model thread for good.
        m_opened.wait(guard, [this] { return m_open; });
    }

    // Atomic because a model thread writes it while the test thread polls it.
    std::atomic<bool> answered = false;  ///< set by a reply once it got through

private:
    std::mutex m_lock;
    std::condition_variable m_opened;
    bool m_open = false;
};

// Opens the hold when the test ends, however it ends.
struct Opener {
    std::shared_ptr<Hold> hold;
    // A failed ASSERT returns from the test early; opening in a destructor releases the waiting
    // model threads on that path too.
    ~Opener() { hold->open(); }
};

FakeModel::Reply answering(QString json)
{
    // The lambda is not mutable, so each call returns a copy of the captured text and one reply
    // can serve several requests.
    return [json = std::move(json)](const AIRequest &) -> AIResult<QString> { return json; };
}

// A test passes a delay of an hour when nothing but a cancel, the describer's destruction or the
// time limit should be able to end the reading.
std::shared_ptr<FakeModel> modelWith(FakeModel::Reply reply, std::optional<std::chrono::milliseconds> delay = {},
                                     AIAvailability availability = AIAvailability::available())
{
    return std::make_shared<FakeModel>(availability, 4096, delay, /*ignoresCancellation=*/false, std::move(reply));
}

// The time goes in as a string, not a number, in the form the prompt lists it: for "Times: 9; 10"
// a valid pick is "10".
QString timeReply(const char *time)
{
    return FakeModel::json(QJsonObject{{u"time"_s, QString::fromUtf8(time)}});
}

// Whatever the describer showed, in order: each proposal's summary and each problem.
class Shown final
{
public:
    explicit Shown(const ScheduleDescriber &describer)
    {
        // `m_context` ties both connections to this object's life, so the captured `this` is not
        // used after it is gone. Changes to an empty value, such as the clearing at the start of
        // `propose`, are skipped.
        QObject::connect(&describer, &ScheduleDescriber::proposalChanged, &m_context, [this, &describer] {
            if (describer.proposal())
                texts.append(describer.proposal()->summary());
        });
        QObject::connect(&describer, &ScheduleDescriber::problemChanged, &m_context, [this, &describer] {
            if (describer.problem())
                texts.append(*describer.problem());
        });
    }
    QStringList texts;

private:
    QObject m_context;
};

// All dates derive from `now` and its zone, so the same moment gives equal values again: 9:00 that
// day, a one-off date an hour ahead and hours from 9:00 to 17:00.
WhenFields editorDefaults(const QDateTime &now)
{
    WhenFields when;
    when.time = QDateTime(now.date(), QTime(9, 0), now.timeZone());
    when.onceDate = now.addSecs(3600);
    when.hoursFrom = when.time;
    when.hoursUntil = QDateTime(now.date(), QTime(17, 0), now.timeZone());
    return when;
}

// Builds a proposal by hand, so tests of apply and put back need neither a model nor an event
// loop.
ScheduleProposal weeklyAt(QList<qint64> days, qint64 hour, qint64 minute)
{
    ScheduleProposal proposal(Kind::Weekly);
    proposal.weekdays = std::move(days);
    proposal.hour = hour;
    proposal.minute = minute;
    return proposal;
}

} // namespace

TEST(ScheduleDescriber, startsEmptyWithTheFifteenSecondLimit)
{
    FakeServices fakes;
    ScheduleDescriber describer(fakes.services());
    EXPECT_EQ(describer.text(), QString());
    EXPECT_EQ(describer.proposal(), std::nullopt);
    EXPECT_EQ(describer.problem(), std::nullopt);
    EXPECT_FALSE(describer.busy());
    EXPECT_EQ(describer.before(), std::nullopt);
    EXPECT_EQ(describer.applied(), std::nullopt);
    EXPECT_FALSE(describer.gate().isBusy());
    EXPECT_FALSE(describer.hasTask());
    EXPECT_EQ(describer.timeLimit(), 15s);
}

TEST(ScheduleDescriber, anAnswerInTimeShowsTheModelsPick)
{
    FakeServices fakes;
    const auto model = modelWith(answering(timeReply("10")));
    fakes.model = model;
    ScheduleDescriber describer(fakes.services());
    // Set beforehand so that the empty problem checked right after `propose` proves that starting
    // a reading clears it, before any answer is in.
    describer.setProblem(u"an earlier problem"_s);
    QSignalSpy busy(&describer, &ScheduleDescriber::busyChanged);

    describer.setText(u"  at 9 or at 10\n"_s);
    const QFuture<void> done = describer.propose(always);
    EXPECT_TRUE(describer.busy());
    EXPECT_TRUE(describer.hasTask());
    EXPECT_TRUE(describer.gate().isBusy());
    EXPECT_EQ(describer.problem(), std::nullopt);

    ASSERT_TRUE(waitUntilFinished(done));
    ASSERT_TRUE(describer.proposal());
    EXPECT_EQ(describer.proposal()->kind, Kind::Daily);
    EXPECT_EQ(describer.proposal()->hour, 10);
    // Together with hour 10 this shows that the model decided: left to themselves, the rules pick
    // 9 for this sentence, as the time limit test shows.
    EXPECT_FALSE(describer.proposal()->byRules);
    EXPECT_EQ(describer.problem(), std::nullopt);
    EXPECT_FALSE(describer.busy());
    EXPECT_FALSE(describer.hasTask());
    EXPECT_FALSE(describer.gate().isBusy());
    EXPECT_EQ(busy.count(), 2);
    ASSERT_EQ(model->requests().size(), 1);
    // The blanks and the line break around the sentence are gone, so the model sees the trimmed
    // text, followed by the rival times in sentence order.
    EXPECT_EQ(model->requests().first().prompt, u"Sentence: at 9 or at 10\nTimes: 9; 10"_s);
}

TEST(ScheduleDescriber, aSlowAnswerOvertakenByANewerSentenceIsDropped)
{
    FakeServices fakes;
    const auto slow = std::make_shared<Hold>();
    const auto newer = std::make_shared<Hold>();
    const Opener openSlow{slow};
    const Opener openNewer{newer};
    // Runs on model threads. The prompt tells the two requests apart, and each waits on its own
    // hold, so the test decides which answer comes first whatever order the requests were made in.
    const auto model = modelWith([slow, newer](const AIRequest &request) -> AIResult<QString> {
        const bool first = request.prompt.contains(u"at 9 or at 10"_s);
        const std::shared_ptr<Hold> &hold = first ? slow : newer;
        hold->wait();
        hold->answered = true;
        return timeReply(first ? "9" : "12");
    });
    fakes.model = model;
    ScheduleDescriber describer(fakes.services());
    const Shown shown(describer);
    QSignalSpy busy(&describer, &ScheduleDescriber::busyChanged);

    describer.setText(u"at 9 or at 10"_s);
    const QFuture<void> first = describer.propose(always);
    // The first request must have reached the model before the second sentence is proposed. A
    // reading stopped earlier could return without asking, and the count of two requests at the
    // end would fail.
    ASSERT_TRUE(QTest::qWaitFor([&] { return model->requests().size() == 1; }, kReadingWaitMs));
    describer.setText(u"at 11 or at 12"_s);
    const QFuture<void> second = describer.propose(always);

    // The first reading has ended (stopped) while the newer one still waits: the indicator stays on.
    ASSERT_TRUE(waitUntilFinished(first));
    // Replacing a reading stops the old one without touching `busy`; setting it true again is then
    // no change and sends no signal. That is why the spy ends at 2 rather than 4.
    EXPECT_TRUE(describer.busy());
    EXPECT_TRUE(describer.hasTask());
    EXPECT_TRUE(shown.texts.isEmpty());

    newer->open();
    ASSERT_TRUE(waitUntilFinished(second));
    // The slow model answers at last; its answer goes nowhere.
    slow->open();
    // Once no thread is at work, any answer has already been queued for this thread. The event
    // pass that follows would therefore deliver a late "9" if one were coming, and the checks
    // after it would catch it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return slow->answered.load() && !describer.isReading(); }, kReadingWaitMs));
    QCoreApplication::processEvents();

    // Checks everything ever shown, not just the final proposal, so a 9:00 that appeared briefly
    // and was then replaced would fail here.
    EXPECT_EQ(shown.texts, QStringList{u"Every day at 12:00 PM"_s});
    ASSERT_TRUE(describer.proposal());
    EXPECT_EQ(describer.proposal()->hour, 12);
    EXPECT_FALSE(describer.busy());
    EXPECT_EQ(busy.count(), 2);  // on once, off once
    EXPECT_EQ(model->requests().size(), 2);
}

TEST(ScheduleDescriber, cancelStopsTheReadingAndKeepsWhatIsShown)
{
    FakeServices fakes;
    fakes.model = modelWith(answering(timeReply("10")), /*delay=*/1h);
    ScheduleDescriber describer(fakes.services());
    const Shown shown(describer);
    describer.setText(u"at 9 or at 10"_s);
    const QFuture<void> done = describer.propose(always);

    QElapsedTimer clock;
    clock.start();
    describer.cancel();
    EXPECT_FALSE(describer.busy());
    EXPECT_FALSE(describer.hasTask());
    EXPECT_FALSE(describer.gate().isBusy());
    // The future of a cancelled reading still finishes: its continuation runs, sees the stop
    // request and returns before changing anything.
    ASSERT_TRUE(waitUntilFinished(done));  // the hour-long model call ended with the cancel
    EXPECT_LT(clock.elapsed(), kReadingWaitMs);
    EXPECT_TRUE(shown.texts.isEmpty());
    EXPECT_EQ(describer.proposal(), std::nullopt);

    // Cancelling with nothing running keeps the proposal, the problem and the Put Back values.
    describer.setProposal(weeklyAt({1}, 9, 0));
    describer.setProblem(u"a problem"_s);
    WhenFields when = editorDefaults(fakes.now);
    // Stored directly, without an apply, because `cancel` must leave this value alone wherever it
    // came from.
    describer.setBefore(when);
    describer.cancel();
    EXPECT_TRUE(describer.proposal());
    EXPECT_TRUE(describer.problem());
    EXPECT_TRUE(describer.before());
}

TEST(ScheduleDescriber, theEditorClosingMidReadingCancelsItAndTheDescriberCanGo)
{
    FakeServices fakes;
    const auto model = modelWith(answering(timeReply("10")), /*delay=*/1h);
    fakes.model = model;
    // Both ways of closing must end the thread: an explicit cancel first, or the destructor's own
    // stop. The model is shared by the two passes, so the request count goes on from 1 to 2.
    for (const bool cancelFirst : {true, false}) {
        SCOPED_TRACE(cancelFirst ? "cancelled, then destroyed" : "destroyed while reading");
        auto describer = std::make_unique<ScheduleDescriber>(fakes.services());
        describer->setText(u"at 9 or at 10"_s);
        // Counted before the reading starts: its thread may ask the model before propose returns.
        const qsizetype asked = model->requests().size();
        describer->propose(always);
        ASSERT_TRUE(QTest::qWaitFor([&] { return model->requests().size() == asked + 1; }, kReadingWaitMs));

        QElapsedTimer clock;
        clock.start();
        if (cancelFirst)
            describer->cancel();
        describer.reset();  // waits for the reading's thread, which the stop token ends at once
        EXPECT_LT(clock.elapsed(), kReadingWaitMs);
        // Gives anything still queued for the destroyed describer its chance to run. Qt drops
        // calls whose context object is gone, so this must pass without touching it.
        QCoreApplication::processEvents();
    }
}

TEST(ScheduleDescriber, theTimeLimitLetsTheRulesDecide)
{
    FakeServices fakes;
    const auto model = modelWith(answering(timeReply("10")), /*delay=*/1h);
    fakes.model = model;
    ScheduleDescriber describer(fakes.services());
    // Far shorter than the model's delay of an hour, so the limit expires first.
    describer.setTimeLimit(100ms);
    describer.setText(u"at 9 or at 10"_s);

    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(waitUntilFinished(describer.propose(always)));
    // The lower bound shows that the rules waited for the model's full time instead of answering
    // straight away. The 9:00 AM below is their pick; the model would have said 10.
    EXPECT_GE(clock.elapsed(), 100);
    ASSERT_TRUE(describer.proposal());
    EXPECT_TRUE(describer.proposal()->byRules);
    EXPECT_EQ(describer.proposal()->summary(), u"Every day at 9:00 AM"_s);
    EXPECT_FALSE(describer.busy());
    EXPECT_EQ(model->requests().size(), 1);
}

TEST(ScheduleDescriber, anUnavailableOrFailingModelLeavesTheRulesToDecide)
{
    struct Case {
        const char *name;
        std::shared_ptr<FakeModel> model;
    };
    // Three kinds of failure: a model that reports itself unavailable, one that refuses, and one
    // whose answer "ten" is not JSON. Each must end in the rules' pick of 9.
    const Case cases[] = {
        {"unavailable", modelWith(answering(timeReply("10")), std::nullopt,
                                  AIAvailability::unavailable(AIUnavailableReason::ModelNotReady))},
        {"refusing", std::make_shared<FakeModel>(AIFailure{AIFailure::Kind::Refusal, u"no"_s})},
        {"answering nonsense", modelWith(answering(u"ten"_s))},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FakeServices fakes;
        fakes.model = c.model;
        ScheduleDescriber describer(fakes.services());
        describer.setText(u"at 9 or at 10"_s);
        ASSERT_TRUE(waitUntilFinished(describer.propose(always)));
        ASSERT_TRUE(describer.proposal());
        EXPECT_TRUE(describer.proposal()->byRules);
        EXPECT_EQ(describer.proposal()->hour, 9);
        // Exactly one request each: even the unavailable model is asked, and no failure leads to a
        // second try.
        EXPECT_EQ(c.model->requests().size(), 1);
    }
}

// No sentence, no usable model, or no model handed out: nothing starts and nothing changes.
TEST(ScheduleDescriber, nothingStartsWithoutASentenceOrAUsableModel)
{
    struct Case {
        const char *name;
        QString text;
        bool enabled;
        bool handsOutModel;
        // How far `propose` gets: 0 when the empty sentence stops it before `enabled` is asked, 1
        // when it asks and then stops at the refusal or at the missing model.
        int enabledCalls;
    };
    const Case cases[] = {
        {"empty", u""_s, true, true, 0},
        {"spaces, tabs and line breaks", u" \t\r\n \u2028"_s, true, true, 0},
        {"no-break and ideographic spaces", u"\u00A0\u3000\n"_s, true, true, 0},
        {"not usable", u"every weekday at 7:30"_s, false, true, 1},
        {"no model handed out", u"every weekday at 7:30"_s, true, false, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FakeServices fakes;
        const auto model = modelWith(answering(timeReply("10")));
        if (c.handsOutModel)
            fakes.model = model;
        ScheduleDescriber describer(fakes.services());
        describer.setProblem(u"shown before"_s);
        describer.setText(c.text);
        QSignalSpy busy(&describer, &ScheduleDescriber::busyChanged);
        int calls = 0;
        const QFuture<void> done = describer.propose([&] {
            ++calls;
            return c.enabled;
        });
        // Checked without running the event loop, since a future for which nothing starts must be
        // finished on return.
        EXPECT_TRUE(done.isFinished());
        EXPECT_EQ(calls, c.enabledCalls);
        EXPECT_EQ(busy.count(), 0);
        EXPECT_FALSE(describer.hasTask());
        // `propose` clears the old problem only after all its checks have passed, so a refused
        // start leaves the box as it was.
        EXPECT_EQ(describer.problem(), u"shown before"_s);
        QCoreApplication::processEvents();
        EXPECT_TRUE(model->requests().isEmpty());
    }
}

// This machine's own entry point hands out no model, so the box (hidden here anyway) reads nothing.
TEST(ScheduleDescriber, onThisMachineNoModelIsHandedOutAndNothingIsRead)
{
    FakeServices fakes;
    AppServices services = fakes.services();
    services.aiModel = [] { return OnDeviceAI::model(); };
    // A precondition: on a machine whose entry point does hand out a model, the test stops here
    // instead of starting a real reading.
    ASSERT_EQ(OnDeviceAI::model(), nullptr);
    ScheduleDescriber describer(services);
    describer.setText(u"every weekday at 7:30"_s);
    EXPECT_TRUE(describer.propose(always).isFinished());
    EXPECT_FALSE(describer.busy());
    EXPECT_EQ(describer.proposal(), std::nullopt);
}

// The sentences of the box's placeholder and of the problem texts, through the real reader; the
// model at hand cannot answer (as on a Mac without Apple Intelligence ready), so the rules decide.
TEST(ScheduleDescriber, exampleSentencesGiveTheirProposalsAndProblemsByTheRules)
{
    struct Case {
        const char *sentence;
        // Without a kind, `shown` is the expected problem text; with one, it is the proposal's
        // summary.
        std::optional<Kind> kind;
        const char *shown;
    };
    const Case cases[] = {
        {"every weekday at 7:30", Kind::Weekly, "Every weekday at 7:30 AM"},
        {"every 15 minutes", Kind::EveryMinutes, "Every 15 minutes"},
        {"every Monday at 9am", Kind::Weekly, "Every Monday at 9:00 AM"},
        {"every 30 minutes between 9am and 5pm", Kind::EveryMinutes,
         "Every 30 minutes, only between 9:00 AM and 5:00 PM"},
        {"when the Mac wakes", Kind::OnWake, "When the Mac wakes"},
        {"when a folder changes", Kind::FolderChanges, "When a folder changes"},
        {"every 3 days", std::nullopt,
         "Pellimore can’t schedule “every few days” (launchd has no such schedule). Describe one it can, or set it "
         "below."},
        {"on February 30", std::nullopt,
         "“February 30” isn’t a real date. Check the day and month, or set the date below."},
        {"water the plants", std::nullopt,
         "No time, day or event found in that. Try “every weekday at 7:30” or “every 15 minutes”."},
    };
    FakeServices fakes;
    const auto model = modelWith(answering(timeReply("10")), std::nullopt,
                                 AIAvailability::unavailable(AIUnavailableReason::ModelNotReady));
    fakes.model = model;
    // One describer serves all the sentences, so each reading must also clear what the last one
    // left. "every 3 days" follows a folder proposal and has to end with no proposal.
    ScheduleDescriber describer(fakes.services());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sentence);
        describer.setText(QString::fromUtf8(c.sentence));
        ASSERT_TRUE(waitUntilFinished(describer.propose(always)));
        if (c.kind) {
            ASSERT_TRUE(describer.proposal());
            EXPECT_EQ(describer.proposal()->kind, *c.kind);
            EXPECT_EQ(describer.proposal()->summary(), QString::fromUtf8(c.shown));
            EXPECT_TRUE(describer.proposal()->byRules);
            EXPECT_EQ(describer.problem(), std::nullopt);
        } else {
            EXPECT_EQ(describer.proposal(), std::nullopt);
            EXPECT_EQ(describer.problem(), QString::fromUtf8(c.shown));
        }
        EXPECT_FALSE(describer.busy());
    }
    EXPECT_TRUE(model->requests().isEmpty());  // none of these has rival phrases
}

TEST(ScheduleDescriber, anAnswerArrivingAfterTheModelBecameUnusableIsDropped)
{
    FakeServices fakes;
    const auto hold = std::make_shared<Hold>();
    const Opener opener{hold};
    fakes.model = modelWith([hold](const AIRequest &) -> AIResult<QString> {
        hold->wait();
        return timeReply("10");
    });
    ScheduleDescriber describer(fakes.services());
    // Captured by reference, so the describer sees the change: `enabled` gives true when the
    // reading starts and false when its answer arrives.
    bool usable = true;
    describer.setText(u"at 9 or at 10"_s);
    const QFuture<void> done = describer.propose([&] { return usable; });
    usable = false;
    // Opened only after `usable` has turned false, so the answer cannot get in before the change.
    hold->open();
    ASSERT_TRUE(waitUntilFinished(done));
    EXPECT_EQ(describer.proposal(), std::nullopt);
    // The continuation returns before it drops the task or turns `busy` off, which leaves both to
    // `reset`.
    EXPECT_TRUE(describer.busy());  // until the editor's reset, which follows the same change
    WhenFields when = editorDefaults(fakes.now);
    describer.reset(when);
    EXPECT_FALSE(describer.busy());
    EXPECT_FALSE(describer.hasTask());
}

TEST(ScheduleDescriber, aCancellationTheReadingDidNotAskForEndsItShowingNothing)
{
    FakeServices fakes;
    // The model itself reports a cancellation, with no stop requested. The continuation therefore
    // passes its checks and ends the reading, then finds no answer to show. Unlike a refusal, this
    // does not hand the decision to the rules.
    fakes.model = std::make_shared<FakeModel>(AIFailure::cancelled());
    ScheduleDescriber describer(fakes.services());
    describer.setText(u"at 9 or at 10"_s);
    ASSERT_TRUE(waitUntilFinished(describer.propose(always)));
    EXPECT_FALSE(describer.busy());
    EXPECT_FALSE(describer.hasTask());
    EXPECT_FALSE(describer.gate().isBusy());
    EXPECT_EQ(describer.proposal(), std::nullopt);
    EXPECT_EQ(describer.problem(), std::nullopt);
}

TEST(ScheduleDescriber, repeatedAppliesWithoutEditsPutBackTheValuesFromBeforeTheFirst)
{
    FakeServices fakes;
    ScheduleDescriber describer(fakes.services());
    const WhenFields original = editorDefaults(fakes.now);
    WhenFields when = original;

    describer.apply(when);  // nothing to apply
    EXPECT_EQ(describer.before(), std::nullopt);

    describer.setProposal(weeklyAt({1, 3}, 7, 30));
    describer.apply(when);
    EXPECT_EQ(describer.proposal(), std::nullopt);
    // The first apply saves the values it overwrites, here the editor's defaults.
    EXPECT_EQ(describer.before(), original);
    EXPECT_EQ(describer.applied(), when);
    EXPECT_EQ(when, original.applying(weeklyAt({1, 3}, 7, 30), fakes.now, QTimeZone::utc()));

    describer.setProposal(weeklyAt({6}, 10, 0));
    // `when` still equals what the first apply wrote, so the saved values stay the original ones
    // and the {1, 3} schedule in between is not kept. The weekdays are replaced, not merged: {6},
    // not {1, 3, 6}.
    describer.apply(when);
    EXPECT_EQ(when.weekdays, (std::set<qint64>{6}));
    EXPECT_EQ(describer.before(), original);

    describer.putBack(when);
    EXPECT_EQ(when, original);
    EXPECT_EQ(describer.before(), std::nullopt);
    // Forgetting the applied values as well makes the next apply save afresh.
    EXPECT_EQ(describer.applied(), std::nullopt);
}

TEST(ScheduleDescriber, anEditBetweenAppliesIsWhatPutBackRestores)
{
    FakeServices fakes;
    ScheduleDescriber describer(fakes.services());
    WhenFields when = editorDefaults(fakes.now);
    describer.setProposal(weeklyAt({1, 3}, 7, 30));
    describer.apply(when);

    // The edit makes `when` differ from the applied values: {1, 3, 5} against {1, 3}. The next
    // apply therefore takes these as the values to restore, and the defaults from before the first
    // apply are given up.
    when.weekdays.insert(5);
    const WhenFields edited = when;
    describer.setProposal(weeklyAt({6}, 10, 0));
    describer.apply(when);
    EXPECT_EQ(describer.before(), edited);
    describer.putBack(when);
    EXPECT_EQ(when, edited);
}

TEST(ScheduleDescriber, resetPutsBackAnUntouchedApplyAndKeepsTheUsersEdits)
{
    FakeServices fakes;
    const WhenFields original = editorDefaults(fakes.now);
    // Untouched, `when` still equals the applied values and gets the original back; one changed
    // field is enough for `reset` to leave it as it is. In both cases the saved values are
    // forgotten.
    for (const bool edit : {false, true}) {
        SCOPED_TRACE(edit ? "edited after apply" : "untouched");
        ScheduleDescriber describer(fakes.services());
        WhenFields when = original;
        describer.setProposal(weeklyAt({1, 3}, 7, 30));
        describer.apply(when);
        if (edit)
            when.monthDay = 15;
        const WhenFields beforeReset = when;
        // Gives `reset` something to clear, since the apply above has already emptied the
        // proposal.
        describer.setProposal(weeklyAt({6}, 10, 0));
        describer.setProblem(u"a problem"_s);

        describer.reset(when);
        EXPECT_EQ(when, edit ? beforeReset : original);
        EXPECT_EQ(describer.proposal(), std::nullopt);
        EXPECT_EQ(describer.problem(), std::nullopt);
        EXPECT_EQ(describer.before(), std::nullopt);
        EXPECT_EQ(describer.applied(), std::nullopt);
        EXPECT_FALSE(describer.busy());
    }
}

TEST(ScheduleDescriber, settersNotifyOnlyWhenTheValueChangesByItsOwnRule)
{
    FakeServices fakes;
    ScheduleDescriber describer(fakes.services());
    QSignalSpy texts(&describer, &ScheduleDescriber::textChanged);
    describer.setText(u"at 9"_s);
    describer.setText(u"at 9"_s);
    EXPECT_EQ(texts.count(), 1);

    QSignalSpy proposals(&describer, &ScheduleDescriber::proposalChanged);
    describer.setProposal(weeklyAt({1}, 9, 0));
    describer.setProposal(weeklyAt({1}, 9, 0));
    describer.setProposal(weeklyAt({1, 2}, 9, 0));
    // Three calls, two signals: the second proposal equals the first in every field, and the third
    // adds a weekday.
    EXPECT_EQ(proposals.count(), 2);

    // When values equal by their rule are stored without a signal, so the newest raw values win.
    QSignalSpy befores(&describer, &ScheduleDescriber::beforeChanged);
    WhenFields when = editorDefaults(fakes.now);
    describer.setBefore(when);
    when.hoursFrom = when.hoursFrom.addSecs(3600);  // the window is off: not compared
    describer.setBefore(when);
    EXPECT_EQ(befores.count(), 1);
    // The stored start moved from 9:00 to 10:00 although no signal was sent. Code that needs these
    // raw fields has to read `before()` when it uses them instead of relying on the signal.
    EXPECT_EQ(describer.before()->hoursFrom, when.hoursFrom);
}
