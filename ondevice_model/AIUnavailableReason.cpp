/*
 * Keeps what is known about each unavailable reason in one constant table and answers every query
 * by a linear search of it. Lookups by reason go through row(), which always yields a row, while
 * the lookup by text can come back empty.
 */
#include "ondevice_model/AIUnavailableReason.h"

namespace {

struct ReasonRow {
    AIUnavailableReason reason;
    const char16_t *text;
    const char16_t *message;
    bool fixable;
};

constexpr ReasonRow kReasons[] = {
    {AIUnavailableReason::OlderMacOS, u"olderMacOS", u"Needs macOS 26 or later.", false},
    {AIUnavailableReason::DeviceNotEligible, u"deviceNotEligible", u"This Mac can\u2019t run Apple Intelligence.", false},
    {AIUnavailableReason::AppleIntelligenceOff, u"appleIntelligenceOff",
     u"Turn on Apple Intelligence in System Settings \u203A Apple Intelligence & Siri.", true},
    {AIUnavailableReason::ModelNotReady, u"modelNotReady",
     u"Apple Intelligence is still getting ready (its model is downloading).", true},
    {AIUnavailableReason::TurnedOff, u"turnedOff", u"Turned off in Settings.", true},
    {AIUnavailableReason::Unknown, u"unknown", u"Apple Intelligence isn\u2019t available right now.", false},
};

const ReasonRow &row(AIUnavailableReason reason)
{
    for (const ReasonRow &r : kReasons) {
        if (r.reason == reason)
            return r;
    }
    // A value without a row is treated as the last one, so Unknown has to stay at the end of the
    // table.
    return kReasons[std::size(kReasons) - 1];
}

} // namespace

const QList<AIUnavailableReason> &AIUnavailableReasons::all()
{
    // Built once, on first use, in table order; the returned reference stays valid until static
    // objects are destroyed at exit.
    static const QList<AIUnavailableReason> reasons = [] {
        QList<AIUnavailableReason> list;
        for (const ReasonRow &r : kReasons)
            list.append(r.reason);
        return list;
    }();
    return reasons;
}

QString AIUnavailableReasons::message(AIUnavailableReason reason)
{
    return QString::fromUtf16(row(reason).message);
}

bool AIUnavailableReasons::isFixable(AIUnavailableReason reason)
{
    return row(reason).fixable;
}

QString AIUnavailableReasons::text(AIUnavailableReason reason)
{
    return QString::fromUtf16(row(reason).text);
}

std::optional<AIUnavailableReason> AIUnavailableReasons::fromText(QStringView text)
{
    for (const ReasonRow &r : kReasons) {
        // The match is exact, including case: "unknown" gives Unknown, but "Unknown" gives
        // nullopt.
        if (text == QStringView(r.text))
            return r.reason;
    }
    return std::nullopt;
}
