#pragma once
/// The reader of the History folder that the run wrapper fills: one folder per task label, one
/// run record per try. Every call reads the disk afresh; reading never fails (missing folders and
/// damaged records are skipped), only clear() reports an error.
///
/// Labels come from any launchd job on the Mac, other apps' included, so a label is used only
/// when it is one plain path component (not empty, no "/", not beginning with ".", no control
/// character), the rule the wrapper applies to its "--label"; any other label reads as no history
/// and clears nothing.
///
/// Example:
///     const HistoryStore store{support + QStringLiteral("/History")};
///     const QList<RunRecord> recent = store.runs(QStringLiteral("local.pellimore.backup"), 50);

#include "tasks/RunRecord.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

struct HistoryStore {
    QString root; ///< the history root folder, "History" in the support folder

    bool operator==(const HistoryStore &) const = default;

    /// The most bytes a record file may hold to be read: a header and 4,096 bytes of output take
    /// far less, whatever the task's name.
    static constexpr qint64 recordSizeLimit = 1024 * 1024;

    /// The label's records, newest first (later start first; for equal starts the higher attempt,
    /// an absent one counting as 1; then the greater file name), at most `limit`. Files whose
    /// names begin with "." or do not end in ".run", files that are not regular files (links
    /// followed) or are larger than `recordSizeLimit`, unreadable files and records that do not
    /// parse are left out; no file is ever waited on. The header must be valid UTF-8, except the
    /// name, which the wrapper takes as given; the name and the output tail, which the wrapper cuts
    /// at a byte count, are decoded leniently so that neither ever loses the record.
    QList<RunRecord> runs(const QString &label, qsizetype limit) const;

    /// Whether the label is one plain path component, the only labels the store reads and clears.
    static bool namesFolder(const QString &label);

    /// The newest record of the label, if any.
    std::optional<RunRecord> latest(const QString &label) const;

    /// The names in the root folder (folders or not) that do not begin with ".", sorted; empty
    /// when the root cannot be listed.
    QStringList labels() const;

    /// Removes the label's entry in the root with everything inside it (a symbolic link is
    /// removed, not followed). Nothing happens when there is no such entry or the label is not a
    /// plain path component. Gives the file system's error when the removal fails.
    [[nodiscard]] std::optional<QString> clear(const QString &label) const;
};
