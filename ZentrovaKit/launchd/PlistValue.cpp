#include "launchd/PlistValue.h"

const PlistValue *PlistDictionary::value(const QString &key) const
{
    const auto found = m_index.constFind(key);
    return found == m_index.constEnd() ? nullptr : &m_entries[size_t(*found)].second;
}

void PlistDictionary::insert(const QString &key, PlistValue value)
{
    const auto found = m_index.constFind(key);
    if (found != m_index.constEnd()) {
        m_entries[size_t(*found)].second = std::move(value);
        return;
    }
    m_index.insert(key, qsizetype(m_entries.size()));
    m_entries.emplace_back(key, std::move(value));
}

bool PlistDictionary::remove(const QString &key)
{
    const auto found = m_index.constFind(key);
    if (found == m_index.constEnd())
        return false;
    const qsizetype position = *found;
    m_entries.erase(m_entries.begin() + position);
    m_index.erase(found);
    for (auto &index : m_index) {
        if (index > position)
            --index;
    }
    return true;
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
    for (const Entry &entry : m_entries) {
        const PlistValue *theirs = other.value(entry.first);
        if (!theirs || !(*theirs == entry.second))
            return false;
    }
    return true;
}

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
    if (const double *value = std::get_if<double>(&m_value))
        return *value;
    return std::nullopt;
}

std::optional<bool> PlistValue::asBoolean() const
{
    if (const bool *value = std::get_if<bool>(&m_value))
        return *value;
    return std::nullopt;
}
