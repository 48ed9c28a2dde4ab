/*
 * Reads the text of one run back into a record and words its outcome. parse() checks the first
 * line, gathers key=value lines up to the output marker and keeps what follows as output; without
 * a readable start time it gives no record. The other methods work from those parsed fields, where
 * an absent optional means "not recorded" and is kept apart from zero.
 */
#include "tasks/RunRecord.h"

#include "launchd/Words.h"
#include "tasks/WrapperScript.h"
#include "text/Text.h"

#include <QRegularExpression>
#include <QStringList>
#include <QTimeZone>

#include <cmath>

namespace {

const QString outputMarker = QStringLiteral("--- output ---");

// Seconds since 1970 as the wrapper writes them; a fraction and an exponent are accepted, blanks
// and locale forms are not. Values no date can hold count as not a number.
std::optional<QDateTime> readTime(const QString &text)
{
    static const QRegularExpression number(
        QStringLiteral("\\A[+-]?(?:[0-9]+(?:\\.[0-9]*)?|\\.[0-9]+)(?:[eE][+-]?[0-9]+)?\\z"));
    if (!number.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double seconds = text.toDouble(&ok);
    // Milliseconds since 1970 must fit a qint64.
    if (!ok || !std::isfinite(seconds) || std::fabs(seconds) > 9.0e15)
        return std::nullopt;
    // Rounded to the nearest millisecond: "12.3456" gives 12346. At the limit, 9.0e15 seconds make
    // 9.0e18 ms, still below the qint64 maximum of about 9.22e18.
    return QDateTime::fromMSecsSinceEpoch(std::llround(seconds * 1000.0), QTimeZone::utc());
}

} // namespace

std::optional<RunRecord> RunRecord::parse(const QString &text, const QString &id)
{
    // Splitting gives at least one element even for empty text, so first() below is valid.
    const QStringList lines = text.split(QLatin1Char('\n'));
    bool known = false;
    for (const QString &name : WrapperScript::knownNames())
        known = known || lines.first().startsWith(name + QLatin1Char(' '));
    if (!known)
        return std::nullopt;

    QHash<QString, QString> header;
    RunRecord record;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QString &line = lines[i];
        // The first marker ends the header, so later marker lines and any "key=value" text a task
        // prints stay in the output.
        if (line == outputMarker) {
            record.output = lines.mid(i + 1).join(QLatin1Char('\n'));
            if (record.output.endsWith(QLatin1Char('\n')))
                record.output.chop(1);
            break;
        }
        // Split at the first '=' only: "name=a=b" gives "a=b". A repeated key keeps its last
        // value, and lines without '=' are ignored.
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals >= 0)
            header.insert(line.left(equals), line.mid(equals + 1));
    }

    const auto start = readTime(header.value(QStringLiteral("start")));
    if (!start)
        return std::nullopt;
    record.id = id;
    record.label = header.value(QStringLiteral("label"));
    record.name = header.value(QStringLiteral("name"));
    record.start = *start;
    // An unreadable end time leaves the field empty, so the run counts as unfinished.
    if (const auto end = header.find(QStringLiteral("end")); end != header.end())
        record.end = readTime(*end);
    const auto integer = [&header](const QString &key) -> std::optional<qint64> {
        const auto found = header.find(key);
        return found == header.end() ? std::nullopt : Text::parseInteger(*found);
    };
    record.exitCode = integer(QStringLiteral("exit"));
    record.pid = integer(QStringLiteral("pid"));
    record.attempt = integer(QStringLiteral("attempt"));
    record.attempts = integer(QStringLiteral("attempts"));
    if (const QString skipped = header.value(QStringLiteral("skipped")); !skipped.isEmpty())
        record.skipped = skipped;
    return record;
}

QString RunRecord::summary() const
{
    // Tested before the end time, so a skipped run without one isn't reported as unfinished.
    if (skipped)
        return QStringLiteral("Skipped: ") + *skipped;
    if (!end)
        return unfinishedOutcome(false);
    return Words::exitStatus(exitCode);
}

QString RunRecord::unfinishedOutcome(bool running)
{
    return running ? QStringLiteral("Running now") : QStringLiteral("Didn't finish");
}

std::optional<QString> RunRecord::tryText() const
{
    if (!attempt || !attempts || *attempts <= 1)
        return std::nullopt;
    return QStringLiteral("Try %1 of %2").arg(QString::number(*attempt), QString::number(*attempts));
}

std::optional<double> RunRecord::duration() const
{
    if (!end)
        return std::nullopt;
    // In doubles: two far-apart dates would overflow a difference of qint64 milliseconds.
    return (double(end->toMSecsSinceEpoch()) - double(start.toMSecsSinceEpoch())) / 1000.0;
}

bool RunRecord::failed() const
{
    // A missing exit code is not a failure.
    return exitCode && *exitCode != 0;
}

bool RunRecord::wasSkipped() const
{
    return skipped.has_value();
}

bool RunRecord::isUnfinished() const
{
    return !end.has_value();
}

QString RunRecord::outputTail(qsizetype lines) const
{
    if (lines <= 0)
        return QString();
    // Blank lines are dropped before counting: the last 2 lines of "a\nb\n\nc" are "b\nc". Asking
    // for more than there are gives them all.
    const QStringList all = output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return all.mid(std::max<qsizetype>(0, all.size() - lines)).join(QLatin1Char('\n'));
}
