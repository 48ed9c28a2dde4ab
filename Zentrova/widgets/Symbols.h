#pragma once
/// The one registry of the symbols the views name ("bolt.horizontal.circle", "play.fill"): each
/// name maps to a freedesktop icon-theme name, with a QStyle standard icon as fallback where the
/// theme has none. Every widget or action that shows a symbol keeps its name in the dynamic
/// property "symbol", which tests read. A name the registry does not know still gets a generic
/// icon and keeps its name, so a missing entry shows as a plain icon, never as nothing.
///
/// To add a symbol, add one row to the table in Symbols.cpp.
///
/// Example:
///     Symbols::apply(runNowAction, u"play.fill"_s);
///     Symbols::name(runNowAction); // "play.fill"

#include <QIcon>
#include <QString>
#include <QStringList>

class QAbstractButton;
class QAction;
class QLabel;
class QObject;

namespace Symbols {

/// The name of the dynamic property that carries a widget's symbol name.
inline constexpr const char *property = "symbol";

/// Makes the icon theme the build installs the fallback for names the desktop's theme lacks, and
/// makes theme icons reachable where the platform names no theme. Done by the first icon(); the
/// application calls it at start for the other modules' theme icons.
void useIconTheme();

/// The icon for a symbol name: the theme icon when a theme has it, else the QStyle fallback.
QIcon icon(const QString &name);

/// The application's own icon (a scalable picture in the application's resources).
QIcon applicationIcon();

/// Whether the registry has a row for the name.
bool isKnown(const QString &name);
/// Every name in the registry, in table order.
QStringList names();

/// Sets the icon and the "symbol" property.
void apply(QAction *action, const QString &name);
void apply(QAbstractButton *button, const QString &name);
/// Shows the icon as the label's pixmap at `size` pixels.
void apply(QLabel *label, const QString &name, int size = 16);

/// The "symbol" property of an object; empty when it has none.
QString name(const QObject *object);

} // namespace Symbols
