#pragma once
/// The sidebar section the main window shows, in sidebar order. Its raw value, the case name
/// ("mine", "otherApps"), identifies it; a raw value matches only exactly.
///
/// Example: Panes::fromRawValue(u"failing") gives Pane::Failing; u"Failing" gives nothing.

#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

enum class Pane { Mine, Failing, All, OtherApps, Apple, Backups, Agent };

namespace Panes {

/// Every pane, in sidebar order.
const QList<Pane> &allCases();
/// "mine", "failing", "all", "otherApps", "apple", "backups", "agent".
QString rawValue(Pane pane);
/// The pane whose raw value equals `raw` exactly; nothing for any other text.
std::optional<Pane> fromRawValue(QStringView raw);

} // namespace Panes
