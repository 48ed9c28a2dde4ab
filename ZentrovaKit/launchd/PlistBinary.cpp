// The binary property-list reader. libplist decodes the objects, but it trusts the file: it
// follows offsets and references wherever they point, recurses once per nesting level and
// decodes a shared object again for every reference to it, so a few hundred hostile bytes can
// read out of bounds, exhaust the stack or expand into gigabytes. The walk below checks the
// whole object graph first and hands libplist only what it can decode safely. The objects nearly
// every file holds are then decoded straight from the checked bytes, which costs a fraction of
// libplist's tree; libplist decodes the rest.
#include "launchd/PlistBinary.h"

#include <QHashFunctions>
#include <QTimeZone>
#include <QVarLengthArray>
#include <QtEndian>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <vector>
#include <limits>
#include <plist/plist.h>

namespace {

// What the decoded tree may cost: every object counts a fixed overhead plus its payload bytes.
// Real launchd jobs cost a few kilobytes; this bounds memory for data that references one large
// object many times.
constexpr quint64 maximumCost = 32 * 1024 * 1024;
constexpr quint64 objectOverhead = 64;

const QString damaged = QStringLiteral("The binary property list is damaged");

PlistError failure(const QString &why)
{
    return PlistError{damaged + QStringLiteral(": ") + why + u'.'};
}

class Validator
{
public:
    explicit Validator(const QByteArray &bytes)
        : m_data(reinterpret_cast<const quint8 *>(bytes.constData()))
        , m_size(quint64(bytes.size()))
    {
    }

    quint64 topObject() const { return m_topObject; }

    // Empty when the graph is safe to decode, else why not.
    QString check()
    {
        if (m_size < 8 + 32)
            return QStringLiteral("it is too short");
        const quint8 *trailer = m_data + m_size - 32;
        m_offsetSize = trailer[6];
        m_referenceSize = trailer[7];
        const quint64 objectCount = readNumber(trailer + 8, 8);
        const quint64 topObject = readNumber(trailer + 16, 8);
        m_topObject = topObject;
        m_tableStart = readNumber(trailer + 24, 8);
        if (!isWordSize(m_offsetSize) || !isWordSize(m_referenceSize))
            return QStringLiteral("its trailer is invalid");
        if (objectCount == 0 || topObject >= objectCount)
            return QStringLiteral("its top object is missing");
        if (m_tableStart < 8 || m_tableStart > m_size - 32
            || objectCount > (m_size - 32 - m_tableStart) / m_offsetSize)
            return QStringLiteral("its offset table is out of bounds");
        m_objectCount = objectCount;
        m_state.assign(size_t(objectCount), Unvisited);
        m_cost.assign(size_t(objectCount), 0);
        m_height.assign(size_t(objectCount), 0);
        m_quick.assign(size_t(objectCount), false);
        return walk(topObject);
    }

    // Called after check() passed: whether decode() gives the whole value, every object in the
    // graph being one it decodes itself.
    bool isQuicklyDecodable() const { return m_quick[size_t(m_topObject)]; }

    // Called once isQuicklyDecodable() holds: the value of `object`, decoded as libplist decodes
    // it (see PlistBinary::readQuickly). The checks bound the recursion and the size of the
    // result. When `wanted` is given, the values of the top dictionary's keys it refuses are left
    // out as empty dictionaries, their objects neither decoded nor allocated.
    std::optional<PlistValue> decode(quint64 object, const Plist::KeyFilter *wanted = nullptr) const
    {
        Object info;
        quint64 at = 0;
        if (!describe(object, info).isEmpty() || !objectOffset(object, at))
            return std::nullopt;
        const quint8 low = m_data[at] & 0xF;
        const quint8 *content = m_data + at + 1;
        switch (info.kind) {
        case 0x0:
            return PlistValue::boolean(low == 0x9);
        case 0x1:
            if (low > 3) // 128-bit integers
                return std::nullopt;
            return PlistValue::integer(qint64(readNumber(content, quint64(1) << low))); // two's complement
        case 0x2:
            if (low == 2)
                return PlistValue::real(double(qFromBigEndian<float>(content)));
            return PlistValue::real(qFromBigEndian<double>(content));
        case 0x4:
            return PlistValue::data(QByteArray(reinterpret_cast<const char *>(m_data + info.contentAt), qsizetype(info.contentLength)));
        case 0x5:
        case 0x6:
            if (auto text = textOf(info))
                return PlistValue(std::move(*text));
            return std::nullopt;
        case 0xA: {
            PlistArray array;
            array.reserve(qsizetype(info.referenceCount));
            for (quint64 i = 0; i < info.referenceCount; ++i) {
                auto value = decode(child(info, i));
                if (!value)
                    return std::nullopt;
                array.append(std::move(*value));
            }
            return PlistValue(std::move(array));
        }
        case 0xD: {
            const quint64 count = info.referenceCount / 2;
            PlistDictionary dictionary;
            dictionary.reserve(qsizetype(count));
            for (quint64 i = 0; i < count; ++i) {
                Object keyInfo;
                if (!describe(child(info, i), keyInfo).isEmpty())
                    return std::nullopt;
                // The walk found the keys distinct: no lookup before each insert.
                std::optional<QString> key = textOf(keyInfo);
                if (!key)
                    return std::nullopt;
                if (wanted && !(*wanted)(*key)) {
                    dictionary.insert(*key, PlistValue(PlistDictionary()));
                    continue;
                }
                auto value = decode(child(info, count + i));
                if (!value)
                    return std::nullopt;
                dictionary.insert(*key, std::move(*value));
            }
            return PlistValue(std::move(dictionary));
        }
        default: // dates and UIDs
            return std::nullopt;
        }
    }

    // Called after check() passed: whether a one-byte string in the graph holds a zero byte,
    // which libplist would cut off there.
    bool cutByLibplist() const
    {
        for (quint64 object = 0; object < m_objectCount; ++object) {
            Object info;
            if (m_state[size_t(object)] != Done || !describe(object, info).isEmpty() || info.kind != 0x5)
                continue;
            if (std::memchr(m_data + info.contentAt, 0, size_t(info.contentLength)))
                return true;
        }
        return false;
    }

private:
    enum State : quint8 { Unvisited, Open, Done };

    struct Object
    {
        quint8 kind = 0;          // high nibble of the marker
        quint8 low = 0;           // low nibble of the marker
        quint64 payload = 0;      // bytes the decoded value holds
        quint64 referencesAt = 0; // where its references start, for arrays and dictionaries
        quint64 referenceCount = 0;
        quint64 contentAt = 0;    // where a string's characters start
        quint64 contentLength = 0;
    };

    struct Frame
    {
        quint64 object;
        quint64 nextChild;
        Object info;
    };

    static bool isWordSize(quint8 size) { return size == 1 || size == 2 || size == 4 || size == 8; }

    static quint64 readNumber(const quint8 *at, quint64 size)
    {
        quint64 value = 0;
        for (quint64 i = 0; i < size; ++i)
            value = (value << 8) | at[i];
        return value;
    }

    // The count that follows a marker whose low nibble is 15: an integer object of 1 to 8 bytes.
    bool extendedCount(quint64 &at, quint64 end, quint64 &count) const
    {
        if (at >= end)
            return false;
        const quint8 marker = m_data[at];
        if ((marker >> 4) != 0x1 || (marker & 0xF) > 3)
            return false;
        const quint64 size = quint64(1) << (marker & 0xF);
        if (size > end - at - 1)
            return false;
        count = readNumber(m_data + at + 1, size);
        at += 1 + size;
        return true;
    }

    bool objectOffset(quint64 object, quint64 &offset) const
    {
        offset = readNumber(m_data + m_tableStart + object * m_offsetSize, m_offsetSize);
        return offset >= 8 && offset < m_tableStart;
    }

    // Decodes one object's marker and checks that its bytes lie inside the object area.
    QString describe(quint64 object, Object &info) const
    {
        quint64 at = 0;
        if (!objectOffset(object, at))
            return QStringLiteral("an object offset is out of bounds");
        const quint64 end = m_tableStart;
        const quint8 marker = m_data[at++];
        info.kind = marker >> 4;
        const quint8 low = marker & 0xF;
        info.low = low;
        quint64 length = 0;
        switch (info.kind) {
        case 0x0:
            if (low != 0x8 && low != 0x9)
                return QStringLiteral("it holds an unsupported object");
            return {};
        case 0x1:
            if (low > 4)
                return QStringLiteral("an integer has an invalid size");
            length = quint64(1) << low;
            break;
        case 0x2:
            if (low != 2 && low != 3)
                return QStringLiteral("a real has an invalid size");
            length = quint64(1) << low;
            break;
        case 0x3:
            if (low != 3)
                return QStringLiteral("a date has an invalid size");
            length = 8;
            break;
        case 0x8:
            length = quint64(low) + 1;
            break;
        case 0x4:
        case 0x5:
        case 0x6:
        case 0xA:
        case 0xD: {
            quint64 count = low;
            if (low == 0xF && !extendedCount(at, end, count))
                return QStringLiteral("an object has an invalid length");
            const quint64 available = end - at;
            quint64 unit = 1;
            if (info.kind == 0x6)
                unit = 2;
            else if (info.kind == 0xA)
                unit = m_referenceSize;
            else if (info.kind == 0xD)
                unit = 2 * quint64(m_referenceSize);
            if (count > available / unit)
                return QStringLiteral("an object runs past the end of the data");
            length = count * unit;
            info.contentAt = at;
            info.contentLength = length;
            if (info.kind == 0xA || info.kind == 0xD) {
                info.referencesAt = at;
                info.referenceCount = info.kind == 0xA ? count : 2 * count;
            } else {
                // UTF-16 text grows by up to half again as UTF-8.
                info.payload = info.kind == 0x6 ? count * 3 : count;
            }
            break;
        }
        default:
            return QStringLiteral("it holds an unsupported object");
        }
        if (length > end - at)
            return QStringLiteral("an object runs past the end of the data");
        return {};
    }

    // libplist keeps keys as C strings and asserts that they hold no zero character.
    bool holdsZeroCharacter(const Object &info) const
    {
        if (info.kind == 0x5)
            return std::memchr(m_data + info.contentAt, 0, size_t(info.contentLength)) != nullptr;
        for (quint64 i = 0; i + 2 <= info.contentLength; i += 2) {
            if (m_data[info.contentAt + i] == 0 && m_data[info.contentAt + i + 1] == 0)
                return true;
        }
        return false;
    }

    // A UTF-16 unit that libplist converts plainly: no surrogate, byte-order mark or either of the
    // two noncharacters.
    static bool isPlainUnit(char16_t c) { return !QChar::isSurrogate(c) && c != 0xFEFF && c != 0xFFFE && c != 0xFFFF; }

    // A string object's text: ASCII, or non-empty UTF-16 without surrogates, byte-order marks or
    // the two noncharacters, where libplist's conversions are plain (it refuses an empty UTF-16
    // string). Anything else it leaves to libplist. A zero character is read as part of the text,
    // as the file stores it; keys holding one were refused by the walk.
    std::optional<QString> textOf(const Object &info) const
    {
        const quint8 *content = m_data + info.contentAt;
        if (info.kind == 0x5) {
            for (quint64 i = 0; i < info.contentLength; ++i) {
                if (content[i] >= 0x80)
                    return std::nullopt;
            }
            return QString::fromLatin1(reinterpret_cast<const char *>(content), qsizetype(info.contentLength));
        }
        if (info.kind != 0x6 || info.contentLength == 0)
            return std::nullopt;
        QString text(qsizetype(info.contentLength / 2), Qt::Uninitialized);
        char16_t *out = reinterpret_cast<char16_t *>(text.data());
        for (quint64 i = 0; i < info.contentLength / 2; ++i) {
            const char16_t c = qFromBigEndian<char16_t>(content + 2 * i);
            if (!isPlainUnit(c))
                return std::nullopt;
            out[i] = c;
        }
        return text;
    }

    quint64 child(const Object &info, quint64 index) const
    {
        return readNumber(m_data + info.referencesAt + index * m_referenceSize, m_referenceSize);
    }

    // Depth-first over the graph without recursion: rejects cycles, depth beyond the limit and a
    // decoded size beyond the limit (shared objects count once per reference, as they decode).
    QString walk(quint64 top)
    {
        std::vector<Frame> stack;
        Object topInfo;
        if (QString why = describe(top, topInfo); !why.isEmpty())
            return why;
        stack.push_back(Frame{top, 0, topInfo});
        m_state[size_t(top)] = Open;
        while (!stack.empty()) {
            Frame &frame = stack.back();
            if (frame.nextChild < frame.info.referenceCount) {
                const quint64 index = frame.nextChild++;
                const quint64 next = child(frame.info, index);
                if (next >= m_objectCount)
                    return QStringLiteral("an object reference is out of bounds");
                Object info;
                if (QString why = describe(next, info); !why.isEmpty())
                    return why;
                const bool isKey = frame.info.kind == 0xD && index < frame.info.referenceCount / 2;
                if (isKey && info.kind != 0x5 && info.kind != 0x6)
                    return QStringLiteral("a dictionary key is not a string");
                if (isKey && holdsZeroCharacter(info))
                    return QStringLiteral("a dictionary key holds a zero character");
                if (m_state[size_t(next)] == Open)
                    return QStringLiteral("an object contains itself");
                if (m_state[size_t(next)] == Unvisited) {
                    if (stack.size() >= size_t(Plist::maximumDepth))
                        return QStringLiteral("it is nested too deeply");
                    m_state[size_t(next)] = Open;
                    stack.push_back(Frame{next, 0, info});
                }
                continue;
            }
            // All children are done: this object's cost and height are known.
            quint64 cost = objectOverhead + frame.info.payload;
            quint64 height = 1;
            for (quint64 i = 0; i < frame.info.referenceCount; ++i) {
                const quint64 next = child(frame.info, i);
                cost += m_cost[size_t(next)];
                height = std::max(height, m_height[size_t(next)] + 1);
                if (cost > maximumCost)
                    return QStringLiteral("it expands beyond a sensible size");
            }
            if (cost > maximumCost)
                return QStringLiteral("it expands beyond a sensible size");
            if (height > quint64(Plist::maximumDepth))
                return QStringLiteral("it is nested too deeply");
            m_cost[size_t(frame.object)] = cost;
            m_height[size_t(frame.object)] = height;
            m_quick[size_t(frame.object)] = quicklyDecodable(frame.info);
            m_state[size_t(frame.object)] = Done;
            stack.pop_back();
        }
        return {};
    }

    // The UTF-16 unit at `index` of a string object's text, read the way textOf() reads it.
    char16_t unitOf(const Object &info, quint64 index) const
    {
        const quint8 *content = m_data + info.contentAt;
        return info.kind == 0x5 ? char16_t(content[index]) : qFromBigEndian<char16_t>(content + 2 * index);
    }

    quint64 unitCount(const Object &info) const { return info.kind == 0x5 ? info.contentLength : info.contentLength / 2; }

    bool sameText(const Object &a, const Object &b) const
    {
        const quint64 length = unitCount(a);
        if (length != unitCount(b))
            return false;
        for (quint64 i = 0; i < length; ++i) {
            if (unitOf(a, i) != unitOf(b, i))
                return false;
        }
        return true;
    }

    // A hash of a key's text that is the same whichever encoding holds it: a UTF-16 key made of
    // ASCII characters hashes as its ASCII bytes; one with any other character can equal no
    // ASCII key and hashes its own bytes.
    size_t textHash(const Object &key) const
    {
        const char *content = reinterpret_cast<const char *>(m_data + key.contentAt);
        if (key.kind == 0x5 || key.contentLength == 0)
            return qHashBits(content, size_t(key.contentLength));
        const quint64 length = key.contentLength / 2;
        QVarLengthArray<char, 256> narrow(static_cast<qsizetype>(length));
        for (quint64 i = 0; i < length; ++i) {
            const char16_t unit = unitOf(key, i);
            if (unit >= 0x80)
                return qHashBits(content, size_t(key.contentLength), 1);
            narrow[qsizetype(i)] = char(unit);
        }
        return qHashBits(narrow.constData(), size_t(length));
    }

    // Whether a dictionary's keys are distinct texts, whichever of the two encodings each uses:
    // the keys' hashes, sorted, and a full comparison only where two hashes meet.
    bool hasDistinctKeys(const Object &dictionary)
    {
        const quint64 count = dictionary.referenceCount / 2;
        if (count < 2)
            return true;
        std::vector<std::pair<size_t, quint64>> &hashes = m_keyHashes;
        hashes.clear();
        for (quint64 i = 0; i < count; ++i) {
            Object key;
            if (!describe(child(dictionary, i), key).isEmpty())
                return false;
            hashes.emplace_back(textHash(key), i);
        }
        std::sort(hashes.begin(), hashes.end());
        for (size_t i = 1; i < hashes.size(); ++i) {
            if (hashes[i].first != hashes[i - 1].first)
                continue;
            Object a;
            Object b;
            if (!describe(child(dictionary, hashes[i - 1].second), a).isEmpty()
                || !describe(child(dictionary, hashes[i].second), b).isEmpty() || sameText(a, b))
                return false;
        }
        return true;
    }

    // Whether decode() reads the object itself, its children known (the walk ends an object only
    // after all of its children): the conditions under which decode() and textOf() give a value.
    bool quicklyDecodable(const Object &info)
    {
        switch (info.kind) {
        case 0x0:
        case 0x2:
        case 0x4:
            return true;
        case 0x1:
            return info.low <= 3;
        case 0x5: {
            // Eight bytes at a time: ASCII has no high bit set.
            const quint8 *content = m_data + info.contentAt;
            quint64 bits = 0;
            quint64 i = 0;
            for (; i + 8 <= info.contentLength; i += 8) {
                quint64 word;
                std::memcpy(&word, content + i, 8);
                bits |= word;
            }
            for (; i < info.contentLength; ++i)
                bits |= content[i];
            return (bits & 0x8080808080808080u) == 0;
        }
        case 0x6: {
            if (info.contentLength == 0)
                return false;
            for (quint64 i = 0, length = unitCount(info); i < length; ++i) {
                if (!isPlainUnit(unitOf(info, i)))
                    return false;
            }
            return true;
        }
        case 0xA:
        case 0xD:
            for (quint64 i = 0; i < info.referenceCount; ++i) {
                if (!m_quick[size_t(child(info, i))])
                    return false;
            }
            return info.kind == 0xA || hasDistinctKeys(info);
        default: // dates and UIDs
            return false;
        }
    }

    const quint8 *m_data;
    quint64 m_size;
    quint8 m_offsetSize = 0;
    quint8 m_referenceSize = 0;
    quint64 m_tableStart = 0;
    quint64 m_objectCount = 0;
    quint64 m_topObject = 0;
    std::vector<State> m_state;
    std::vector<quint64> m_cost;
    std::vector<quint64> m_height;
    std::vector<bool> m_quick;
    std::vector<std::pair<size_t, quint64>> m_keyHashes; // reused by every dictionary's key check
};

std::optional<PlistValue> convert(plist_t node, int depth)
{
    if (depth > Plist::maximumDepth)
        return std::nullopt;
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
        quint8 value = 0;
        plist_get_bool_val(node, &value);
        return PlistValue::boolean(value != 0);
    }
    case PLIST_UINT: {
        uint64_t value = 0;
        plist_get_uint_val(node, &value);
        return PlistValue::integer(qint64(value)); // two's complement, as written
    }
    case PLIST_UID: {
        uint64_t value = 0;
        plist_get_uid_val(node, &value);
        return PlistValue::integer(qint64(value));
    }
    case PLIST_REAL: {
        double value = 0;
        plist_get_real_val(node, &value);
        return PlistValue::real(value);
    }
    case PLIST_STRING: {
        uint64_t length = 0;
        const char *text = plist_get_string_ptr(node, &length);
        return PlistValue(QString::fromUtf8(text, qsizetype(length)));
    }
    case PLIST_DATA: {
        uint64_t length = 0;
        const char *bytes = plist_get_data_ptr(node, &length);
        return PlistValue::data(QByteArray(bytes, qsizetype(length)));
    }
    case PLIST_DATE: {
        int32_t seconds = 0;
        int32_t microseconds = 0;
        plist_get_date_val(node, &seconds, &microseconds);
        static const QDateTime epoch(QDate(2001, 1, 1), QTime(0, 0), QTimeZone::utc());
        return PlistValue::date(epoch.addSecs(seconds).addMSecs(microseconds / 1000));
    }
    case PLIST_ARRAY: {
        PlistArray array;
        array.reserve(plist_array_get_size(node));
        plist_array_iter iterator = nullptr;
        plist_array_new_iter(node, &iterator);
        for (;;) {
            plist_t item = nullptr;
            plist_array_next_item(node, iterator, &item);
            if (!item)
                break;
            auto value = convert(item, depth + 1);
            if (!value) {
                free(iterator);
                return std::nullopt;
            }
            array.append(std::move(*value));
        }
        free(iterator);
        return PlistValue(std::move(array));
    }
    case PLIST_DICT: {
        PlistDictionary dictionary;
        dictionary.reserve(qsizetype(plist_dict_get_size(node)));
        plist_dict_iter iterator = nullptr;
        plist_dict_new_iter(node, &iterator);
        for (;;) {
            char *key = nullptr;
            plist_t item = nullptr;
            plist_dict_next_item(node, iterator, &key, &item);
            if (!item) {
                free(key);
                break;
            }
            auto value = convert(item, depth + 1);
            const QString name = QString::fromUtf8(key);
            free(key);
            if (!value) {
                free(iterator);
                return std::nullopt;
            }
            dictionary.insert(name, std::move(*value));
        }
        free(iterator);
        return PlistValue(std::move(dictionary));
    }
    default:
        return std::nullopt;
    }
}

} // namespace

std::optional<PlistValue> PlistBinary::readQuickly(const QByteArray &bytes, const Plist::KeyFilter *wanted)
{
    if (!bytes.startsWith("bplist00") || quint64(bytes.size()) > std::numeric_limits<uint32_t>::max())
        return std::nullopt;
    Validator validator(bytes);
    if (!validator.check().isEmpty() || !validator.isQuicklyDecodable())
        return std::nullopt;
    return validator.decode(validator.topObject(), wanted);
}

std::variant<PlistValue, PlistError> PlistBinary::readFully(const QByteArray &bytes)
{
    if (!bytes.startsWith("bplist00")) {
        if (bytes.startsWith("bplist"))
            return PlistError{QStringLiteral("This binary property list version is not supported.")};
        return failure(QStringLiteral("it does not start with “bplist00”"));
    }
    if (quint64(bytes.size()) > std::numeric_limits<uint32_t>::max())
        return failure(QStringLiteral("it is too large"));
    Validator validator(bytes);
    if (const QString why = validator.check(); !why.isEmpty())
        return failure(why);
    // What the user reviews must be what the file holds: refused rather than read cut short.
    if (validator.cutByLibplist())
        return failure(QStringLiteral("a string holds a zero character"));
    plist_t root = nullptr;
    plist_from_bin(bytes.constData(), uint32_t(bytes.size()), &root);
    if (!root)
        return failure(QStringLiteral("its objects cannot be decoded"));
    std::optional<PlistValue> value = convert(root, 1);
    plist_free(root);
    if (!value)
        return failure(QStringLiteral("it holds an unsupported object"));
    return std::move(*value);
}

std::variant<PlistValue, PlistError> Plist::readBinary(const QByteArray &bytes)
{
    // libplist's tree of nodes, built and converted, costs more than decoding the objects once.
    if (auto value = PlistBinary::readQuickly(bytes))
        return std::move(*value);
    return PlistBinary::readFully(bytes);
}
