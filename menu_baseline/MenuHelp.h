#pragma once
/// The Help menu's item: the application's name for its title ("<name> Help", localised), an
/// optional shortcut and the action it runs on the GUI thread.
///
/// Example:
///     MenuHelp help{u"Pellimore"_s, QKeySequence(QKeySequence::HelpContents), [&] { shell.showHelp(); }};
///     MenuHelp site = MenuHelp::opening(u"Pellimore"_s, QUrl(u"https://example.org/help"_s));

#include <QKeySequence>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

struct MenuHelp {
    QString appName;
    std::optional<QKeySequence> shortcut;
    std::function<void()> action;

    /// An item without a shortcut whose action opens `location` in the user's default handler
    /// (QDesktopServices::openUrl; `open` stands in for it in tests).
    static MenuHelp opening(const QString &appName, const QUrl &location,
                            std::function<bool(const QUrl &)> open = {});
};
