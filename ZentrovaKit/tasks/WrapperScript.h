#pragma once
/// The run wrapper: the zsh script through which launchd runs every task. It tests the task's
/// conditions, runs the command with its retries and writes one run record per try into
/// "History/<label>" of the support folder. This namespace holds its names, version, how many
/// records it keeps, its text, and the installer the task service calls on every save.
///
/// Example:
///     const auto installed = WrapperScript::install(support + "/bin", WrapperScript::fileName());
///     if (const auto *path = std::get_if<QString>(&installed)) useWrapper(*path);

#include <QString>
#include <QStringList>
#include <variant>

namespace WrapperScript {

/// The version written as the second word of every record's first line ("pellimore-run 2").
inline constexpr int version = 2;

/// The number of run records the wrapper keeps per task; older ones are deleted after each run.
inline constexpr int keep = 50;

/// The wrapper's file name today: the product's lower-case name + "-run" ("pellimore-run").
QString fileName();

/// Every file name the wrapper has had, current name first: {"pellimore-run", "zentrova-run"}.
const QStringList &knownNames();

/// The whole script, beginning "#!/bin/zsh". It is fixed: everything task-specific comes in as
/// options. Built once, on first use, also when several threads ask at the same time.
const QString &text();

/// Why an install failed: the platform's description of the file system error of the step that
/// went wrong ("Not a directory"), for the caller to put in its own sentence.
struct InstallError {
    QString message;
    bool operator==(const InstallError &) const = default;
};

/// Writes text() as `fileName` into `binFolder` (made with any missing parents) and sets the
/// file's mode to 0755. The file is rewritten, atomically, only when its bytes differ; a missing
/// or unreadable file counts as different. The mode is set on every call. Gives the file's path,
/// or the error of the step that failed.
[[nodiscard]] std::variant<QString, InstallError> install(const QString &binFolder, const QString &fileName);

} // namespace WrapperScript
