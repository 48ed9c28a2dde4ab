/*
 * Converts a daily time window between minutes since midnight, the "HHMM-HHMM" text of the run
 * wrapper and an English phrase. Building from hours goes through minutesOf, reading the text back
 * goes through readPiece for both halves, and both end in the same pair of minute counts. Nothing
 * here checks that a window lies within a day, so contains, wrapperArgument and summary work on
 * whatever the two fields hold.
 */
#include "tasks/HourWindow.h"

#include "launchd/Words.h"
#include "text/Text.h"

#include <QList>
#include <limits>

// hours × 60 + minutes, held at the ends of the 64-bit range instead of overflowing.
static qint64 minutesOf(qint64 hours, qint64 minutes)
{
    qint64 product = 0;
    qint64 sum = 0;
    if (__builtin_mul_overflow(hours, 60, &product))
        return hours < 0 ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
    // An addition overflows only when both parts have the same sign, so the sign of the minutes
    // tells which end was passed.
    if (__builtin_add_overflow(product, minutes, &sum))
        return minutes < 0 ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
    return sum;
}

HourWindow::HourWindow(qint64 start, qint64 end)
    : start(start)
    , end(end)
{
}

HourWindow::HourWindow(qint64 startHour, qint64 startMinute, qint64 endHour, qint64 endMinute)
    : start(minutesOf(startHour, startMinute))
    , end(minutesOf(endHour, endMinute))
{
}

bool HourWindow::contains(qint64 minute) const
{
    if (start == end)
        return true;
    if (start < end)
        return minute >= start && minute < end;
    // Over midnight the two tests are joined by "or": for 1320 to 360, minute 1380 passes the
    // first, 300 passes the second, and 720 fails both.
    return minute >= start || minute < end;
}

QString HourWindow::wrapperArgument() const
{
    // The width of two is a minimum, not a limit: 1500 minutes print as "2500", which
    // fromWrapperArgument refuses.
    return QString::asprintf("%02lld%02lld-%02lld%02lld", start / 60, start % 60, end / 60, end % 60);
}

// One "HHMM" piece as its number, or nothing.
static std::optional<qint64> readPiece(QStringView piece)
{
    if (piece.size() != 4)
        return std::nullopt;
    for (const QChar c : piece) {
        if (c.unicode() > 127)
            return std::nullopt;
    }
    // The length was checked with the sign still in place, so "+930" counts as four characters and
    // reads as 930.
    if (piece.startsWith(u'+'))
        piece = piece.sliced(1);
    const std::optional<qint64> value = Text::parseDecimal(piece);
    if (!value || *value >= 2400 || *value % 100 >= 60)
        return std::nullopt;
    return value;
}

std::optional<HourWindow> HourWindow::fromWrapperArgument(QStringView text)
{
    QList<QStringView> pieces;
    for (const QStringView piece : text.split(u'-', Qt::SkipEmptyParts))
        pieces.append(piece);
    if (pieces.size() != 2)
        return std::nullopt;
    const std::optional<qint64> first = readPiece(pieces[0]);
    const std::optional<qint64> second = readPiece(pieces[1]);
    if (!first || !second)
        return std::nullopt;
    // The number is split by hundreds, not by sixties: 1715 gives 17 × 60 + 15 = 1035.
    return HourWindow(*first / 100 * 60 + *first % 100, *second / 100 * 60 + *second % 100);
}

QString HourWindow::summary() const
{
    QString text = QStringLiteral("between ") + Words::time(start / 60, start % 60) + QStringLiteral(" and ")
        + Words::time(end / 60, end % 60);
    if (end < start)
        text += QStringLiteral(" (overnight)");
    return text;
}
