#pragma once
/// File operations that Qt's file classes do not offer in the form the library needs: a bounded
/// read of one regular file (the one reader of every file other programs or users can put in our
/// way), a move that never overwrites, a replace of a file or folder that leaves the
/// destination holding either the old item or the new one, never neither, and the opening of a
/// file to lock that nothing put at its path can hold up.
///
/// Example:
///     const Files::BoundedRead part = Files::readRegularFile(folder + u"/Info.json"_s, 524288);
///     if (part.status == Files::BoundedRead::Status::Read) use(part.data);
///     if (const auto failure = Files::replaceItem(destination, temporaryFolder)) report(*failure);

#include <QByteArray>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QFileDevice>
#include <QString>
#include <optional>
#include <variant>

namespace Files {

/// What a bounded read of one file gave.
struct BoundedRead {
    enum class Status {
        Read,       ///< `data` holds the whole file
        Missing,    ///< nothing is at the path (or a folder on the way is not a folder)
        NotRegular, ///< a folder, device, pipe or socket (after following links)
        TooBig,     ///< more bytes than the limit
        Failed,     ///< it could not be opened or read for another reason
    };
    Status status = Status::Failed;
    QByteArray data; ///< empty unless `status` is Read
    /// Why it was not read, in the system's words ("No such file or directory", "Is a directory",
    /// "Not a regular file"); empty when it was read or is too big.
    QString reason;
    /// The modification time (UTC) of what was opened, links followed; absent when nothing could
    /// be opened.
    std::optional<QDateTime> modified;

    bool operator==(const BoundedRead &) const = default;
};

/// Reads the file at `path` if it is a regular file of at most `limit` bytes. The file is opened
/// once and judged by what was opened (links are followed), it is never waited on (a pipe without
/// a writer is refused at once), and at most `limit` + 1 bytes are read, so a file that grows
/// while it is read, or claims a wrong size, is still refused as too big. A file that keeps its
/// size costs one open, one fstat and, with a buffer one byte larger than the file, one read.
[[nodiscard]] BoundedRead readRegularFile(const QString &path, qint64 limit);

/// The same for a path given in the file system's own bytes, exactly as a folder listing gave it.
[[nodiscard]] BoundedRead readRegularNativeFile(const QByteArray &nativePath, qint64 limit);

/// Writes `data` to `path` completely or not at all: into a temporary file beside it that replaces
/// the old file only once every byte is on disk, so a reader sees the old file or the new one.
/// What is at `path` is replaced by name: a link there becomes a regular file and what it pointed
/// to stays as it was. A regular file's mode is kept; a new file gets `newFileMode` when given,
/// else the usual mode (0666), less the umask either way. Nothing on success, else the failure's
/// description.
[[nodiscard]] std::optional<QString> writeAtomically(const QString &path, const QByteArray &data,
                                                     std::optional<QFileDevice::Permissions> newFileMode = std::nullopt);

/// Why writeAtomically(path, data) would fail now, with nothing changed: the folder would not take
/// the new file (no right to, a read-only file system), or the disk, the quota or the process's
/// file-size limit would not take its bytes. Writes them into a new file beside `path`, as
/// writeAtomically does, and removes it again. Nothing when they were taken. Lets a caller find
/// out before a step it cannot undo whether the save after it can be made.
[[nodiscard]] std::optional<QString> checkWritable(const QString &path, const QByteArray &data);

/// Removes from `folder` what writeAtomically leaves there when its process is killed before the
/// new file is renamed into place: hidden files named as it names them, which nothing reads. Only
/// for a folder whose writers are known to be gone (each held a lock the caller holds now): a
/// live writer's file would be taken from under it. Folders of that name are left alone.
void removeUnfinishedWrites(const QString &folder);

/// Whether anything is at `path`, a link itself counting (a broken link exists).
bool itemExists(const QString &path);

/// Removes the file, link or folder (with everything in it) at `path`; links are removed, never
/// followed. Nothing on success or when nothing was there, else the failure's description.
[[nodiscard]] std::optional<QString> removeItem(const QString &path);

/// Renames `from` to `to` on the same volume, refusing to overwrite anything at `to`. Nothing on
/// success, else the failure's description ("“name” couldn't be moved: <reason>.").
[[nodiscard]] std::optional<QString> moveItem(const QString &from, const QString &to);

/// Puts the item at `replacement` in place of the item at `destination` (both on one volume; any
/// kind of item: a non-empty folder too). The old item is renamed aside, the new one moved in,
/// and the old one removed; when the first two steps fail the old item is put back, so
/// `destination` then holds it unchanged and `replacement` stays where it was. A failure to remove
/// the old item after the new one is in place is not reported: the new item stays, and what is
/// left of the old one stays hidden beside it. With nothing at `destination` this is `moveItem`.
/// Nothing on success, else the failure's description ("“name” couldn't be replaced: <reason>.").
[[nodiscard]] std::optional<QString> replaceItem(const QString &destination, const QString &replacement);

/// Opens the file at `path` to hold a lock on (flock or fcntl), creating it (mode 0600) when missing. A
/// regular file there is opened as it is. No pipe is waited on and no link is followed: anything
/// else at `path` (a link, a pipe, a socket, a folder) is removed and a new empty file made in its
/// place. Claimants that do this at the same moment all open the one new file, which stays at the
/// path: a regular file at the path is never removed, and anything else is replaced by one claimant
/// at a time, under a lock on the folder; a claimant that finds another replacing it looks for the
/// new file again after short pauses, 10 s at most. The descriptor (close-on-exec; the caller
/// closes it, which lets go of any lock on it), or the failure's description.
[[nodiscard]] std::variant<int, QString> openLockFile(const QString &path);

/// Takes the flock `operation` (LOCK_SH or LOCK_EX) on `descriptor`, waiting for other holders
/// until `deadline` at most (and trying once even when it has passed): flock has no time limit of
/// its own, so it is tried again after short pauses. 0, or why the lock was not had (EWOULDBLOCK:
/// another held it all along).
[[nodiscard]] int lockBefore(int descriptor, int operation, const QDeadlineTimer &deadline);

} // namespace Files
