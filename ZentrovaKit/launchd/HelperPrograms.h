#pragma once
/// Where the programs that come with this one are: the background agent and, off macOS, the
/// launchctl and plutil stand-ins. They sit together in one folder, "libexec/pellimore" (the
/// build's setting PELLIMORE_HELPERS_DIR), below the installation's root, and the application sits
/// in "bin" beside it; the build folder is laid out the same way. So each program finds the others
/// from its own folder, wherever the whole was built or installed, and no program names a folder
/// of the machine it was built on.
///
/// Example: for "/usr/local/bin/Zentrova" and for "/usr/local/libexec/pellimore/PellimoreAgent"
/// alike, HelperPrograms::path(u"launchctl"_s) gives "/usr/local/libexec/pellimore/launchctl".

#include <QString>

namespace HelperPrograms {

/// `name` among the helpers seen from a program in `programFolder`: in that folder itself when it
/// is the helpers' folder (its path ends in "libexec/pellimore"), otherwise in
/// "<programFolder>/../libexec/pellimore". The path is cleaned; nothing is looked up on disk, so a
/// missing helper is reported where it belongs.
QString pathFrom(const QString &programFolder, const QString &name);

/// `name` seen from the running program: pathFrom(QCoreApplication::applicationDirPath(), name).
/// The program's folder is read once, by the first call, which needs the application object.
QString path(const QString &name);

} // namespace HelperPrograms
