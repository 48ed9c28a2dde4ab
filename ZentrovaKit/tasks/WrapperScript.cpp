/*
 * Turns the embedded zsh script into its final text and puts it on disk as an executable file.
 * text() fills the placeholders once and keeps the result; install() makes the folder, compares
 * the file with that text, replaces it only if needed and then sets its mode, stopping at the
 * first step that fails.
 */
#include "tasks/WrapperScript.h"

#include "tasks/Files.h"

#include "launchd/Brand.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <filesystem>
#include <system_error>
#include <sys/stat.h>

namespace {

// The script is kept as pellimore-run.zsh beside this file; the build turns it into this literal.
const char scriptSource[] =
#include "tasks/WrapperScriptText.inc"
    ;

QString runName(const QString &lowercaseName)
{
    return lowercaseName + QStringLiteral("-run");
}

} // namespace

QString WrapperScript::fileName()
{
    return runName(Brand::lowercaseName());
}

const QStringList &WrapperScript::knownNames()
{
    // A function-local static is initialised once even when threads race, so the returned
    // reference stays valid for the rest of the program.
    static const QStringList names = [] {
        QStringList all{fileName()};
        for (const QString &former : Brand::formerLowercaseNames())
            all.append(runName(former));
        return all;
    }();
    return names;
}

const QString &WrapperScript::text()
{
    static const QString script = [] {
        QString built = QString::fromUtf8(scriptSource);
        // Each replace covers every occurrence of its placeholder, so the script can use one more
        // than once.
        built.replace(QStringLiteral("@PRODUCT@"), Brand::name());
        built.replace(QStringLiteral("@VERSION@"), QString::number(version));
        built.replace(QStringLiteral("@KEEP@"), QString::number(keep));
        return built;
    }();
    return script;
}

std::variant<QString, WrapperScript::InstallError> WrapperScript::install(const QString &binFolder,
                                                                          const QString &fileName)
{
    std::error_code made;
    // The error_code overload reports failure through `made` instead of throwing; a folder that
    // already exists is not an error.
    std::filesystem::create_directories(QFile::encodeName(binFolder).toStdString(), made);
    if (made)
        return InstallError{QString::fromStdString(made.message())};

    const QString target = QDir(binFolder).filePath(fileName);
    const QByteArray content = text().toUtf8();

    QFile current(target);
    const bool same = current.open(QIODevice::ReadOnly) && current.readAll() == content;
    current.close();
    if (!same) {
        if (const auto reason = Files::writeAtomically(target, content))
            return InstallError{*reason};
    }

    // Done even when the content matched, so a file that lost its execute permission is repaired
    // without being rewritten.
    if (::chmod(QFile::encodeName(target).constData(), 0755) != 0)
        return InstallError{QString::fromStdString(std::generic_category().message(errno))};
    return target;
}
