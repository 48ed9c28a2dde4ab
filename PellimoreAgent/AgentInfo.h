#pragma once
/// The agent program's fixed facts: its names, identifier and version, and its login-item plist,
/// which the build writes beside the program.
///
/// Example: AgentInfo::plistName() gives "com.orbex42.Zentrova.agent.plist".

#include <QString>

namespace AgentInfo {

inline QString displayName() { return QStringLiteral("Pellimore Agent"); }
inline QString executableName() { return QStringLiteral("PellimoreAgent"); }
/// The bundle identifier, which is also the login item's launchd label.
inline QString label() { return QStringLiteral("com.orbex42.Zentrova.agent"); }
inline QString plistName() { return label() + QStringLiteral(".plist"); }
inline QString shortVersion() { return QStringLiteral("1.3"); }
inline QString build() { return QStringLiteral("6"); }

} // namespace AgentInfo
