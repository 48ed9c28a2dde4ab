/*
 * Maps panes to their text names and back. Parsing compares the text with rawValue for each listed
 * pane, so the spellings exist once, and a pane left out of the list could not be read back.
 */
#include "Zentrova/model/Pane.h"

using namespace Qt::StringLiterals;

const QList<Pane> &Panes::allCases()
{
    // Built once on first use, so the returned reference stays valid between calls.
    static const QList<Pane> cases{Pane::Mine, Pane::Failing, Pane::All, Pane::OtherApps,
                                   Pane::Apple, Pane::Backups, Pane::Agent};
    return cases;
}

QString Panes::rawValue(Pane pane)
{
    switch (pane) {
    case Pane::Mine: return u"mine"_s;
    case Pane::Failing: return u"failing"_s;
    case Pane::All: return u"all"_s;
    case Pane::OtherApps: return u"otherApps"_s;
    case Pane::Apple: return u"apple"_s;
    case Pane::Backups: return u"backups"_s;
    case Pane::Agent: return u"agent"_s;
    }
    return {};
}

std::optional<Pane> Panes::fromRawValue(QStringView raw)
{
    for (Pane pane : allCases()) {
        if (raw == rawValue(pane))
            return pane;
    }
    return std::nullopt;
}
