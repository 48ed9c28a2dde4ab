#pragma once
/// The application's two user settings, kept with QSettings (organisation "orbex42", application
/// "Zentrova"): "describeAI" (may the schedule box ask the on-device model; on unless set to
/// false) and "minePrefixes" (comma-separated label prefixes that mark a job as the user's own;
/// by default "local.", or "com.orbex42., local." while the support folder of the former name is
/// the one in use).
///
/// The settings file is INI text, which keeps no types: a Boolean is stored as the word "true" or
/// "false", so those two words read as Booleans; any other text counts as not a Boolean. A list
/// (an unquoted value with commas, as a hand edit writes it) reads back joined with ", ".
///
/// Example:
///     QSettings settings(services.settingsFile, QSettings::NativeFormat);
///     const bool useModel = AppSettings::describeAI(settings);

#include <QString>

class QSettings;

namespace AppSettings {

inline constexpr const char *describeAIKey = "describeAI";
inline constexpr const char *minePrefixesKey = "minePrefixes";

/// The stored Boolean; true when absent or not a Boolean.
bool describeAI(const QSettings &settings);
/// The stored text; defaultMinePrefixes(home) when absent.
QString minePrefixes(const QSettings &settings, const QString &home);
/// "local." when the support folder for `home` is the one named after the product; otherwise (the
/// former name's folder is in use) "com.orbex42., local.".
QString defaultMinePrefixes(const QString &home);

void setDescribeAI(QSettings &settings, bool on);
void setMinePrefixes(QSettings &settings, const QString &text);

} // namespace AppSettings
