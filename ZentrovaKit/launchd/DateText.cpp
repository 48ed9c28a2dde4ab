#include "launchd/DateText.h"

#include <unicode/udat.h>

#include <memory>

QString DateText::abbreviatedWithShortTime(const QDateTime &moment, const QLocale &locale, const QTimeZone &zone)
{
    if (!moment.isValid())
        return {};
    // ICU formats the wall-clock time given as UTC: neither style names the zone, so its offset at
    // that moment is all that matters, and Qt's zone names need not be ICU's.
    const qint64 offset = zone.isValid() ? zone.offsetFromUtc(moment) : 0;
    const UDate wallClock = UDate(moment.toMSecsSinceEpoch() + offset * 1000);
    const QByteArray localeName =
        (locale.language() == QLocale::C ? QLocale(QLocale::English, QLocale::UnitedStates) : locale).name().toLatin1();

    // Should ICU fail, Qt's numeric short style still shows the right moment.
    const auto qtShortFormat = [&] {
        return locale.toString(moment.toTimeZone(zone.isValid() ? zone : QTimeZone::utc()), QLocale::ShortFormat);
    };

    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<UDateFormat, decltype(&udat_close)> format(
        udat_open(UDAT_SHORT, UDAT_MEDIUM, localeName.constData(), u"UTC", -1, nullptr, 0, &status), &udat_close);
    if (U_FAILURE(status))
        return qtShortFormat();

    QString text(64, Qt::Uninitialized);
    int32_t length = udat_format(format.get(), wallClock, reinterpret_cast<UChar *>(text.data()), int32_t(text.size()),
                                 nullptr, &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        status = U_ZERO_ERROR;
        text.resize(length);
        length = udat_format(format.get(), wallClock, reinterpret_cast<UChar *>(text.data()), int32_t(text.size()),
                             nullptr, &status);
    }
    if (U_FAILURE(status))
        return qtShortFormat();
    text.resize(length);
    return text;
}
