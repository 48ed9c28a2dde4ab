#pragma once
/// The agent program's fixed facts: its program name, identifier and version, and its login-item
/// plist, which the build writes beside the program. Its display name is Brand::agentName().
///
/// Example: AgentInfo::plistName() gives "com.orbex42.Zentrova.agent.plist".

#include <QString>

namespace AgentInfo {

inline QString executableName() { return QStringLiteral("PellimoreAgent"); }
/// The bundle identifier, which is also the login item's launchd label.
inline QString label() { return QStringLiteral("com.orbex42.Zentrova.agent"); }
inline QString plistName() { return label() + QStringLiteral(".plist"); }
inline QString shortVersion() { return QStringLiteral("1.3"); }

} // namespace AgentInfo
