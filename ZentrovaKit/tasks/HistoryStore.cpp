#include "tasks/HistoryStore.h"

#include "tasks/Files.h"
#include "text/Text.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>

#include <algorithm>
#include <filesystem>
#include <system_error>

// The wrapper's own rule for "--label"; "." and ".." begin with "." and so are refused too. A
// control character (NUL among them) could not have named a history folder the wrapper wrote.
bool HistoryStore::namesFolder(const QString &label)
{
    return !label.isEmpty() && !label.contains(QLatin1Char('/')) && !label.startsWith(QLatin1Char('.'))
        && std::none_of(label.cbegin(), label.cend(), [](QChar c) { return c.category() == QChar::Other_Control; });
}

namespace {

// Orders texts as Unicode text: by the code points of their canonical forms, so a name written
// composed and the same name written decomposed sort alike.
bool unicodeLess(const QString &a, const QString &b)
{
    return Text::codePointLess(Text::canonical(a), Text::canonical(b));
}

QString decodeLeniently(QByteArrayView bytes)
{
    QStringDecoder lenient(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    return lenient.decode(bytes);
}

// The record's text: header lines strictly as UTF-8, the name and the output section leniently.
// The name comes to the wrapper as bytes and is written as it came. The wrapper keeps the last
// 4,096 bytes of output, which may begin inside a character; reading that strictly would drop
// the newest run, often the failed one. Broken leading bytes are dropped and any other broken
// sequence in the name or the output becomes U+FFFD.
std::optional<QString> decodeRecord(const QByteArray &bytes)
{
    const QByteArrayView marker("--- output ---");
    const QByteArrayView nameKey("name=");
    QString text;
    qsizetype lineStart = 0;
    qsizetype headerEnd = bytes.size();
    while (lineStart < bytes.size()) {
        qsizetype lineEnd = bytes.indexOf('\n', lineStart);
        if (lineEnd < 0)
            lineEnd = bytes.size();
        const QByteArrayView line = QByteArrayView(bytes).sliced(lineStart, lineEnd - lineStart);
        if (line == marker) {
            headerEnd = lineEnd;
            text += QLatin1String(marker);
            break;
        }
        if (line.startsWith(nameKey) && lineStart > 0) {
            text += decodeLeniently(line);
        } else {
            const std::optional<QString> strict = Text::decodeUtf8Strictly(line.toByteArray());
            if (!strict)
                return std::nullopt;
            text += *strict;
        }
        if (lineEnd < bytes.size())
            text += QLatin1Char('\n');
        lineStart = lineEnd + 1;
    }
    if (headerEnd >= bytes.size())
        return text;

    QByteArrayView output = QByteArrayView(bytes).sliced(headerEnd + 1);
    for (int dropped = 0; dropped < 3 && !output.isEmpty() && (quint8(output.front()) & 0xC0) == 0x80; ++dropped)
        output = output.sliced(1);
    text += QLatin1Char('\n');
    text += decodeLeniently(output);
    return text;
}

QString errorText(const QString &path, const std::error_code &error)
{
    return QStringLiteral("Couldn't remove %1: %2").arg(path, QString::fromStdString(error.message()));
}

} // namespace

QList<RunRecord> HistoryStore::runs(const QString &label, qsizetype limit) const
{
    if (limit <= 0 || !namesFolder(label))
        return {};
    const QDir folder(QDir(root).filePath(label));
    QList<RunRecord> records;
    for (const QString &name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (!name.endsWith(QStringLiteral(".run")) || name.startsWith(QLatin1Char('.')))
            continue;
        // Anyone may put anything there: a pipe would hang the read, a link to a device never end.
        const Files::BoundedRead read = Files::readRegularFile(folder.filePath(name), recordSizeLimit);
        if (read.status != Files::BoundedRead::Status::Read)
            continue;
        const std::optional<QString> text = decodeRecord(read.data);
        if (!text)
            continue;
        if (std::optional<RunRecord> record = RunRecord::parse(*text, name))
            records.append(std::move(*record));
    }
    std::sort(records.begin(), records.end(), [](const RunRecord &a, const RunRecord &b) {
        if (a.start != b.start)
            return a.start > b.start;
        const qint64 attemptA = a.attempt.value_or(1);
        const qint64 attemptB = b.attempt.value_or(1);
        if (attemptA != attemptB)
            return attemptA > attemptB;
        return unicodeLess(b.id, a.id);
    });
    if (records.size() > limit)
        records.resize(limit);
    return records;
}

std::optional<RunRecord> HistoryStore::latest(const QString &label) const
{
    const QList<RunRecord> newest = runs(label, 1);
    if (newest.isEmpty())
        return std::nullopt;
    return newest.first();
}

QStringList HistoryStore::labels() const
{
    QStringList names;
    for (const QString &name : QDir(root).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        if (!name.startsWith(QLatin1Char('.')))
            names.append(name);
    }
    std::sort(names.begin(), names.end(), unicodeLess);
    return names;
}

std::optional<QString> HistoryStore::clear(const QString &label) const
{
    if (!namesFolder(label))
        return std::nullopt;
    const QString path = QDir(root).filePath(label);
    const std::filesystem::path entry(QFile::encodeName(path).toStdString());
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::symlink_status(entry, error);
    if (status.type() == std::filesystem::file_type::not_found)
        return std::nullopt;
    if (error)
        return errorText(path, error);
    // remove_all removes a symbolic link itself and never what it points to.
    std::filesystem::remove_all(entry, error);
    if (error)
        return errorText(path, error);
    return std::nullopt;
}
