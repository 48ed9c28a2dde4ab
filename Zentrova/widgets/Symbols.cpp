#include "Zentrova/widgets/Symbols.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QStandardPaths>
#include <QStyle>

using namespace Qt::StringLiterals;

namespace {

// The icon theme the build installs (scripts/setup): searched for every name the desktop's own
// theme lacks.
constexpr const char *fallbackTheme = "Adwaita";

struct Row {
    const char *symbol;
    // The one-colour ("-symbolic") form of the freedesktop standard name: the platform draws its
    // symbols in one colour. A theme without that form gives the standard name's own icon, as Qt
    // drops the last "-part" of a name it cannot find.
    const char *theme;
    QStyle::StandardPixmap fallback;
};

// The symbol names used by the views, each with the freedesktop icon that means the same. Two
// rows share an icon only where the symbols are one shape, filled or framed.
constexpr Row rows[] = {
    {"app", "application-x-executable-symbolic", QStyle::SP_DesktopIcon},
    {"app.badge", "preferences-desktop-apps-symbolic", QStyle::SP_DesktopIcon},
    {"app.fill", "application-x-executable-symbolic", QStyle::SP_DesktopIcon},
    {"apple.intelligence", "starred-symbolic", QStyle::SP_MessageBoxInformation},
    {"apple.logo", "start-here-symbolic", QStyle::SP_ComputerIcon},
    {"arrow.clockwise", "view-refresh-symbolic", QStyle::SP_BrowserReload},
    {"arrow.down.circle", "go-down-symbolic", QStyle::SP_ArrowDown},
    {"arrow.up.forward.app", "go-jump-symbolic", QStyle::SP_ArrowUp},
    {"arrow.up.forward.square", "send-to-symbolic", QStyle::SP_ArrowUp},
    {"arrow.uturn.backward.circle", "edit-undo-symbolic", QStyle::SP_ArrowBack},
    {"bolt.horizontal.circle", "system-run-symbolic", QStyle::SP_CommandLink},
    {"calendar.badge.clock", "x-office-calendar-symbolic", QStyle::SP_FileDialogDetailedView},
    {"checklist", "checkbox-checked-symbolic", QStyle::SP_FileDialogListView},
    {"checkmark.circle", "emblem-ok-symbolic", QStyle::SP_DialogApplyButton},
    {"checkmark.circle.fill", "emblem-default-symbolic", QStyle::SP_DialogYesButton},
    {"checkmark.seal.fill", "security-high-symbolic", QStyle::SP_DialogOkButton},
    {"circle.dashed", "content-loading-symbolic", QStyle::SP_BrowserStop},
    {"clock", "preferences-system-time-symbolic", QStyle::SP_FileDialogDetailedView},
    {"clock.arrow.circlepath", "document-open-recent-symbolic", QStyle::SP_BrowserReload},
    {"doc.badge.clock", "document-revert-symbolic", QStyle::SP_FileIcon},
    {"exclamationmark.circle", "emblem-important-symbolic", QStyle::SP_MessageBoxWarning},
    {"exclamationmark.triangle", "dialog-warning-symbolic", QStyle::SP_MessageBoxWarning},
    {"exclamationmark.triangle.fill", "dialog-warning-symbolic", QStyle::SP_MessageBoxWarning},
    {"folder", "folder-symbolic", QStyle::SP_DirIcon},
    {"forward.circle", "media-skip-forward-symbolic", QStyle::SP_MediaSkipForward},
    {"gearshape.2", "emblem-system-symbolic", QStyle::SP_ComputerIcon},
    {"hammer", "applications-engineering-symbolic", QStyle::SP_DriveHDIcon},
    {"info.circle", "help-about-symbolic", QStyle::SP_MessageBoxInformation},
    {"list.bullet", "view-list-bullet-symbolic", QStyle::SP_FileDialogListView},
    {"list.bullet.rectangle", "view-list-symbolic", QStyle::SP_FileDialogDetailedView},
    {"lock", "changes-prevent-symbolic", QStyle::SP_DialogNoButton},
    {"pause.circle", "media-playback-pause-symbolic", QStyle::SP_MediaPause},
    {"pencil", "document-edit-symbolic", QStyle::SP_FileDialogContentsView},
    {"person", "avatar-default-symbolic", QStyle::SP_DirHomeIcon},
    {"person.crop.circle", "avatar-default-symbolic", QStyle::SP_DirHomeIcon},
    {"play.circle.fill", "emblem-synchronizing-symbolic", QStyle::SP_MediaSeekForward},
    {"play.fill", "media-playback-start-symbolic", QStyle::SP_MediaPlay},
    {"plus", "list-add-symbolic", QStyle::SP_FileDialogNewFolder},
    {"plus.circle", "appointment-new-symbolic", QStyle::SP_FileDialogNewFolder},
    {"power", "system-shutdown-symbolic", QStyle::SP_TitleBarCloseButton},
    {"questionmark.circle", "dialog-question-symbolic", QStyle::SP_MessageBoxQuestion},
    {"square.and.arrow.down", "folder-download-symbolic", QStyle::SP_DialogOpenButton},
    {"square.and.arrow.up.on.square", "document-send-symbolic", QStyle::SP_DialogSaveButton},
    {"square.grid.2x2.fill", "view-app-grid-symbolic", QStyle::SP_FileDialogContentsView},
    {"stethoscope", "system-search-symbolic", QStyle::SP_FileDialogInfoView},
    {"terminal", "utilities-terminal-symbolic", QStyle::SP_ComputerIcon},
    {"trash", "user-trash-symbolic", QStyle::SP_TrashIcon},
    {"xmark", "window-close-symbolic", QStyle::SP_DialogCloseButton},
    {"xmark.circle.fill", "dialog-error-symbolic", QStyle::SP_DialogCancelButton},
    {"xmark.octagon.fill", "process-stop-symbolic", QStyle::SP_MessageBoxCritical},
};

const Row *find(const QString &name)
{
    for (const Row &row : rows) {
        if (name == QLatin1StringView(row.symbol))
            return &row;
    }
    return nullptr;
}

} // namespace

void Symbols::useIconTheme()
{
    // Platforms without a desktop theme (offscreen, a bare X session) search only Qt's resources
    // and name no theme, and Qt then finds no theme icon at all: search the system's icon folders,
    // and let the base theme hand every name it lacks to the one the build installs.
    QStringList paths = QIcon::themeSearchPaths();
    const QStringList systemFolders
        = QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, u"icons"_s, QStandardPaths::LocateDirectory);
    for (const QString &folder : systemFolders) {
        if (!paths.contains(folder))
            paths.append(folder);
    }
    if (paths != QIcon::themeSearchPaths())
        QIcon::setThemeSearchPaths(paths);
    QIcon::setFallbackThemeName(QLatin1StringView(fallbackTheme));
    if (QIcon::themeName().isEmpty())
        QIcon::setThemeName(u"hicolor"_s);
}

QIcon Symbols::applicationIcon()
{
    return QIcon(u":/app/icons/com.orbex42.Zentrova.svg"_s);
}

QIcon Symbols::icon(const QString &name)
{
    static const bool themed = (useIconTheme(), true);
    Q_UNUSED(themed);
    const Row *row = find(name);
    const QStyle::StandardPixmap fallback = row ? row->fallback : QStyle::SP_FileIcon;
    const QIcon standard = QApplication::style()->standardIcon(fallback);
    return row ? QIcon::fromTheme(QString::fromLatin1(row->theme), standard) : standard;
}

bool Symbols::isKnown(const QString &name)
{
    return find(name) != nullptr;
}

QStringList Symbols::names()
{
    QStringList all;
    for (const Row &row : rows)
        all.append(QString::fromLatin1(row.symbol));
    return all;
}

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

void Symbols::apply(QLabel *label, const QString &name, int size)
{
    label->setPixmap(icon(name).pixmap(size, size));
    label->setProperty(property, name);
}

QString Symbols::name(const QObject *object)
{
    return object->property(property).toString();
}
