/*
 * Turns what is known about one job into a list of findings. run() goes from the plist to the last
 * run and appends what each step finds; the path helpers hand it lists holding one finding or
 * none. The steps are not independent: the notes on sleep and on a job without faults look at the
 * list built so far, so they follow the others, and the sort comes last. Questions about the disk
 * go through FileQueries, and nothing is kept between calls except two constant tables.
 */
#include "checks/Checks.h"

#include "launchd/DateText.h"
#include "launchd/LaunchJob.h"
#include "launchd/Ownership.h"
#include "launchd/PlistBuilder.h"
#include "launchd/Words.h"
#include "tasks/TaskDefinition.h"
#include "text/Text.h"

#include <algorithm>

using Severity = Finding::Severity;

// The length test keeps the root: "///" shrinks to "/" and stops there, while "/a/b//" gives
// "/a/b". An empty text comes back empty.
static QString stripTrailingSlashes(const QString &path)
{
    QString result = path;
    while (result.size() > 1 && result.endsWith(QLatin1Char('/')))
        result.chop(1);
    return result;
}

// Takes the text after the last slash, so "/a/b.plist/" gives "b.plist". Without a slash
// lastIndexOf returns -1, the cut starts at 0 and the whole text comes back. The root returns
// early because nothing follows its slash.
static QString lastPathComponent(const QString &path)
{
    const QString stripped = stripTrailingSlashes(path);
    if (stripped == QLatin1String("/"))
        return stripped;
    return stripped.mid(stripped.lastIndexOf(QLatin1Char('/')) + 1);
}

// A bare name has no folder part (the empty text); "/x" lies in "/".
static QString parentPath(const QString &path)
{
    const QString stripped = stripTrailingSlashes(path);
    const qsizetype slash = stripped.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return {};
    // A cut at index 0 would give the empty text, which stands for "no folder part", so the root
    // has to be named outright.
    if (slash == 0)
        return QStringLiteral("/");
    return stripped.left(slash);
}

// Looks at the first character alone: "~", "~/x" and "~name/x" all count, a ~ further in does not.
static bool startsWithTilde(const QString &path)
{
    return path.startsWith(QLatin1Char('~'));
}

static Finding finding(const QString &id, Severity severity, const QString &title, const QString &detail,
                       std::optional<Finding::Fix> fix = std::nullopt)
{
    return Finding{id, severity, title, detail, std::move(fix)};
}

static QString runStart(const QDateTime &start, const QLocale &locale, const QTimeZone &zone)
{
    return DateText::abbreviatedWithShortTime(start, locale, zone);
}

// Notes don't count. run() asks this twice, and the answer covers just what was appended before
// the call, so a check that can add a problem or warning must stay above both calls.
static bool hasProblemOrWarning(const QList<Finding> &findings)
{
    return std::any_of(findings.cbegin(), findings.cend(), [](const Finding &f) {
        return f.severity == Severity::Problem || f.severity == Severity::Warning;
    });
}

// Built on the first call and shared afterwards. Whole paths are compared, so a bare "zsh" isn't
// treated as an interpreter and the script behind it isn't looked at.
const QSet<QString> &Checks::interpreters()
{
    static const QSet<QString> paths{
        QStringLiteral("/bin/sh"),           QStringLiteral("/bin/zsh"),
        QStringLiteral("/bin/bash"),         QStringLiteral("/usr/bin/python3"),
        QStringLiteral("/usr/bin/perl"),     QStringLiteral("/usr/bin/ruby"),
        QStringLiteral("/usr/bin/osascript"), QStringLiteral("/opt/homebrew/bin/node"),
        QStringLiteral("/usr/local/bin/node"), QStringLiteral("/opt/homebrew/bin/python3"),
    };
    return paths;
}

// pathFindings() tries these in turn, and its message spells out the same four folders as fixed
// text, so a change here has to be made there too.
const QStringList &Checks::searchFolders()
{
    static const QStringList folders{QStringLiteral("/usr/bin"), QStringLiteral("/bin"), QStringLiteral("/usr/sbin"),
                                     QStringLiteral("/sbin")};
    return folders;
}

Finding Checks::tildeFinding(const QString &path)
{
    return finding(QStringLiteral("tilde:") + path, Severity::Problem, QStringLiteral("It uses ~ in a path"),
                   QStringLiteral("launchd doesn't expand ~ (") + path
                       + QStringLiteral("); write the full path, starting with /Users/."));
}

// Returns one finding or none, because each test that hits ends the method. The order gives the
// most exact reason: a path that doesn't exist isn't executable either, and asked in another order
// it would get the advice to run chmod.
QList<Finding> Checks::pathFindings(const QString &path, bool ours, const FileQueries &files, const QString &kind)
{
    if (startsWithTilde(path))
        return {tildeFinding(path)};
    if (path.startsWith(QLatin1Char('/'))) {
        if (!files.exists(path))
            return {finding(QStringLiteral("missing:") + path, Severity::Problem,
                            QStringLiteral("Its ") + kind + QStringLiteral(" doesn't exist"),
                            path + QStringLiteral(" isn't there (moved, renamed or on a drive that isn't plugged in)."))};
        if (files.isFolder(path))
            return {finding(QStringLiteral("dir:") + path, Severity::Problem,
                            QStringLiteral("Its ") + kind + QStringLiteral(" is a folder"),
                            path + QStringLiteral(" is a folder, not something launchd can run."))};
        if (!files.isExecutableFile(path))
            return {finding(QStringLiteral("exec:") + path, Severity::Problem,
                            QStringLiteral("Its ") + kind + QStringLiteral(" isn't marked executable"),
                            path
                                + QStringLiteral(" exists but lacks the execute permission, so it fails with exit 126 "
                                                 "(or 78). Make it executable (chmod +x)."),
                            ours ? std::optional(Finding::Fix::makeExecutable(path)) : std::nullopt)};
        return {};
    }
    // A name with a slash inside comes here too: "bin/nothing" is tried as "/usr/bin/bin/nothing"
    // and so on. The first executable hit ends the search without a finding.
    for (const QString &folder : searchFolders()) {
        if (files.isExecutableFile(folder + QLatin1Char('/') + path))
            return {};
    }
    return {finding(QStringLiteral("relative"), Severity::Warning,
                    QStringLiteral("Its ") + kind + QStringLiteral(" isn't a full path"),
                    QStringLiteral("launchd looks for “") + path
                        + QStringLiteral("” only in /usr/bin, /bin, /usr/sbin and /sbin; it isn't there. Use the full "
                                         "path."))};
}

// For paths that must be there but aren't judged as programs, so the execute permission isn't
// asked for. With wantFolder false a folder passes as well, which app bundles need because on
// macOS they are folders.
QList<Finding> Checks::existenceFindings(const QString &path, const QString &kind, const FileQueries &files,
                                         bool wantFolder)
{
    if (startsWithTilde(path))
        return {tildeFinding(path)};
    if (!files.exists(path))
        return {finding(QStringLiteral("missing:") + path, Severity::Problem,
                        QStringLiteral("Its ") + kind + QStringLiteral(" is missing"),
                        path + QStringLiteral(" doesn't exist (moved, renamed or on a drive that isn't plugged in)."))};
    if (wantFolder && !files.isFolder(path))
        return {finding(QStringLiteral("notfolder:") + path, Severity::Problem,
                        QStringLiteral("Its ") + kind + QStringLiteral(" isn't a folder"),
                        path + QStringLiteral(" is a file."))};
    return {};
}

QList<Finding> Checks::run(const CheckInput &input, const FileQueries &files, const QLocale &locale,
                           const QTimeZone &zone)
{
    const JobEntry &entry = input.entry;
    // The linter's message wins over the parser's, and a fixed sentence stands in when neither is
    // there. Returning here lets the later steps dereference the job, and it keeps load state and
    // last run out of the answer.
    if (!entry.job) {
        const QString why = input.lintError ? *input.lintError
                          : entry.parseError ? *entry.parseError
                                             : QStringLiteral("It can't be read.");
        return {finding(QStringLiteral("plist"), Severity::Problem, QStringLiteral("The plist has an error"),
                        why + QStringLiteral(" launchd skips a plist it can't read."))};
    }
    const LaunchJob &job = *entry.job;
    const bool own = entry.ownership.isOwn();
    // Turning on and loading need both ownership and a plist in the user's own folder; the
    // make-executable fix further down asks for ownership alone.
    const bool fixable = own && entry.source.place == JobSource::Place::User;
    QList<Finding> findings;

    // The plist linter's message, shown as received even when empty.
    if (input.lintError)
        findings.append(finding(QStringLiteral("plist"), Severity::Problem, QStringLiteral("plutil reports an error"),
                                *input.lintError));

    // Turned off, else not loaded. An enabling override wins over the plist's Disabled key.
    const bool offByPlist = !input.disabledOverride && job.disabled;
    // At most one of the two flags is true, since the first needs the override to be absent and
    // the second needs it present. Disabled = true with an override of false makes both false, and
    // the job moves on to the loaded test.
    const bool offByOverride = input.disabledOverride.value_or(false);
    if (offByPlist || offByOverride) {
        findings.append(finding(QStringLiteral("disabled"), Severity::Problem, QStringLiteral("It's turned off"),
                                offByPlist ? QStringLiteral("Its plist says Disabled = true, so launchd won't load it.")
                                           : QStringLiteral("launchd has it marked disabled (launchctl disable), so it "
                                                            "isn't loaded at login."),
                                fixable ? std::optional(Finding::Fix::turnOn()) : std::nullopt));
    } else if (!input.loaded) {
        findings.append(finding(QStringLiteral("loaded"), Severity::Problem, QStringLiteral("It isn't loaded"),
                                QStringLiteral("launchd doesn't know about it right now, so nothing will start it. A "
                                               "plist added or edited by hand is loaded at the next login, or now with "
                                               "Load."),
                                fixable ? std::optional(Finding::Fix::load()) : std::nullopt));
    }

    // The program, and the script an interpreter runs.
    std::optional<QString> program = job.program;
    if (!program && !job.arguments.isEmpty())
        program = job.arguments.first();
    // A job with just BundleProgram passes without a look at the disk, because launchd resolves
    // that path inside the app bundle.
    if (!program && !job.bundleProgram) {
        findings.append(finding(QStringLiteral("program"), Severity::Problem, QStringLiteral("It has no program"),
                                QStringLiteral("Neither Program nor ProgramArguments is set, so launchd has nothing "
                                               "to run.")));
    } else if (program) {
        findings.append(pathFindings(*program, own, files, QStringLiteral("program")));
        // The script is the second argument whether the interpreter came from Program or from the
        // first argument, hence the size test before the index. Jobs with the run wrapper are left
        // out: their second argument is the wrapper, which has its own finding below.
        if (interpreters().contains(*program) && job.arguments.size() >= 2 && !PlistBuilder::isWrapped(job)) {
            const QString &script = job.arguments[1];
            // Options such as "-c" and relative names go unjudged, as neither begins with "/" or
            // "~"; what a relative name means depends on the folder the job runs in.
            if (script.startsWith(QLatin1Char('/')) || startsWithTilde(script))
                findings.append(existenceFindings(script, QStringLiteral("script"), files, false));
        }
    }

    // One of the program's own tasks: its wrapper, its action and the agent it may need.
    const std::optional<TaskDefinition> task = PlistBuilder::task(job, input.rule);
    if (task) {
        if (job.arguments.size() >= 2 && !files.exists(job.arguments[1]))
            findings.append(finding(QStringLiteral("wrapper"), Severity::Problem,
                                    QStringLiteral("Pellimore's run wrapper is missing"),
                                    Words::tildePath(job.arguments[1], files.homePath())
                                        + QStringLiteral(" isn't there. Edit the task in Pellimore and click Save to "
                                                         "put it back.")));
        // get_if yields null for another kind, so at most one branch runs. A script gets the
        // stricter program test, while an app or a document just has to exist. The pointers look
        // into task, which lives to the end of run().
        const TaskAction::Value &action = task->action.value;
        if (const auto *app = std::get_if<TaskAction::OpenApp>(&action))
            findings.append(existenceFindings(app->path, QStringLiteral("app"), files, false));
        else if (const auto *file = std::get_if<TaskAction::OpenFile>(&action))
            findings.append(existenceFindings(file->path, QStringLiteral("file"), files, false));
        else if (const auto *script = std::get_if<TaskAction::Script>(&action))
            findings.append(pathFindings(script->path, own, files, QStringLiteral("script")));
        if (Trigger::needsAgent(task->trigger.kind()) && !input.agentRunning)
            findings.append(finding(QStringLiteral("agent"), Severity::Problem,
                                    QStringLiteral("Pellimore Agent isn't running"),
                                    QStringLiteral("“") + task->trigger.summary(files.homePath())
                                        + QStringLiteral("” needs Pellimore Agent, which watches for that and starts "
                                                         "the task. Turn it on in Pellimore › Agent & Settings (it "
                                                         "shows in System Settings › Login Items)."),
                                    Finding::Fix::startAgent()));
    }

    // The working folder.
    if (job.workingDirectory)
        findings.append(existenceFindings(*job.workingDirectory, QStringLiteral("working folder"), files, true));

    // Watched paths and queue folders.
    for (const QStringList *paths : {&job.watchPaths, &job.queueDirectories}) {
        // A missing path is a warning, a ~ is a problem. Queue folders share the id and title of
        // watched paths, so a missing path named under both keys appears twice under one id.
        for (const QString &path : *paths) {
            if (startsWithTilde(path))
                findings.append(tildeFinding(path));
            else if (!files.exists(path))
                findings.append(finding(QStringLiteral("watch:") + path, Severity::Warning,
                                        QStringLiteral("The watched path doesn't exist"),
                                        path + QStringLiteral(" is missing, so changes there can't start it.")));
        }
    }

    // Log folders: launchd can't create them, and then the job fails to start.
    for (const std::optional<QString> *log : {&job.standardOutPath, &job.standardErrorPath}) {
        if (!*log)
            continue;
        const QString &path = **log;
        if (startsWithTilde(path)) {
            findings.append(tildeFinding(path));
            continue;
        }
        // For "/Users/me/nolog/out.log" this is "/Users/me/nolog". A bare "out.log" has no folder
        // part and is passed over; "/out.log" is checked against "/".
        const QString folder = parentPath(path);
        if (folder.isEmpty() || files.exists(folder))
            continue;
        // The id holds the log path, not the folder, so output and error logs in one missing
        // folder get a finding each, with equal ids when both keys name the same file.
        findings.append(finding(QStringLiteral("log:") + path, Severity::Problem,
                                QStringLiteral("Its log folder doesn't exist"),
                                QStringLiteral("launchd can't open ") + path + QStringLiteral(" because ") + folder
                                    + QStringLiteral(" is missing, and then the job fails to start (exit 78).")));
    }

    // A file on an external drive: only the first such path is reported.
    QStringList candidates;
    // The order of the candidates decides which path gets named: program, working folder, then
    // arguments.
    if (program)
        candidates.append(*program);
    if (job.workingDirectory)
        candidates.append(*job.workingDirectory);
    // The first argument is left out because it is either the program itself or the name given to
    // the process. For an empty list mid(1) is empty too.
    candidates.append(job.arguments.mid(1));
    for (const QString &candidate : std::as_const(candidates)) {
        // The closing slash keeps "/Volumes" itself from matching.
        if (candidate.startsWith(QLatin1String("/Volumes/"))) {
            findings.append(finding(
                QStringLiteral("volume"), Severity::Warning, QStringLiteral("It uses a file on an external drive"),
                candidate
                    + QStringLiteral(" is on an external drive. macOS can block launchd jobs from it until you allow "
                                     "the program in System Settings › Privacy & Security › Files and Folders "
                                     "(Removable Volumes); a blocked job hangs or fails without a message. It also "
                                     "can't run while the drive is unplugged.")));
            break;
        }
    }

    // File name and label out of step, in the user's own folder.
    if (entry.source.place == JobSource::Place::User) {
        // Compared as Unicode text: a file system may hand back the name decomposed while the
        // plist writes the label precomposed, and those are one name.
        const QString fileName = lastPathComponent(entry.path);
        if (!Text::canonicallyEqual(fileName, job.label + QStringLiteral(".plist")))
            findings.append(finding(QStringLiteral("name"), Severity::Note,
                                    QStringLiteral("The file name doesn't match the label"),
                                    QStringLiteral("The file is ") + fileName + QStringLiteral(" but the label is ")
                                        + job.label
                                        + QStringLiteral(". launchd uses the label; matching names avoid two jobs with "
                                                         "one label.")));
    }

    // Nothing starts it, neither launchd nor the agent.
    if (!job.startsByItself() && !input.rule)
        findings.append(finding(QStringLiteral("trigger"), Severity::Note, QStringLiteral("Nothing starts it on its own"),
                                QStringLiteral("It has no schedule, path, login or keep-alive key, so it runs only when "
                                               "started by hand (Run Now) or by its app.")));

    // The last run: skipped, failed or interrupted, at most one of them.
    std::optional<qint64> exitCode;
    // An exit code in the run record wins, 0 included: record 0 with launchd's 9 gives no failure.
    // launchd's status steps in when there is no record or the record has no code.
    if (input.lastRun && input.lastRun->exitCode)
        exitCode = input.lastRun->exitCode;
    else if (input.loaded && input.loaded->lastExit)
        exitCode = input.loaded->lastExit;
    // Tested before the exit code, so a skipped run stays a note whatever status launchd holds.
    if (input.lastRun && input.lastRun->skipped) {
        QString detail = QStringLiteral("On ") + runStart(input.lastRun->start, locale, zone)
                       + QStringLiteral(" its conditions weren't met (") + *input.lastRun->skipped
                       + QStringLiteral("), so the run wrapper skipped it.");
        if (task) {
            const QStringList conditions = task->conditions.summary();
            if (!conditions.isEmpty())
                detail += QStringLiteral(" Its conditions: ") + conditions.join(QStringLiteral("; "))
                        + QStringLiteral(". Edit the task to change them.");
        }
        findings.append(finding(QStringLiteral("skipped"), Severity::Note, QStringLiteral("Its last run was skipped"),
                                detail));
    } else if (exitCode && *exitCode != 0) {
        QString detail = Words::exitStatus(exitCode) + QLatin1Char('.');
        // A code taken from launchd can come without a record, so the output needs its own test.
        if (input.lastRun) {
            const QString tail = input.lastRun->outputTail(3);
            if (!tail.isEmpty())
                detail += QStringLiteral(" Last output: ") + tail;
        }
        findings.append(finding(QStringLiteral("exit"), Severity::Warning,
                                QStringLiteral("It failed the last time it ran"), detail));
    } else if (input.lastRun && input.lastRun->isUnfinished() && !(input.loaded && input.loaded->pid)) {
        // A missing end is normal while launchd still lists a process id, so that case is passed
        // over.
        findings.append(finding(QStringLiteral("interrupted"), Severity::Warning,
                                QStringLiteral("Its last run never finished"),
                                QStringLiteral("The run that started ") + runStart(input.lastRun->start, locale, zone)
                                    + QStringLiteral(" has no end: it was stopped (logout, shutdown or a turn-off) "
                                                     "before it could finish.")));
    }

    // Missed calendar times while asleep, unless something worse is already said.
    if (!job.calendar.isEmpty() && !hasProblemOrWarning(findings))
        findings.append(finding(QStringLiteral("sleep"), Severity::Note, QStringLiteral("Missed times run at wake"),
                                QStringLiteral("If the Mac is asleep at a scheduled time, launchd runs it once when the "
                                               "Mac wakes (missed runs are combined). If the Mac is off, the run is "
                                               "skipped.")));

    // All well: the "ok" finding goes first, and the sort below moves it after the notes.
    if (!hasProblemOrWarning(findings))
        findings.prepend(finding(QStringLiteral("ok"), Severity::Ok, QStringLiteral("No problems found"),
                                 input.loaded && input.loaded->pid
                                     ? QStringLiteral("It's running now.")
                                     : QStringLiteral("It's loaded and its files are in place.")));

    // Problems first; within one severity, the order in which the findings were made.
    std::stable_sort(findings.begin(), findings.end(),
                     [](const Finding &a, const Finding &b) { return a.severity < b.severity; });
    // The list is never empty: without a problem or warning the "ok" finding was added, otherwise
    // at least one of those is in it. The sort relies on Severity being declared in the order
    // problem, warning, note, ok.
    return findings;
}
