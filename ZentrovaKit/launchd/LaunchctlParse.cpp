/*
 * Turns launchctl's text answers into lookup tables and a PrintInfo, working line by line. The
 * helpers cut the text into views that point into the caller's string, and the parsers copy what
 * they keep with toString. A number that does not parse becomes an absent field and does not drop
 * its row. The list and override parsers judge each line by itself, while the other two carry
 * state from line to line.
 */
#include "launchd/LaunchctlParse.h"
#include "text/Text.h"

#include <QStringList>
#include <limits>

namespace {

QList<QStringView> lines(const QString &text)
{
    QList<QStringView> result;
    for (const QStringView line : QStringView(text).split(u'\n')) {
        if (!line.isEmpty())
            result.append(line);
    }
    return result;
}

QList<QStringView> words(QStringView line)
{
    QList<QStringView> result;
    qsizetype at = 0;
    while (at < line.size()) {
        while (at < line.size() && Text::isSpaceOrTab(line[at]))
            ++at;
        const qsizetype start = at;
        while (at < line.size() && !Text::isSpaceOrTab(line[at]))
            ++at;
        // Trailing blanks leave at equal to start, and this test keeps them from adding an empty
        // word.
        if (at > start)
            result.append(line.sliced(start, at - start));
    }
    return result;
}

QList<QStringView> colonPieces(QStringView value)
{
    QList<QStringView> pieces;
    for (const QStringView piece : value.split(u':')) {
        if (!piece.isEmpty())
            pieces.append(piece);
    }
    return pieces;
}

} // namespace

QHash<QString, LoadedJob> LaunchctlParse::list(const QString &text)
{
    QHash<QString, LoadedJob> jobs;
    for (const QStringView line : lines(text)) {
        // Splitting on tabs alone keeps a label with spaces whole; fields after the third are
        // ignored.
        const QList<QStringView> fields = line.split(u'\t');
        if (fields.size() < 3 || fields[0] == u"PID")
            continue;
        jobs.insert(fields[2].toString(), LoadedJob{Text::parseInteger(fields[0]), Text::parseInteger(fields[1])});
    }
    return jobs;
}

QHash<QString, LoadedJob> LaunchctlParse::services(const QString &text)
{
    QHash<QString, LoadedJob> jobs;
    bool inBlock = false;
    for (const QStringView rawLine : lines(text)) {
        const QStringView line = Text::trimmedSpacesAndTabs(rawLine);
        if (!inBlock) {
            inBlock = line == u"services = {";
            // The opening line must not fall through: its three words would be stored as a job
            // labelled "{".
            continue;
        }
        if (line == u"}")
            break;
        const QList<QStringView> parts = words(line);
        if (parts.size() < 3)
            continue;
        std::optional<qint64> pid = Text::parseInteger(parts[0]);
        // The block shows 0 for a job that is not running.
        if (pid && *pid <= 0)
            pid.reset();
        jobs.insert(parts[2].toString(), LoadedJob{pid, Text::parseInteger(parts[1])});
    }
    return jobs;
}

QHash<QString, bool> LaunchctlParse::disabled(const QString &text)
{
    QHash<QString, bool> flags;
    for (const QStringView rawLine : lines(text)) {
        const QStringView line = Text::trimmedSpacesAndTabs(rawLine);
        if (!line.startsWith(u'"'))
            continue;
        const qsizetype closing = line.indexOf(u'"', 1);
        if (closing < 0)
            continue;
        const qsizetype arrow = line.indexOf(u"=>");
        if (arrow < 0)
            continue;
        const QStringView value = Text::trimmedSpacesAndTabs(line.sliced(arrow + 2));
        // For "local.a" => true the closing quote is at index 8, so seven characters from index 1
        // form the label. Any value besides the two tested, such as enabled, is stored as false.
        flags.insert(line.sliced(1, closing - 1).toString(), value == u"disabled" || value == u"true");
    }
    return flags;
}

PrintInfo LaunchctlParse::printInfo(const QString &text)
{
    PrintInfo info;
    int depth = 0;
    for (const QStringView rawLine : lines(text)) {
        const QStringView line = Text::trimmedSpacesAndTabs(rawLine);
        if (line.endsWith(u'{')) {
            ++depth;
            // The service's own opening line brings the depth to 1 and is read like any other.
            if (depth >= 2)
                continue;
        } else if (line == u"}") {
            // Closing a nested block brings the depth back to 1, so service lines that follow it
            // are read again.
            --depth;
            continue;
        }
        if (depth != 1)
            continue;
        const qsizetype separator = line.indexOf(u" = ");
        if (separator < 0)
            continue;
        const QStringView key = line.first(separator);
        const QStringView value = line.sliced(separator + 3);
        if (key == u"state") {
            info.state = value.toString();
        } else if (key == u"runs") {
            info.runs = Text::parseInteger(value);
        } else if (key == u"pid") {
            info.pid = Text::parseInteger(value);
        } else if (key == u"path") {
            info.path = value.toString();
        } else if (key == u"last exit code") {
            if (value.startsWith(u"(never")) {
                info.neverExited = true;
                continue;
            }
            const QList<QStringView> pieces = colonPieces(value);
            // The number comes first here: "78: EX_CONFIG" gives 78. A value without a leading
            // number clears what an earlier line stored.
            info.lastExit = pieces.isEmpty() ? std::nullopt : Text::parseInteger(Text::trimmedSpacesAndTabs(pieces.first()));
        } else if (key == u"last terminating signal") {
            const QList<QStringView> pieces = colonPieces(value);
            if (pieces.isEmpty())
                continue;
            // The number comes last here: "Killed: 9" splits into "Killed" and " 9" and is stored
            // as -9.
            const std::optional<qint64> signal = Text::parseInteger(Text::trimmedSpacesAndTabs(pieces.last()));
            // Negating the smallest qint64 would overflow, so that value is skipped. Skipping
            // leaves an earlier exit code in place; otherwise the later of the two kinds of line
            // wins.
            if (signal && *signal != std::numeric_limits<qint64>::min())
                info.lastExit = -*signal;
        }
    }
    return info;
}
