#pragma once
/// Asks the platform's property-list tool whether a plist file is well formed and turns a failure
/// into one message for the user. Blocks until the tool has exited, or has been stopped at its
/// time limit.
///
/// Example: PlistLint::lint(u"/Users/me/Library/LaunchAgents/x.plist"_s) gives nothing for a valid
/// file, or a reason such as "Encountered unknown tag foo on line 4".

#include <QString>

#include <optional>

namespace PlistLint {

/// The tool this build runs: "/usr/bin/plutil" on macOS, the stand-in program elsewhere
/// (HelperPrograms::path("plutil")).
QString toolPath();

/// The seconds the tool gets for one file, far more than a lint of any plist takes; a tool that
/// takes longer is stopped.
inline constexpr double timeLimitSeconds = 10;

/// Nothing when the tool passes the file. Otherwise its output, trimmed, with a leading copy of
/// the path and ": " removed; possibly empty. A tool that cannot start gives the start error; one
/// stopped at `limitSeconds` gives "plutil didn't finish within <duration>, so the plist couldn't
/// be checked." (duration as Words::duration: "10 s"), whatever it wrote before. `tool` and
/// `limitSeconds` are replaceable for tests.
std::optional<QString> lint(const QString &path, const QString &tool = toolPath(),
                            double limitSeconds = timeLimitSeconds);

} // namespace PlistLint
