// Measures, in one run over one generated Mac-sized home, the background work of one job-list
// refresh (the catalog scan, launchctl's four outputs parsed, the newest run of every task, the
// agent's rules and the backups) beside the bare single-threaded read of the same files, and the
// rows a pane shows with a search text over the whole list.
//
// The tree: 950 XML plists in the five launchd folders (Apple's daemons and agents, other apps'
// helpers, the user's own agents and 50 of the program's tasks, a quarter with calendars), 50 run
// records for each task (what the run wrapper keeps), ten agent rules and twenty backups.
// launchctl answers from memory: a 700-line "list", a "print system" of 250 services and two
// "print-disabled" tables.

#include "launchd/FakeLaunchctl.h"
#include "launchd/Plist.h"
#include "launchd/PlistBuilder.h"
#include "Zentrova/model/AppModel.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Builds one temporary home full of job files, run records, rules and backups, then times several
// ways of reading and showing it. home() makes the tree on first use and records each path it
// writes, so the bare read and the full refresh work on the same files. model() loads a snapshot
// of that tree once, and the row benchmarks share this one model, including its search text. The
// counts here feed both the generator and the check after the refresh benchmark, so the two must
// change together.
constexpr int refreshPlistCount = 950;
constexpr int taskCount = 50;
constexpr int runsPerTask = 50;
constexpr int listLines = 700;

// Run records count back from this moment instead of the real clock, so the generated records
// carry the same times in every run. The model gets the same value as its clock.
const QDateTime kNow(QDate(2024, 5, 6), QTime(9, 0), QTimeZone::utc());

QByteArray writeOrDie(const QString &path, const QByteArray &bytes)
{
    // The target folders do not exist yet, so each write makes its own. A file that cannot be
    // opened, or a short write, ends the process through qFatal, because figures over a partial
    // tree would mean nothing.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write the refresh benchmark's files");
    return bytes;
}

// A launchd job as other programs write them: arguments, one way of starting, an environment,
// and for Apple's a handful of Mach services and a launch event.
QByteArray otherJob(const QString &label, int index, bool apple)
{
    PlistDictionary job;
    job.insert(QStringLiteral("Label"), PlistValue(label));
    PlistArray arguments{PlistValue(QStringLiteral("/usr/libexec/helper%1").arg(index)), PlistValue(QStringLiteral("--serve"))};
    job.insert(QStringLiteral("ProgramArguments"), PlistValue(arguments));
    // The index alone picks the way of starting, so neighbouring jobs differ and the mix is the
    // same in every run. Index 352 gives 352 % 4 = 0, a calendar entry at hour 352 % 24 = 16 and
    // minute 352 % 60 = 52; the remainders keep both in range.
    switch (index % 4) {
    case 0: {
        PlistDictionary entry;
        entry.insert(QStringLiteral("Hour"), PlistValue::integer(index % 24));
        entry.insert(QStringLiteral("Minute"), PlistValue::integer(index % 60));
        job.insert(QStringLiteral("StartCalendarInterval"), PlistValue(entry));
        break;
    }
    case 1:
        job.insert(QStringLiteral("StartInterval"), PlistValue::integer(300 + index));
        break;
    case 2:
        job.insert(QStringLiteral("RunAtLoad"), PlistValue::boolean(true));
        break;
    default: {
        PlistDictionary keepAlive;
        keepAlive.insert(QStringLiteral("SuccessfulExit"), PlistValue::boolean(false));
        job.insert(QStringLiteral("KeepAlive"), PlistValue(keepAlive));
    }
    }
    PlistDictionary environment;
    environment.insert(QStringLiteral("PATH"), PlistValue(QStringLiteral("/usr/bin:/bin:/usr/sbin:/sbin")));
    job.insert(QStringLiteral("EnvironmentVariables"), PlistValue(environment));
    if (apple) {
        PlistDictionary services;
        // Between 1 and 12 services, varying with the index: 350 % 12 = 2 gives three, named
        // label.service0 to label.service2.
        for (int service = 0; service < 1 + index % 12; ++service)
            services.insert(label + QStringLiteral(".service%1").arg(service), PlistValue::boolean(true));
        job.insert(QStringLiteral("MachServices"), PlistValue(services));
        PlistDictionary notification;
        notification.insert(QStringLiteral("Notification"), PlistValue(label + QStringLiteral(".changed")));
        PlistDictionary matching;
        matching.insert(QStringLiteral("event"), PlistValue(notification));
        PlistDictionary events;
        events.insert(QStringLiteral("com.apple.notifyd.matching"), PlistValue(matching));
        job.insert(QStringLiteral("LaunchEvents"), PlistValue(events));
    }
    return Plist::toXml(PlistValue(job));
}

// Members are destroyed in reverse order, so the service, which is built on *launchctl, goes
// before this struct's share of launchctl, and the folder under root is removed last.
struct Home
{
    QTemporaryDir root;
    QList<JobSource> sources;
    std::shared_ptr<FakeLaunchctl> launchctl = std::make_shared<FakeLaunchctl>();
    std::shared_ptr<TaskService> service;
    QStringList files;  ///< every file a refresh reads
    QString home() const { return root.path(); }
};

// Google Benchmark may call a benchmark function several times while it settles on an iteration
// count. The static local builds the tree on the first call only, and callers fetch it before
// their timing loop, so generation is never timed.
const Home &home()
{
    // Destroyed at exit, which removes the folder.
    static const std::unique_ptr<Home> made = [] {
        auto made = std::make_unique<Home>();
        // Inside this lambda the name is the path string and hides the function home(), which must
        // not be called again while its static is still being made.
        const QString home = made->home();
        const QString system = home + QStringLiteral("/root");
        // The order matters below: position 0 receives the tasks and the local agents, 1 and 2 the
        // vendors' helpers, 3 and 4 Apple's jobs, and perFolder gives its counts by the same
        // positions.
        made->sources = {
            JobSource::standard(home).first(),
            {QUrl::fromLocalFile(system + QStringLiteral("/Library/LaunchAgents")), JobSource::Place::Shared, false},
            {QUrl::fromLocalFile(system + QStringLiteral("/Library/LaunchDaemons")), JobSource::Place::Shared, true},
            {QUrl::fromLocalFile(system + QStringLiteral("/System/Library/LaunchAgents")), JobSource::Place::Apple, false},
            {QUrl::fromLocalFile(system + QStringLiteral("/System/Library/LaunchDaemons")), JobSource::Place::Apple, true},
        };
        // Must exist before the plists are written, since each task's plist is built with this
        // service's wrapperPath(). The user id matches the one given to the model.
        made->service = std::make_shared<TaskService>(ZentrovaPaths(home), *made->launchctl, 501);
        const ZentrovaPaths paths(home);
        // Everything goes through this lambda so that the list of files stays complete. A file
        // written past it would be left out of the bare read, and the two timings would no longer
        // compare.
        const auto write = [&made](const QString &path, const QByteArray &bytes) {
            writeOrDie(path, bytes);
            made->files.append(path);
        };

        // How many plists each folder holds, in the order of the sources; 950 in all.
        const int perFolder[] = {100, 120, 130, 330, 270};
        QStringList agentLabels;
        QStringList daemonLabels;
        // Runs on across the folders and also counts the tasks, so every label that ends in it is
        // unique. The vendor number repeats after 40, yet n = 0 and n = 40 in the second folder
        // give com.vendor0.helper100 and com.vendor0.helper140.
        int index = 0;
        for (int folder = 0; folder < 5; ++folder) {
            const JobSource &source = made->sources[folder];
            for (int n = 0; n < perFolder[folder]; ++n, ++index) {
                QString label;
                QByteArray bytes;
                if (folder == 0 && n < taskCount) {
                    TaskDefinition task;
                    task.label = QStringLiteral("local.pellimore.task%1").arg(n);
                    task.name = QStringLiteral("Back up folder %1").arg(n);
                    // Spreads the start times over the day: task 30 runs at 30 % 24 = 6 hours and
                    // 30 minutes, so 06:30.
                    task.trigger = Trigger::daily(n % 24, n % 60);
                    task.action = TaskAction::command(QStringLiteral("rsync -a ~/Documents /Volumes/Backup%1").arg(n));
                    task.conditions.acPower = n % 2 == 0;
                    label = task.label;
                    bytes = PlistBuilder::data(task, made->service->wrapperPath());
                } else {
                    const QString prefix = folder == 0 ? QStringLiteral("local.agent")
                                           : folder < 3 ? QStringLiteral("com.vendor%1.helper").arg(n % 40)
                                                        : QStringLiteral("com.apple.system");
                    label = prefix + QString::number(index);
                    bytes = otherJob(label, index, folder >= 3);
                }
                (source.isDaemon ? daemonLabels : agentLabels).append(label);
                write(source.url.toLocalFile() + QLatin1Char('/') + label + QStringLiteral(".plist"), bytes);
            }
        }

        for (int task = 0; task < taskCount; ++task) {
            const QString label = QStringLiteral("local.pellimore.task%1").arg(task);
            for (int run = 0; run < runsPerTask; ++run) {
                // One run a day going back, shifted by the task number in seconds. Run 0 is the
                // newest: for task 3 it started on 2024-05-05 at 09:00:03 UTC, and run 49 lies 50
                // days back.
                const qint64 start = kNow.toSecsSinceEpoch() - 86400 * (run + 1) + task;
                // Exit status 1 falls on runs 0, 7, 14 and so on up to 49, eight of the 50. As run
                // 0 is the newest, the latest run of every task is a failed one.
                QByteArray record = "pellimore-run 2\nlabel=" + label.toUtf8() + "\nname=Back up\nstart="
                                    + QByteArray::number(start) + "\npid=4242\nend=" + QByteArray::number(start + 30)
                                    + "\nexit=" + QByteArray::number(run % 7 == 0 ? 1 : 0) + "\n--- output ---\n";
                for (int line = 0; line < 20; ++line)
                    record += "sent 12,345 bytes  received 678 bytes  1,234.00 bytes/sec\n";
                write(paths.historyFolder() + QLatin1Char('/') + label + QStringLiteral("/%1-%2.run").arg(start).arg(4242),
                      record);
            }
        }
        EventRules rules;
        for (int rule = 0; rule < 10; ++rule)
            rules.rules.append(EventRule{QStringLiteral("local.pellimore.task%1").arg(rule), AgentEvent::Wake, std::nullopt});
        write(paths.eventsFile(), rules.encode());
        for (int backup = 0; backup < 20; ++backup) {
            const QString label = QStringLiteral("local.old%1").arg(backup);
            // The day is padded to two digits, so the names run from "local.old0 2024-01-01
            // 150405.plist" to day 20. No plist in the five folders has one of these labels.
            write(paths.backupsFolder() + QLatin1Char('/') + label + QStringLiteral(" 2024-01-%1 150405.plist").arg(backup + 1, 2, 10, QLatin1Char('0')),
                  otherJob(label, backup, false));
        }

        // launchctl's outputs: most agents listed (some running, some failed), most daemons in
        // the system's services, a few overrides each.
        QString list = QStringLiteral("PID\tStatus\tLabel\n");
        for (int line = 0; line < listLines; ++line) {
            const QString label = line < agentLabels.size() ? agentLabels[line] : QStringLiteral("application.helper.%1").arg(line);
            list += (line % 5 == 0 ? QString::number(1000 + line) : QStringLiteral("-")) + QLatin1Char('\t')
                    + QString::number(line % 9 == 0 ? 1 : 0) + QLatin1Char('\t') + label + QLatin1Char('\n');
        }
        made->launchctl->answer(QStringLiteral("list"), {0, list});
        QString services = QStringLiteral("system = {\n\ttype = system\n\tservices = {\n");
        for (int line = 0; line < 250 && line < daemonLabels.size(); ++line)
            services += QStringLiteral("\t\t%1\t%2\t%3\n").arg(line % 4 == 0 ? 300 + line : 0).arg(line % 11 == 0 ? 1 : 0).arg(daemonLabels[line]);
        services += QStringLiteral("\t}\n}\n");
        made->launchctl->answer(QStringLiteral("print"), {0, services});
        QString disabled = QStringLiteral("disabled services = {\n");
        for (int line = 0; line < 100; ++line)
            disabled += QStringLiteral("\t\"%1\" => %2\n").arg(agentLabels[line * 7 % agentLabels.size()], line % 3 == 0 ? QStringLiteral("disabled") : QStringLiteral("enabled"));
        disabled += QStringLiteral("}\n");
        made->launchctl->answer(QStringLiteral("print-disabled"), {0, disabled});
        return made;
    }();
    return *made;
}

void BM_RefreshBareRead(benchmark::State &state)
{
    const Home &tree = home();
    qint64 total = 0;
    for (auto _ : state) {
        for (const QString &path : tree.files) {
            QFile file(path);
            // Unbuffered leaves QFile's own buffer out of the measurement, so this stays a floor
            // to hold the refresh against.
            if (file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
                const QByteArray bytes = file.readAll();
                total += bytes.size();
                benchmark::DoNotOptimize(bytes.constData());
            }
        }
    }
    state.counters["files"] = double(tree.files.size());
    // The total grows over all iterations, so it is divided by their number to give the bytes of a
    // single pass.
    state.counters["bytes per pass"] = double(total) / double(state.iterations());
}
BENCHMARK(BM_RefreshBareRead)->Unit(benchmark::kMillisecond);

void BM_RefreshBackgroundWork(benchmark::State &state)
{
    const Home &tree = home();
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QStringList prefixes{QStringLiteral("local.")};
    // Declared outside the loop so that the last result can be checked afterwards. Replacing the
    // previous snapshot therefore falls inside the timed part.
    Snapshot snapshot;
    for (auto _ : state) {
        snapshot = AppModel::loadSnapshot(*tree.service, *tree.launchctl, tree.sources, prefixes, english);
        benchmark::DoNotOptimize(snapshot.entries.constData());
    }
    // A refresh that silently missed files would look fast. Comparing each part with what home()
    // generated turns such a run into an error instead of a good figure.
    if (snapshot.entries.size() != refreshPlistCount || snapshot.latest.size() != taskCount
        || snapshot.state.user.size() != listLines || snapshot.backups.size() != 20 || snapshot.rules.rules.size() != 10)
        state.SkipWithError("the snapshot is not the whole tree");
    state.counters["entries"] = double(snapshot.entries.size());
}
BENCHMARK(BM_RefreshBackgroundWork)->Unit(benchmark::kMillisecond);

// A model holding the tree's snapshot, with the pinned clock of the tests.
AppModel &model()
{
    // Calling home() inside this initializer completes the tree's static first, so at exit the
    // model is destroyed before the folder it refers to.
    static const std::unique_ptr<AppModel> made = [] {
        const Home &tree = home();
        AppServices services;
        services.home = tree.home();
        services.uid = 501;
        services.launchctl = tree.launchctl;
        services.files = std::make_shared<SystemFileQueries>();
        services.aiAvailability = [] { return AIAvailability::available(); };
        services.now = [] { return kNow; };
        // Differs from the UTC of the pinned clock: 09:00 UTC on that May day is 05:00 in New
        // York.
        services.timeZone = QTimeZone("America/New_York");
        services.locale = QLocale(QLocale::English, QLocale::UnitedStates);
        // Kept inside the temporary home, so it disappears with the tree.
        services.settingsFile = tree.home() + QStringLiteral("/settings.conf");
        auto model = std::make_unique<AppModel>(services);
        // The model has to exist first, because its own prefix list goes into the load. Loading
        // happens here once, outside the row benchmarks' loops.
        model->setSnapshot(AppModel::loadSnapshot(*tree.service, *tree.launchctl, tree.sources, model->minePrefixList(),
                                                  services.locale));
        return model;
    }();
    return *made;
}

// Arguments: the pane (0 My Tasks, 2 All Jobs, 4 Apple), and 0 without a search text, 1 with one.
void BM_VisibleRows(benchmark::State &state)
{
    AppModel &jobs = model();
    // The argument is a position in allCases(), so reordering the panes changes what the
    // registered numbers 0, 2 and 4 measure.
    const Pane pane = Panes::allCases().at(int(state.range(0)));
    // The model is shared, so the text must be set in both cases; the empty string clears what an
    // earlier benchmark left behind.
    jobs.setSearch(state.range(1) == 1 ? QStringLiteral(" back up ") : QString());
    qsizetype shown = 0;
    for (auto _ : state) {
        const QList<JobRow> rows = jobs.visibleRows(pane);
        shown = rows.size();
        benchmark::DoNotOptimize(rows.constData());
    }
    state.counters["rows shown"] = double(shown);
}
// The product of three panes and two search settings registers six runs.
BENCHMARK(BM_VisibleRows)->ArgsProduct({{0, 2, 4}, {0, 1}})->Unit(benchmark::kMillisecond);

// The sidebar's badges read the rows of all five job panes, so every job is made into a row at
// least once: the whole list searched.
void BM_VisibleRowsOfEveryJobPane(benchmark::State &state)
{
    AppModel &jobs = model();
    jobs.setSearch(QStringLiteral(" back up "));
    qsizetype shown = 0;
    for (auto _ : state) {
        // Reset in each pass so the counter reports one pass. It adds up the panes' sizes, so a
        // job shown in two panes counts twice.
        shown = 0;
        for (const Pane pane : {Pane::Mine, Pane::Failing, Pane::All, Pane::OtherApps, Pane::Apple})
            shown += jobs.visibleRows(pane).size();
    }
    state.counters["rows shown"] = double(shown);
}
BENCHMARK(BM_VisibleRowsOfEveryJobPane)->Unit(benchmark::kMillisecond);

void BM_Rows(benchmark::State &state)
{
    // Sets no search text itself, so the shared model keeps the one from whichever benchmark ran
    // before.
    AppModel &jobs = model();
    for (auto _ : state)
        benchmark::DoNotOptimize(jobs.rows().constData());
    state.counters["rows"] = double(jobs.rows().size());
}
BENCHMARK(BM_Rows)->Unit(benchmark::kMillisecond);

} // namespace
