/*
 * Builds a help item whose action keeps its own copies of the location and opener.
 */
#include "MenuHelp.h"

#include <QDesktopServices>

MenuHelp MenuHelp::opening(const QString &appName, const QUrl &location, std::function<bool(const QUrl &)> open)
{
    if (!open)
        open = &QDesktopServices::openUrl;
    return {appName, std::nullopt, [location, open] { open(location); }};
}
