#pragma once
/// One property-list value of our own: a dictionary (keys kept in insertion order), an array, a
/// string, a 64-bit signed integer, a real, a boolean, a date or data. The readers and the writer
/// in Plist.h turn bytes into these values and back; nothing else in the library sees libplist.
///
/// Example:
///     PlistDictionary job;
///     job.insert(u"Label"_s, PlistValue(u"local.backup"_s));
///     job.insert(u"RunAtLoad"_s, PlistValue::boolean(true));
///     if (const QString *label = PlistValue(job).asDictionary()->value(u"Label"_s)->asString()) ...

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

class PlistValue;

/// A plist array.
using PlistArray = QList<PlistValue>;

/// A plist dictionary: unique keys in the order they were first inserted (the order the writer
/// uses). Two dictionaries are equal when they hold the same keys with equal values, whatever
/// the order.
class PlistDictionary
{
public:
    using Entry = std::pair<QString, PlistValue>;

    qsizetype size() const;
    bool isEmpty() const;
    bool contains(const QString &key) const { return find(key) >= 0; }

    /// The value under `key`, or nullptr when there is none.
    const PlistValue *value(const QString &key) const;

    /// Sets `key` to `value`: an existing key keeps its place, a new one goes to the end.
    void insert(const QString &key, PlistValue value);

    /// Removes `key`; false when it was not there.
    bool remove(const QString &key);

    /// Makes room for `size` entries in all.
    void reserve(qsizetype size);

    /// The keys in their order.
    QStringList keys() const;

    /// The entries in their order, for iteration: `for (const auto &[key, value] : dict.entries())`.
    const std::vector<Entry> &entries() const { return m_entries; }

    bool operator==(const PlistDictionary &other) const;

private:
    // Most dictionaries hold a handful of keys, where comparing them one by one beats hashing;
    // past this size a hash keeps lookups (and the readers' duplicate checks) constant-time.
    static constexpr qsizetype indexFrom = 16;

    // The position of `key` in the entries, or -1.
    qsizetype find(const QString &key) const;

    std::vector<Entry> m_entries;
    QHash<QString, qsizetype> m_index; // empty until the dictionary reaches `indexFrom` keys
};

class PlistValue
{
public:
    enum class Type { Dictionary, Array, String, Integer, Real, Boolean, Date, Data };

    /// An empty string.
    PlistValue();
    PlistValue(PlistDictionary dictionary);
    PlistValue(PlistArray array);
    PlistValue(QString string);
    /// Not a string: a `const char *` would silently become a boolean.
    PlistValue(const char *) = delete;

    static PlistValue integer(qint64 value);
    static PlistValue real(double value);
    static PlistValue boolean(bool value);
    /// A date; kept to the second in UTC by the writer, as the XML format holds it.
    static PlistValue date(QDateTime value);
    static PlistValue data(QByteArray value);

    Type type() const { return Type(m_value.index()); }

    /// Each accessor gives the value when it is of that type, else nullptr or nothing: data read
    /// from outside is never trusted for type.
    const PlistDictionary *asDictionary() const { return std::get_if<PlistDictionary>(&m_value); }
    const PlistArray *asArray() const { return std::get_if<PlistArray>(&m_value); }
    const QString *asString() const { return std::get_if<QString>(&m_value); }
    std::optional<qint64> asInteger() const;
    std::optional<double> asReal() const;
    std::optional<bool> asBoolean() const;
    const QDateTime *asDate() const { return std::get_if<QDateTime>(&m_value); }
    const QByteArray *asData() const { return std::get_if<QByteArray>(&m_value); }

    /// Same type and equal content (reals by ==, so NaN differs from itself).
    bool operator==(const PlistValue &other) const = default;

private:
    // The order matches Type.
    std::variant<PlistDictionary, PlistArray, QString, qint64, double, bool, QDateTime, QByteArray> m_value;
};

// Defined here, where PlistValue is complete: the entries' type needs it.
inline qsizetype PlistDictionary::size() const
{
    return qsizetype(m_entries.size());
}

inline bool PlistDictionary::isEmpty() const
{
    return m_entries.empty();
}
