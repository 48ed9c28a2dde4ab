/*
 * Turns symbol names into icons for actions, buttons and labels. Lookups scan one constant table;
 * icon() then asks the desktop's icon theme and falls back to a pixmap of the application's style,
 * so a name without a row still gets a picture. The apply() overloads set that icon and store the
 * name on the object as a dynamic property, which name() reads back. The style comes from
 * QApplication, so the application object has to exist before an icon is asked for.
 */
#include "Symbols.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QStyle>

using namespace Qt::StringLiterals;

namespace {

// One line of the table. Both strings are read as Latin-1, so a new row has to keep to those
// characters.
struct Row {
    const char *symbol;
    const char *theme;  // freedesktop icon naming specification
    // Drawn from the application's style when the current icon theme has nothing under the theme
    // name.
    QStyle::StandardPixmap fallback;
};

// The symbol names used by the views, each with the nearest freedesktop icon.
constexpr Row rows[] = {
    {"app", "application-x-executable", QStyle::SP_DesktopIcon},
    {"app.badge", "application-x-executable", QStyle::SP_DesktopIcon},
    {"app.fill", "application-x-executable", QStyle::SP_DesktopIcon},
    {"apple.intelligence", "starred", QStyle::SP_MessageBoxInformation},
    {"apple.logo", "computer", QStyle::SP_ComputerIcon},
    {"arrow.clockwise", "view-refresh", QStyle::SP_BrowserReload},
    {"arrow.down.circle", "go-down", QStyle::SP_ArrowDown},
    {"arrow.up.forward.app", "window-new", QStyle::SP_ArrowUp},
    {"arrow.up.forward.square", "window-new", QStyle::SP_ArrowUp},
    {"arrow.uturn.backward.circle", "edit-undo", QStyle::SP_ArrowBack},
    {"bolt.horizontal.circle", "system-run", QStyle::SP_MediaPlay},
    {"calendar.badge.clock", "x-office-calendar", QStyle::SP_FileDialogDetailedView},
    {"checklist", "view-task", QStyle::SP_FileDialogListView},
    {"checkmark.circle", "emblem-ok", QStyle::SP_DialogApplyButton},
    {"checkmark.circle.fill", "emblem-ok", QStyle::SP_DialogApplyButton},
    {"checkmark.seal.fill", "security-high", QStyle::SP_DialogApplyButton},
    {"circle.dashed", "content-loading", QStyle::SP_BrowserReload},
    {"clock", "appointment-soon", QStyle::SP_FileDialogDetailedView},
    {"clock.arrow.circlepath", "document-open-recent", QStyle::SP_BrowserReload},
    {"doc.badge.clock", "document-open-recent", QStyle::SP_FileIcon},
    {"exclamationmark.circle", "dialog-warning", QStyle::SP_MessageBoxWarning},
    {"exclamationmark.triangle", "dialog-warning", QStyle::SP_MessageBoxWarning},
    {"exclamationmark.triangle.fill", "dialog-warning", QStyle::SP_MessageBoxWarning},
    {"folder", "folder", QStyle::SP_DirIcon},
    {"forward.circle", "go-next", QStyle::SP_ArrowForward},
    {"gearshape.2", "preferences-system", QStyle::SP_ComputerIcon},
    {"hammer", "applications-development", QStyle::SP_DriveHDIcon},
    {"info.circle", "dialog-information", QStyle::SP_MessageBoxInformation},
    {"list.bullet", "view-list-text", QStyle::SP_FileDialogListView},
    {"list.bullet.rectangle", "view-list-details", QStyle::SP_FileDialogDetailedView},
    {"lock", "changes-prevent", QStyle::SP_DialogNoButton},
    {"pause.circle", "media-playback-pause", QStyle::SP_MediaPause},
    {"pencil", "document-edit", QStyle::SP_FileDialogContentsView},
    {"person", "avatar-default", QStyle::SP_DirHomeIcon},
    {"person.crop.circle", "user-home", QStyle::SP_DirHomeIcon},
    {"play.circle.fill", "media-playback-start", QStyle::SP_MediaPlay},
    {"play.fill", "media-playback-start", QStyle::SP_MediaPlay},
    {"plus", "list-add", QStyle::SP_FileDialogNewFolder},
    {"plus.circle", "list-add", QStyle::SP_FileDialogNewFolder},
    {"power", "system-shutdown", QStyle::SP_MediaPlay},
    {"questionmark.circle", "help-about", QStyle::SP_MessageBoxQuestion},
    {"sparkles", "starred", QStyle::SP_MessageBoxInformation},
    {"square.and.arrow.down", "document-import", QStyle::SP_DialogOpenButton},
    {"square.and.arrow.up.on.square", "document-export", QStyle::SP_DialogSaveButton},
    {"square.grid.2x2.fill", "view-grid", QStyle::SP_FileDialogContentsView},
    {"stethoscope", "system-search", QStyle::SP_FileDialogContentsView},
    {"terminal", "utilities-terminal", QStyle::SP_ComputerIcon},
    {"trash", "user-trash", QStyle::SP_TrashIcon},
    {"xmark", "window-close", QStyle::SP_DialogCloseButton},
    {"xmark.circle.fill", "dialog-error", QStyle::SP_DialogCancelButton},
    {"xmark.octagon.fill", "dialog-error", QStyle::SP_MessageBoxCritical},
};

// Compares the whole name, case included, and stops at the first match, so of two rows with one
// symbol the later is unreachable. The result points into the constant table: it stays valid for
// the whole run and nobody frees it. Any name without a row, the empty one included, gives null.
const Row *find(const QString &name)
{
    for (const Row &row : rows) {
        if (name == QLatin1StringView(row.symbol))
            return &row;
    }
    return nullptr;
}

} // namespace

QIcon Symbols::icon(const QString &name)
{
    const Row *row = find(name);
    // A name without a row gets the plain file icon.
    const QStyle::StandardPixmap fallback = row ? row->fallback : QStyle::SP_FileIcon;
    const QIcon standard = QApplication::style()->standardIcon(fallback);
    // For "trash" the theme is asked for "user-trash", and the style's trash icon is used if the
    // theme lacks it. An unknown name skips the theme, as there is no theme name to ask for.
    return row ? QIcon::fromTheme(QString::fromLatin1(row->theme), standard) : standard;
}

// The way to tell an unknown name from a known one, since icon() answers both with an icon.
bool Symbols::isKnown(const QString &name)
{
    return find(name) != nullptr;
}

// Builds a new list on each call, in table order.
QStringList Symbols::names()
{
    QStringList all;
    for (const Row &row : rows)
        all.append(QString::fromLatin1(row.symbol));
    return all;
}

// The name is stored as given, even when it has no row, so name() returns what the caller asked
// for and not what was drawn.
void Symbols::apply(QAction *action, const QString &name)
{
    action->setIcon(icon(name));
    action->setProperty(property, name);
}

void Symbols::apply(QAbstractButton *button, const QString &name)
{
    button->setIcon(icon(name));
    button->setProperty(property, name);
}

// A label holds a finished pixmap and not an icon, so the size has to be chosen here. QIcon may
// return a smaller pixmap than asked for, but does not scale one up.
void Symbols::apply(QLabel *label, const QString &name, int size)
{
    label->setPixmap(icon(name).pixmap(size, size));
    label->setProperty(property, name);
}

// An object no symbol was applied to has no such property; the invalid variant then converts to an
// empty string. The object must not be null.
QString Symbols::name(const QObject *object)
{
    return object->property(property).toString();
}
