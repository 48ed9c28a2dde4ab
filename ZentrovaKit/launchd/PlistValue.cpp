/*
 * Keeps dictionary entries in a vector, which fixes their order, and adds a hash from key to
 * position once there are enough of them. Lookup, insertion, removal and comparison all go through
 * find(), so insert() and remove() must keep the hash in step with the vector. The rest builds a
 * value by choosing the variant alternative, and reads scalars back without converting between
 * types.
 */
#include "launchd/PlistValue.h"

qsizetype PlistDictionary::find(const QString &key) const
{
    // An empty hash means "not built", not "no keys", so the scan below must stay.
    if (!m_index.isEmpty())
        return m_index.value(key, -1);
    for (size_t position = 0; position < m_entries.size(); ++position) {
        if (m_entries[position].first == key)
            return qsizetype(position);
    }
    return -1;
}

const PlistValue *PlistDictionary::value(const QString &key) const
{
    const qsizetype position = find(key);
    // The pointer leads into the vector: adding a new key or removing one can invalidate it.
    return position < 0 ? nullptr : &m_entries[size_t(position)].second;
}

void PlistDictionary::insert(const QString &key, PlistValue value)
{
    if (const qsizetype position = find(key); position >= 0) {
        m_entries[size_t(position)].second = std::move(value);
        return;
    }
    m_entries.emplace_back(key, std::move(value));
    if (!m_index.isEmpty()) {
        // The entry is already appended, so its position is size() - 1.
        m_index.insert(key, size() - 1);
    } else if (size() >= indexFrom) {
        // The 16th new key gets here and indexes positions 0 to 15, itself included.
        m_index.reserve(size());
        for (qsizetype position = 0; position < size(); ++position)
            m_index.insert(m_entries[size_t(position)].first, position);
    }
}

bool PlistDictionary::remove(const QString &key)
{
    const qsizetype position = find(key);
    if (position < 0)
        return false;
    m_entries.erase(m_entries.begin() + position);
    if (!m_index.isEmpty()) {
        m_index.remove(key);
        // Erasing moved every later entry down by one: after removing position 3, a stored 5 must
        // become 4.
        for (auto &index : m_index) {
            if (index > position)
                --index;
        }
    }
    return true;
}

void PlistDictionary::reserve(qsizetype size)
{
    // A negative size would turn into a huge size_t.
    if (size > 0)
        m_entries.reserve(size_t(size));
}

QStringList PlistDictionary::keys() const
{
    QStringList keys;
    keys.reserve(size());
    for (const Entry &entry : m_entries)
        keys.append(entry.first);
    return keys;
}

bool PlistDictionary::operator==(const PlistDictionary &other) const
{
    if (size() != other.size())
        return false;
    // With equal sizes and unique keys, checking one direction is enough.
    for (const Entry &entry : m_entries) {
        const PlistValue *theirs = other.value(entry.first);
        if (!theirs || !(*theirs == entry.second))
            return false;
    }
    return true;
}

// Without the explicit QString the variant would start as its first alternative, a dictionary.
PlistValue::PlistValue()
    : m_value(QString())
{
}

PlistValue::PlistValue(PlistDictionary dictionary)
    : m_value(std::move(dictionary))
{
}

PlistValue::PlistValue(PlistArray array)
    : m_value(std::move(array))
{
}

PlistValue::PlistValue(QString string)
    : m_value(std::move(string))
{
}

PlistValue PlistValue::integer(qint64 value)
{
    PlistValue result;
    result.m_value = value;
    return result;
}

PlistValue PlistValue::real(double value)
{
    PlistValue result;
    result.m_value = value;
    return result;
}

PlistValue PlistValue::boolean(bool value)
{
    PlistValue result;
    result.m_value = value;
    return result;
}

PlistValue PlistValue::date(QDateTime value)
{
    PlistValue result;
    result.m_value = std::move(value);
    return result;
}

PlistValue PlistValue::data(QByteArray value)
{
    PlistValue result;
    result.m_value = std::move(value);
    return result;
}

std::optional<qint64> PlistValue::asInteger() const
{
    if (const qint64 *value = std::get_if<qint64>(&m_value))
        return *value;
    return std::nullopt;
}

std::optional<double> PlistValue::asReal() const
{
    // An integer 1 gives nothing here, not 1.0.
    if (const double *value = std::get_if<double>(&m_value))
        return *value;
    return std::nullopt;
}

std::optional<bool> PlistValue::asBoolean() const
{
    // A stored false comes back as an engaged optional, so callers must test the contained value
    // too.
    if (const bool *value = std::get_if<bool>(&m_value))
        return *value;
    return std::nullopt;
}
