#pragma once
/// The application's two user settings and the main window's state, kept with QSettings
/// (organisation "orbex42", application "Zentrova"). The settings: "describeAI" (may the schedule box ask the on-device model; on unless set to
/// false) and "minePrefixes" (comma-separated label prefixes that mark a job as the user's own;
/// by default "local.", or "com.orbex42., local." while the support folder of the former name is
/// the one in use).
///
/// The settings file is INI text, which keeps no types: a Boolean is stored as the word "true" or
/// "false", so those two words read as Booleans; any other text counts as not a Boolean. A list
/// (an unquoted value with commas, as a hand edit writes it) reads back joined with ", ".
///
/// The group "mainWindow" keeps the main window's state ("frame", "sidebarWidth", "jobSplit"). It
/// is read as written by a hand or a damaged file could leave it: a value that is missing, of
/// another kind or out of its range reads as none, and so do the forms kept by earlier versions.
///
/// Example:
///     QSettings settings(services.settingsFile, QSettings::NativeFormat);
///     const bool useModel = AppSettings::describeAI(settings);

#include "Zentrova/model/MainWindowState.h"

#include <QString>

class QSettings;

namespace AppSettings {

inline constexpr const char *describeAIKey = "describeAI";
inline constexpr const char *minePrefixesKey = "minePrefixes";
/// Qt's largest widget side (QWIDGETSIZE_MAX); no kept length exceeds it.
inline constexpr int largestSide = (1 << 24) - 1;

/// The stored Boolean; true when absent or not a Boolean.
bool describeAI(const QSettings &settings);
/// The stored text; defaultMinePrefixes(home) when absent.
QString minePrefixes(const QSettings &settings, const QString &home);
/// "local." when the support folder for `home` is the one named after the product; otherwise (the
/// former name's folder is in use) "com.orbex42., local.".
QString defaultMinePrefixes(const QString &home);

void setDescribeAI(QSettings &settings, bool on);
void setMinePrefixes(QSettings &settings, const QString &text);

/// The main window's state as kept: "frame" a rectangle whose width and height are 1 to
/// largestSide; "sidebarWidth" a whole number from 0 to largestSide; "jobSplit" two whole numbers
/// from 0 to largestSide, not both 0. Whole numbers are read from numbers and from texts of
/// digits (the settings file keeps no types).
MainWindowState mainWindowState(const QSettings &settings);
/// Replaces the group "mainWindow" with `state`, leaving out the parts that are none.
void setMainWindowState(QSettings &settings, const MainWindowState &state);

} // namespace AppSettings
