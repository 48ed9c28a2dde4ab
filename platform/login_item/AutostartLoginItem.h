#pragma once
/// The Linux stand-in for the platform's login-item service, for one background agent: an XDG
/// autostart entry ("<autostart folder>/<label>.desktop") that starts the agent at every login,
/// and the same start through launchctl at once, so the agent runs now and launchctl lists it as
/// running. Starting is a bootstrap and, when launchctl refuses that because the label is loaded
/// already, a kickstart when it is loaded from this copy's plist (an agent still listed as loaded
/// from before a shutdown), or a bootout and a second bootstrap when it is loaded from another
/// copy's (an installation, or a build folder removed since), so the agent that runs is always
/// this copy's. Turning on succeeds only when this copy's agent then runs. A turn-on that cannot
/// work (this copy's plist is not the agent's job, the program it names cannot run, the user has
/// disabled the label) is refused before anything is changed; one that fails all the same leaves
/// the agent that was loaded loaded, and running if it ran: another copy's agent is loaded again
/// (and started, if it ran) when launchctl refuses this copy's plist or this copy's agent does
/// not run, or when a bootout of it that failed stopped it all the same; the autostart entry that
/// was there goes back. The plist is the agent's own launchd plist, looked up by its name in the
/// agent program's folder, where the build and the installation put it; the platform's service
/// likewise finds it by name in the application bundle. Nothing here writes a plist.
///
/// Status values are the login-item service's: 0 not registered, 1 enabled (the autostart entry
/// starts an agent whose files are all there), 3 not found (the entry names a launchctl, plist or
/// agent program that is gone, or there is no entry and this copy's agent program or its plist is
/// missing). Linux has no approval step, so 2 (requires approval) never occurs. The settings of
/// login items are the autostart folder.
///
/// Example:
///     AutostartLoginItem item({label, agentProgram, plistName, autostartFolder, launchctlProgram, uid}, launchctl);
///     if (const auto error = item.registerAgent()) show(*error);

#include "launchd/Launchctl.h"

#include <QString>
#include <QStringList>

#include <optional>

class AutostartLoginItem final
{
public:
    struct Setup {
        QString label;             ///< the agent's launchd label, also the entry's file name
        QString agentProgram;      ///< the agent's executable
        QString plistName;         ///< the agent's launchd plist, in the agent program's folder
        QString autostartFolder;   ///< "~/.config/autostart" (XDG_CONFIG_HOME/autostart)
        QString launchctlProgram;  ///< the launchctl the autostart entry runs at login
        uint uid = 0;
        bool operator==(const Setup &) const = default;
    };

    /// `launchctl` must outlive the item.
    AutostartLoginItem(Setup setup, Launchctl &launchctl);
    AutostartLoginItem(const AutostartLoginItem &) = delete;
    AutostartLoginItem &operator=(const AutostartLoginItem &) = delete;

    /// The entry as it is written: 1 when it exists and what it runs is all there (whichever copy
    /// of the program wrote it), 3 when it exists but something it runs is gone or it cannot be
    /// read. Without an entry, 3 when this copy's agent program or its plist is missing, else 0.
    int status() const;

    /// First checks, changing nothing, that this copy's agent can load and run: its plist reads
    /// (LaunchJob::load) as a job with this label that names a program, that program can run (as
    /// the status judges the program of an entry), and "print-disabled" shows no override that
    /// disables the label. Then writes the autostart entry and bootstraps the agent's plist into
    /// "gui/<uid>". When that is refused, asks launchctl ("print") which plist "gui/<uid>/<label>"
    /// is loaded from: from this one (the same file, however its path is spelt), it kickstarts the
    /// label; from another, it boots the label out and bootstraps this plist again. Whichever
    /// way, it succeeds only when "print" then shows the label loaded from this plist with a pid.
    /// When the second bootstrap is refused, or this copy's agent it loaded does not run (which is
    /// then booted out), the other copy's plist is bootstrapped again and, when "print" gave its
    /// agent a pid, kickstarted. When launchctl fails the bootout of the other copy's agent,
    /// "print" shows whether that agent still runs: one no longer loaded from its plist is put
    /// back the same way, one still loaded from it without the pid it had is kickstarted.
    ///
    /// Gives the reason, without a closing full stop, when the program or its plist is missing, a
    /// check fails ("the agent's plist names <path>, which isn't there", say), the entry cannot be
    /// written, launchctl fails a step (then its answer to that step; to the first bootstrap when
    /// the label is not loaded or launchctl cannot say from where), or the agent does not run
    /// ("the agent loaded from <plist> isn't running: launchctl recorded exit <n>"), followed by
    /// "; the agent loaded from <path> couldn't be loaded again: <answer>" (or "started again")
    /// when the other copy's agent cannot be put back; nothing on success. A failed check writes
    /// nothing. A failed register writes back the entry that was there, byte for byte,
    /// when it was a regular file it could read (at most entrySizeLimit bytes), so another copy
    /// whose agent runs on still reads as enabled; otherwise, or when that write fails (the reason
    /// then ends with "; the autostart entry it replaced couldn't be put back: <why>"), it removes
    /// its own, and status is "not registered".
    std::optional<QString> registerAgent();

    /// Removes the autostart entry and boots the agent out of "gui/<uid>" (an agent that is not
    /// loaded, status 113, counts as success). Gives the reason when the entry cannot be removed,
    /// or when launchctl fails the bootout with any other status (it refused the call, or the call
    /// passed its time limit): then what launchctl said, trimmed, or "launchctl bootout exited with
    /// status <n>" when it said nothing, without a closing full stop. The agent runs on then, so
    /// the entry that was there is written back, byte for byte, when it was a regular file it could
    /// read (at most entrySizeLimit bytes), and the status reads on as before; when that write
    /// fails, the reason ends with "; the autostart entry couldn't be put back: <why>".
    std::optional<QString> unregisterAgent();

    QString entryPath() const;  ///< the autostart entry's path
    QString plistPath() const;  ///< the agent plist's path: its name in the agent program's folder
    const Setup &setup() const { return m_setup; }

    /// The autostart entry's text for these settings: its Exec line runs "/bin/sh" with a fixed
    /// script that bootstraps and, failing that, kickstarts, and hands it launchctl, the domain,
    /// the plist and the label as arguments, each quoted.
    static QByteArray desktopEntry(const Setup &setup, const QString &plistPath);

    /// The arguments of a desktop entry's Exec line as a desktop reads them: the string escapes of
    /// the value first, then the double quotes with their backslash escapes, then "%%" as a
    /// percent sign. Empty when the entry has no Exec key.
    static QStringList execArguments(const QByteArray &entry);

    /// No autostart entry of ours comes near this; a larger file is not read.
    static constexpr qint64 entrySizeLimit = 64 * 1024;

private:
    QString domain() const;  ///< "gui/<uid>"

    Setup m_setup;
    Launchctl &m_launchctl;
};
