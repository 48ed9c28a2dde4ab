/*
 * Turns jobs, runs, findings and dates into the English labels and sentences of the job detail.
 * The functions keep no state and build on each other in two places: checksTitle starts from
 * tabTitle, and findingAccessibleText from severityWord. Run lists are read in the order given, so
 * skippedLine depends on the newest run coming first. Dates and times follow the caller's locale
 * and time zone, while the words around them stay English.
 */
#include "Zentrova/detail/DetailTexts.h"

#include "Zentrova/browser/DateTexts.h"

#include "launchd/Brand.h"

using namespace Qt::StringLiterals;

QString DetailTexts::tabTitle(AppModel::DetailTab tab)
{
    switch (tab) {
    case AppModel::DetailTab::Overview: return u"General"_s;
    case AppModel::DetailTab::History: return u"History"_s;
    case AppModel::DetailTab::Checks: return u"Why Didn't It Run?"_s;
    case AppModel::DetailTab::Plist: return u"Plist"_s;
    }
    // Reached only by a value that is none of the named tabs, since each case returns.
    return {};
}

QString DetailTexts::checksTitle(const std::optional<Detail> &detail, const std::optional<QString> &selection)
{
    const QString title = tabTitle(AppModel::DetailTab::Checks);
    // The previous job's detail may still be loaded while the new one loads: it gives no count.
    if (!detail || !selection || *selection != detail->id)
        return title;
    qsizetype count = 0;
    // Notes and Ok findings are passed over: one problem, one warning and three notes give a count
    // of 2.
    for (const Finding &finding : detail->findings) {
        if (finding.severity == Finding::Severity::Problem || finding.severity == Finding::Severity::Warning)
            ++count;
    }
    return count > 0 ? title + u" ("_s + QString::number(count) + u")"_s : title;
}

QString DetailTexts::commandLine(const LaunchJob &job)
{
    // A set program wins even when there are arguments too, which are then left out.
    if (job.program)
        return *job.program;
    // No quotes are added, so the single argument "/src dir" looks like two words: the result is
    // text to read, not a command line to split again.
    return job.arguments.join(u' ');
}

QString DetailTexts::ownershipNote(Ownership ownership)
{
    const QString name = Brand::name();
    switch (ownership.value) {
    case Ownership::Zentrova:
        return u"Made in "_s + name + u". It runs through "_s + name
               + u"'s small run wrapper, which records each run; it keeps working if you delete "_s + name + u"."_s;
    case Ownership::Mine:
        return u"One of your own jobs (its label starts with one of your prefixes in Agent & Settings). "_s + name
               + u" can run it, turn it off and on, and delete it with a backup, but never rewrites its plist."_s;
    case Ownership::OtherApp:
        return u"Another app's job. "_s + name
               + u" shows it and checks it, but doesn't change it; turn it off in that app or in System Settings › "
                 u"General › Login Items."_s;
    case Ownership::Apple:
        return u"Part of macOS. Read-only."_s;
    }
    return {};
}

QString DetailTexts::lookOnlyHelp()
{
    return Brand::name() + u" never changes another app's or Apple's job."_s;
}

QString DetailTexts::readOnlyNote()
{
    return Brand::name() + u" shows this plist but doesn't edit it."_s;
}

QString DetailTexts::historySummary(const QList<RunRecord> &runs)
{
    // A run that neither failed nor was skipped adds to the total alone. Seven good runs, two
    // failed and three skipped give 12, 2 and 3.
    qsizetype failed = 0;
    qsizetype skipped = 0;
    for (const RunRecord &run : runs) {
        failed += run.failed() ? 1 : 0;
        skipped += run.wasSkipped() ? 1 : 0;
    }
    QString text = QString::number(runs.size()) + (runs.size() == 1 ? u" run"_s : u" runs"_s) + u", newest first; "_s
                   + QString::number(failed) + u" failed"_s;
    // Failures are named even at 0, skips only when there are some.
    if (skipped > 0)
        text += u", "_s + QString::number(skipped) + u" skipped by conditions"_s;
    return text;
}

QStringList DetailTexts::logPaths(const JobEntry &entry)
{
    QStringList paths;
    if (!entry.job)
        return paths;
    // The order comes from this pair, not from the order of the keys in the plist.
    for (const std::optional<QString> &path : {entry.job->standardOutPath, entry.job->standardErrorPath}) {
        if (path && !paths.contains(*path))
            paths.append(*path);
    }
    return paths;
}

std::optional<QString> DetailTexts::skippedLine(const QList<RunRecord> &runs)
{
    // Nothing here sorts the list, so it must arrive newest first. Of 25 runs only indexes 0 to 19
    // are looked at; with fewer than 20, the list's own size becomes the number in the sentence.
    const qsizetype considered = qMin<qsizetype>(runs.size(), 20);
    qsizetype skipped = 0;
    for (qsizetype i = 0; i < considered; ++i)
        skipped += runs[i].wasSkipped() ? 1 : 0;
    if (skipped == 0)
        return std::nullopt;
    return QString::number(skipped) + u" of the last "_s + QString::number(considered) + u" runs were skipped."_s;
}

QString DetailTexts::startedLine(qint64 runs)
{
    return u"Started "_s + QString::number(runs) + (runs == 1 ? u" time"_s : u" times"_s) + u" since it was loaded"_s;
}

QString DetailTexts::loadedLine(const std::optional<LoadedJob> &loaded)
{
    if (!loaded)
        return u"Not loaded"_s;
    // The process id alone decides; the last exit status plays no part.
    return loaded->pid ? u"Loaded and running"_s : u"Loaded, waiting"_s;
}

QString DetailTexts::lastRunOutcome(const RunRecord &run, bool running)
{
    if (run.isUnfinished())
        return RunRecord::unfinishedOutcome(running);
    return run.summary();
}

QString DetailTexts::runChipText(const RunRecord &run, bool running)
{
    // The skip is tested as well, so a skipped run without an end still shows its summary.
    // lastRunOutcome makes no such exception.
    if (run.isUnfinished() && !run.wasSkipped())
        return running ? u"Running"_s : u"Didn't finish"_s;
    return run.summary();
}

QString DetailTexts::completeDateTime(const QDateTime &date, const QLocale &locale, const QTimeZone &zone)
{
    // The moment is moved into the zone before it is split into date and time, because the shift
    // can change the day: 1:00 on May 7 in UTC is 9:00 PM on May 6 in New York.
    const QDateTime when = date.toTimeZone(zone);
    return locale.toString(when.date(), QLocale::LongFormat) + u" at "_s
        + locale.toString(when.time(), DateTexts::shortTimeFormat(locale));
}

QString DetailTexts::abbreviatedDateTime(const QDateTime &date, const QLocale &locale, const QTimeZone &zone, bool seconds)
{
    const QDateTime when = date.toTimeZone(zone);
    // Qt has no abbreviated date style: the locale's long date without its weekday, month shortened.
    QString dateFormat = locale.dateFormat(QLocale::LongFormat);
    // In US English "dddd, MMMM d, yyyy" loses its weekday here and ends as "MMM d, yyyy".
    const qsizetype weekday = dateFormat.indexOf(u"dddd"_s);
    if (weekday >= 0) {
        qsizetype end = weekday + 4;
        // The punctuation and blanks after the weekday go with it. An apostrophe stops the scan
        // because it opens literal text in the pattern, and removing it would leave that text
        // unquoted.
        while (end < dateFormat.size() && !dateFormat[end].isLetter() && dateFormat[end] != u'\'')
            ++end;
        dateFormat.remove(weekday, end - weekday);
    }
    dateFormat.replace(u"MMMM"_s, u"MMM"_s);
    QString timeFormat = DateTexts::shortTimeFormat(locale);
    // The seconds follow the minutes, so "h:mm AP" becomes "h:mm:ss AP". The short format must
    // carry none of its own, or they would show twice.
    if (seconds)
        timeFormat.replace(u"mm"_s, u"mm:ss"_s);
    // Trimming removes a blank left over when the weekday stood at the end of the pattern.
    return locale.toString(when.date(), dateFormat.trimmed()) + u" at "_s + locale.toString(when.time(), timeFormat);
}

QString DetailTexts::fixLabel(const Finding::Fix &fix)
{
    switch (fix.kind) {
    case Finding::Fix::Kind::Load: return u"Load It"_s;
    case Finding::Fix::Kind::TurnOn: return u"Turn On"_s;
    case Finding::Fix::Kind::StartAgent: return u"Agent Settings…"_s;
    case Finding::Fix::Kind::MakeExecutable: return u"Make Executable"_s;
    }
    return {};
}

QString DetailTexts::severityWord(Finding::Severity severity)
{
    switch (severity) {
    case Finding::Severity::Problem: return u"Problem"_s;
    case Finding::Severity::Warning: return u"Warning"_s;
    case Finding::Severity::Note: return u"Note"_s;
    case Finding::Severity::Ok: return u"OK"_s;
    }
    return {};
}

QString DetailTexts::findingAccessibleText(const Finding &finding)
{
    // The full stop after the title is added here, so the title should come without one.
    return severityWord(finding.severity) + u": "_s + finding.title + u". "_s + finding.detail;
}
