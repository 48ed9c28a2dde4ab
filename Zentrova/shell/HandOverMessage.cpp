/*
 * Packs a list of paths into one counted message and takes such a message apart again from pieces
 * of any size. Encoding builds the body first, because the header needs its final counts. Reading
 * is a small state machine: `feed` gathers the header, `takeHeader` fixes what to expect,
 * `endPath` turns each finished run of bytes into a path, and `breakOff` ends the reading for
 * good.
 */
#include "Zentrova/shell/HandOverMessage.h"

#include "text/Text.h"

#include <QtEndian>

#include <algorithm>

QByteArray HandOverMessage::header(quint32 paths, quint32 bytes)
{
    QByteArray header(headerBytes, Qt::Uninitialized);
    qToBigEndian(paths, header.data());
    qToBigEndian(bytes, header.data() + 4);
    return header;
}

HandOverMessage::Encoded HandOverMessage::encode(const QStringList &paths)
{
    QByteArray body;
    qsizetype count = 0;
    for (const QString &path : paths) {
        if (path.contains(QChar(u'\0')))
            continue;
        const QByteArray bytes = path.toUtf8();
        // The 1 is the zero byte: with 4194300 bytes in the body, a path of 3 bytes still fits and
        // one of 4 ends the loop.
        if (count == maxPaths || body.size() + bytes.size() + 1 > maxBytes)
            break;
        body += bytes;
        body += '\0';
        ++count;
    }
    Encoded encoded;
    encoded.bytes = header(quint32(count), quint32(body.size())) + body;
    encoded.leftOut = paths.size() - count;
    return encoded;
}

void HandOverMessage::Reader::feed(QByteArrayView bytes)
{
    qsizetype at = 0;
    while (m_state == State::Reading && at < bytes.size()) {
        if (m_stated < 0) {
            const qsizetype part = std::min(headerBytes - m_header.size(), bytes.size() - at);
            m_header.append(bytes.data() + at, part);
            at += part;
            if (m_header.size() == headerBytes)
                takeHeader();
            continue;
        }
        // Stops at the end of the stated body, so bytes beyond it stay unread and reach the check
        // after the loop.
        const qsizetype end = at + std::min(m_bodyBytes - m_bodyRead, bytes.size() - at);
        while (m_state == State::Reading && at < end) {
            const qsizetype zero = bytes.sliced(at, end - at).indexOf('\0');
            const qsizetype stop = zero < 0 ? end : at + zero;
            m_path.append(bytes.data() + at, stop - at);
            m_bodyRead += stop - at;
            at = stop;
            if (stop < end) {
                ++at;
                ++m_bodyRead;
                endPath();
            }
        }
        if (m_state == State::Reading && m_bodyRead == m_bodyBytes) {
            // A last path without its zero byte, or fewer paths than stated.
            if (!m_path.isEmpty() || m_paths.size() != m_stated)
                breakOff();
            else
                m_state = State::Complete;
        }
    }
    // Even a message already complete loses its paths here.
    if (at < bytes.size())
        breakOff();
}

qsizetype HandOverMessage::Reader::wanted() const
{
    if (m_state != State::Reading)
        return 0;
    return m_stated < 0 ? headerBytes - m_header.size() : m_bodyBytes - m_bodyRead;
}

void HandOverMessage::Reader::takeHeader()
{
    const quint32 count = qFromBigEndian<quint32>(m_header.constData());
    const quint32 size = qFromBigEndian<quint32>(m_header.constData() + 4);
    // Every path takes at least its zero byte.
    if (count > maxPaths || size > maxBytes || size < count) {
        breakOff();
        return;
    }
    m_stated = count;
    m_bodyBytes = size;
    // The loop in `feed` may have no bytes left after the header, so an empty message must
    // complete here.
    if (size == 0)
        m_state = State::Complete;
}

void HandOverMessage::Reader::endPath()
{
    // Decoding waits for the whole path, so a character cut between two pieces is joined first.
    std::optional<QString> path = Text::decodeUtf8Strictly(m_path);
    if (!path || m_paths.size() == m_stated) {
        breakOff();
        return;
    }
    m_paths.append(std::move(*path));
    m_path.clear();
}

void HandOverMessage::Reader::breakOff()
{
    m_state = State::Broken;
    m_path.clear();
    m_paths.clear();
}
