#pragma once
/// The message a later launch sends the running application: the files it was given. Its form:
/// an 8-byte header, the number of paths and then the number of bytes that follow, each an
/// unsigned 32-bit big-endian integer; then each path in UTF-8, ended by a zero byte. A message
/// holds at most `maxPaths` paths and `maxBytes` bytes after its header, so that the running
/// application never takes more than that from one launch; a launch without files sends the
/// header alone (0 and 0).
///
/// Example:
///     const HandOverMessage::Encoded message = HandOverMessage::encode(paths);
///     HandOverMessage::Reader reader;          // at the other end, as the bytes arrive
///     reader.feed(socket.read(reader.wanted()));
///     if (reader.state() == HandOverMessage::Reader::State::Complete) open(reader.paths());

#include <QByteArray>
#include <QByteArrayView>
#include <QStringList>

namespace HandOverMessage {

inline constexpr qsizetype headerBytes = 8;
/// The most paths one message holds.
inline constexpr qsizetype maxPaths = 4096;
/// The most bytes of paths (with their ending zero bytes) one message holds: 4 MiB.
inline constexpr qsizetype maxBytes = 4 * 1024 * 1024;

/// A message, and how many of the paths given it could not hold.
struct Encoded {
    QByteArray bytes;
    qsizetype leftOut = 0;

    bool operator==(const Encoded &) const = default;
};

/// The header that opens a message: the number of paths it states and the number of bytes they
/// take with their ending zero bytes, each as four bytes, most significant first.
[[nodiscard]] QByteArray header(quint32 paths, quint32 bytes);

/// The message holding `paths`, in their order, as far as the bounds allow: the path that would
/// take it past `maxPaths` or `maxBytes` is left out with every path after it, so that what is
/// handed over is a beginning of what was given. A path holding a zero character (no file name
/// does) is left out on its own: the form has no room for it.
[[nodiscard]] Encoded encode(const QStringList &paths);

/// Reads one message as its bytes arrive, each byte looked at once, and tells as soon as the
/// bytes break the form: a header that states more than the bounds, a path that is not UTF-8,
/// more or fewer paths than stated, or a last path without its zero byte.
class Reader final
{
public:
    enum class State {
        Reading,  ///< more bytes are wanted
        Complete, ///< the message is whole: `paths()` holds it
        Broken,   ///< the bytes break the form; nothing more is read
    };

    /// Takes the next bytes of the message. Give it at most `wanted()` bytes: bytes beyond the
    /// message are not part of it and break it.
    void feed(QByteArrayView bytes);

    /// How many more bytes the message has (of its header first, before it is known); 0 once
    /// the message is complete or broken.
    qsizetype wanted() const;

    State state() const { return m_state; }
    /// The paths read so far; all of them once complete.
    const QStringList &paths() const { return m_paths; }

private:
    void takeHeader();
    void endPath();
    void breakOff();

    State m_state = State::Reading;
    QByteArray m_header;
    qsizetype m_stated = -1;      ///< paths the header states; -1 before it is read
    qsizetype m_bodyBytes = 0;    ///< bytes the header states after it
    qsizetype m_bodyRead = 0;
    QByteArray m_path;            ///< the bytes of the path being read
    QStringList m_paths;
};

} // namespace HandOverMessage
