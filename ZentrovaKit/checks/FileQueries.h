#pragma once
/// What the job checks ask the machine: three questions about a path and the user's home folder.
/// The application passes `SystemFileQueries`; tests pass their own answers.
///
/// Example: SystemFileQueries files; files.isExecutableFile(u"/bin/ls"_s) gives true.

#include <QString>

class FileQueries {
public:
    virtual ~FileQueries() = default;

    /// Whether anything is at the path (symbolic links followed). A relative path is taken
    /// relative to the process's current folder.
    virtual bool exists(const QString &path) const = 0;
    /// Whether the path exists and is a folder.
    virtual bool isFolder(const QString &path) const = 0;
    /// Whether the path is a file (not a folder) that the user may execute.
    virtual bool isExecutableFile(const QString &path) const = 0;
    /// The user's home folder, without a trailing "/".
    virtual QString homePath() const = 0;
};

/// The answers of this machine's file system and the process's home folder.
class SystemFileQueries final : public FileQueries {
public:
    bool exists(const QString &path) const override;
    bool isFolder(const QString &path) const override;
    bool isExecutableFile(const QString &path) const override;
    QString homePath() const override;
};
