/*
 * Checks the message form by round trips and by bytes put together by hand. Encoded lists go back
 * through a `Reader` in pieces of several sizes, since the outcome must not depend on where the
 * bytes are cut. The bounds are tried at their exact value and one past it, and broken or
 * unfinished messages are built from `header` and raw bytes. Tables of cases drive the tests, and
 * a trace names the case that fails.
 */
#include "Zentrova/shell/HandOverMessage.h"


#include <gmock/gmock.h>

using namespace Qt::StringLiterals;
using HandOverMessage::Reader;
using State = HandOverMessage::Reader::State;

namespace {

// Feeds `bytes` in pieces of `piece` bytes, as they might arrive.
Reader readInPieces(const QByteArray &bytes, qsizetype piece)
{
    // `piece` must be at least 1, or the loop would not move on. With 14 bytes and a piece of 3,
    // the feeds hold 3, 3, 3, 3 and 2 bytes.
    Reader reader;
    for (qsizetype at = 0; at < bytes.size(); at += piece)
        reader.feed(QByteArrayView(bytes).sliced(at, std::min(piece, bytes.size() - at)));
    return reader;
}

} // namespace

TEST(HandOverMessage, whatIsEncodedReadsBackHoweverTheBytesArrive)
{
    // The last list has characters of two and four UTF-8 bytes, which small pieces cut apart, and
    // an empty path that takes only its zero byte.
    const QStringList cases[] = {
        {},
        {u"/home/u/Downloads/A.pellimore"_s},
        {u"/home/u/Caf\u00e9 \U0001F600.pellimore"_s, u""_s, u"/b\nc|d"_s},
    };
    for (const QStringList &paths : cases) {
        SCOPED_TRACE(paths.join(u',').toStdString());
        const HandOverMessage::Encoded message = HandOverMessage::encode(paths);
        EXPECT_EQ(message.leftOut, 0);
        // The first size hands over the message in one feed. Pieces of 3 do not divide the 8-byte
        // header, so the third one carries its last two bytes together with the first of the body.
        for (const qsizetype piece : {message.bytes.size() + 1, qsizetype(1), qsizetype(3)}) {
            SCOPED_TRACE(piece);
            const Reader reader = readInPieces(message.bytes, piece);
            EXPECT_EQ(reader.state(), State::Complete);
            EXPECT_EQ(reader.paths(), paths);
            EXPECT_EQ(reader.wanted(), 0);
        }
    }
}

// A message holds at most 4096 paths and 4 MiB after its header; what goes past that is left
// out with every path after it, and a path no file name could have is left out on its own.
TEST(HandOverMessage, encodeKeepsToTheBounds)
{
    // Three bytes with its zero byte, so 4096 of them take 12288 bytes and only the bound on paths
    // can apply.
    const QString shortPath = u"/x"_s;
    // 1023 bytes and its zero byte: 4096 of them are exactly 4 MiB.
    const QString longPath = u"/"_s + QString(1022, u'y');
    // In "one byte more", 4095 long paths leave 1024 bytes and the next path needs 1025. The short
    // path after it would fit, yet is left out too.
    const struct {
        const char *name;
        QStringList paths;
        qsizetype kept;
    } cases[] = {
        {"as many paths as the bound", QStringList(HandOverMessage::maxPaths, shortPath), HandOverMessage::maxPaths},
        {"one path more", QStringList(HandOverMessage::maxPaths + 1, shortPath), HandOverMessage::maxPaths},
        {"as many bytes as the bound", QStringList(4096, longPath), 4096},
        {"one byte more", QStringList(4095, longPath) << longPath + u'y' << shortPath, 4095},
        {"a zero character", {u"/a"_s, u"/b\0c"_s, u"/d"_s}, 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const HandOverMessage::Encoded message = HandOverMessage::encode(c.paths);
        EXPECT_LE(message.bytes.size(), HandOverMessage::headerBytes + HandOverMessage::maxBytes);
        EXPECT_EQ(message.leftOut, c.paths.size() - c.kept);
        const Reader reader = readInPieces(message.bytes, 65536);
        ASSERT_EQ(reader.state(), State::Complete);
        EXPECT_EQ(reader.paths().size(), c.kept);
    }
    EXPECT_EQ(HandOverMessage::encode(QStringList(4096, longPath)).bytes.size(),
              HandOverMessage::headerBytes + 4 * 1024 * 1024);
    // The length is given because the literal holds zero bytes: 8 for the header and 3 for each of
    // the two paths kept.
    EXPECT_EQ(HandOverMessage::encode({u"/a"_s, u"/b\0c"_s, u"/d"_s}).bytes,
              QByteArray("\0\0\0\2\0\0\0\6/a\0/d\0", 14));
}

// The reader stops at the first byte that breaks the form: a header beyond the bounds is
// refused before any path arrives.
TEST(HandOverMessage, readerTellsABrokenMessageAsSoonAsItIsBroken)
{
    const quint32 maxPaths = HandOverMessage::maxPaths;
    const quint32 maxBytes = HandOverMessage::maxBytes;
    const struct {
        const char *name;
        QByteArray bytes;
        State state;
        qsizetype wanted;
    } cases[] = {
        {"a header at both bounds", HandOverMessage::header(maxPaths, maxBytes), State::Reading, maxBytes},
        {"one path past the bound", HandOverMessage::header(maxPaths + 1, maxBytes), State::Broken, 0},
        {"one byte past the bound", HandOverMessage::header(maxPaths, maxBytes + 1), State::Broken, 0},
        {"fewer bytes than zero bytes", HandOverMessage::header(3, 2), State::Broken, 0},
        {"half a header", HandOverMessage::header(1, 3).left(5), State::Reading, 3},
        {"fewer paths than stated", HandOverMessage::header(2, 3) + QByteArray("/a\0", 3), State::Broken, 0},
        {"more paths than stated", HandOverMessage::header(1, 4) + QByteArray("/\0/\0", 4), State::Broken, 0},
        {"a last path without its zero byte", HandOverMessage::header(1, 2) + "/a", State::Broken, 0},
        {"a path that is not UTF-8", HandOverMessage::header(1, 3) + QByteArray("/\xff\0", 3), State::Broken, 0},
        {"bytes after the message", HandOverMessage::header(1, 2) + QByteArray("/\0/", 3), State::Broken, 0},
        {"a path on its way", HandOverMessage::header(1, 4) + "/a", State::Reading, 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Reader whole;
        whole.feed(c.bytes);
        EXPECT_EQ(whole.state(), c.state);
        EXPECT_EQ(whole.wanted(), c.wanted);
        // Byte by byte, a reader that breaks early must also stay broken while the rest arrives.
        EXPECT_EQ(readInPieces(c.bytes, 1).state(), c.state);
        if (c.state == State::Broken) {
            // Paths read before the break are dropped too, such as "/a" where two were stated.
            EXPECT_THAT(whole.paths(), testing::IsEmpty());
        }
    }
}
