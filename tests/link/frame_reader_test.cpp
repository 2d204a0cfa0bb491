/*
 * Checks how a byte stream is cut into frames at each "#". Bytes go in through append in pieces of
 * any size, and takeFrame hands out one finished frame without its "#", or nothing while the "#"
 * has not come. What is left over stays buffered and begins the next frame, and a frame longer
 * than the limit throws without losing bytes.
 */
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "link/frame_reader.h"
#include "link/link_error.h"

namespace {

// The loop tests whether a frame is present, not whether it has bytes, so an empty frame does not
// end it.
std::vector<QByteArray> takeAll(FrameReader& reader) {
    std::vector<QByteArray> frames;
    while (std::optional<QByteArray> frame = reader.takeFrame())
        frames.push_back(*frame);
    return frames;
}

TEST(FrameReader, CutsFramesAtEachHashAndKeepsTheSurplusForTheNextFrame) {
    const struct {
        const char* name;
        std::vector<QByteArray> pieces;
        std::vector<QByteArray> frames;
        qsizetype left;
    } cases[] = {
        {"one frame", {"PGRh#"}, {"PGRh"}, 0},
        {"an empty frame", {"#"}, {""}, 0},
        {"two frames in one piece", {"ab#\r\ncd#"}, {"ab", "\r\ncd"}, 0},
        {"a frame split over pieces", {"PG", "Rh", "dGE+\r\n#"}, {"PGRhdGE+\r\n"}, 0},
        {"bytes after the hash wait", {"ab#cd"}, {"ab"}, 2},
        {"no hash yet", {"abc", "def"}, {}, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The limit of 100 is well above every case, so only the cutting is tested here. Each
        // piece is drained before the next one arrives, as a socket reader would do.
        FrameReader reader(100);
        std::vector<QByteArray> frames;
        for (const QByteArray& piece : c.pieces) {
            reader.append(piece);
            for (const QByteArray& frame : takeAll(reader))
                frames.push_back(frame);
        }
        EXPECT_EQ(frames, c.frames);
        EXPECT_EQ(reader.bufferedBytes(), c.left);
    }
}

TEST(FrameReader, AFrameOverTheLimitFailsAndLeavesItsBytesBuffered) {
    // The limit counts the bytes before the "#": with limit 4, "abcd#" passes and "abcde#" fails.
    // Without a "#", four bytes may still become a valid frame, but a fifth already rules that
    // out.
    const struct {
        const char* name;
        QByteArray bytes;
        qint64 limit;
        bool fails;
    } cases[] = {
        {"hash right at the limit", "abcd#", 4, false},
        {"hash one byte past the limit", "abcde#", 4, true},
        {"no hash, as many bytes as the limit", "abcd", 4, false},
        {"no hash, one byte more than the limit", "abcde", 4, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FrameReader reader(c.limit);
        reader.append(c.bytes);
        if (c.fails) {
            EXPECT_THROW(reader.takeFrame(), LineLengthError);
            EXPECT_EQ(reader.bufferedBytes(), c.bytes.size());
        } else {
            EXPECT_NO_THROW(reader.takeFrame());
        }
    }
}

TEST(FrameReader, ARaisedLimitReadsTheFrameThatFailedBefore) {
    FrameReader reader(16384);
    const QByteArray big(200000, 'A');
    reader.append(big);
    EXPECT_THROW(reader.takeFrame(), LineLengthError);
    reader.append("#next");
    reader.setLimit(99999999);
    EXPECT_EQ(reader.takeFrame(), big);
    // Only "next" is left, since the "#" is used up with its frame.
    EXPECT_EQ(reader.bufferedBytes(), 4);
}

TEST(FrameReader, FindsTheHashOfAReplyThatTricklesInByteByByte) {
    FrameReader reader(99999999);
    QByteArray reply(5000, 'x');
    for (const char byte : reply) {
        reader.append(QByteArrayView(&byte, 1));
        // Each of the 5000 calls must report no frame, even though the search resumes over a
        // growing buffer.
        ASSERT_EQ(reader.takeFrame(), std::nullopt);
    }
    reader.append("#");
    EXPECT_EQ(reader.takeFrame(), reply);
}

TEST(FrameReader, ClearDropsEveryBufferedByte) {
    FrameReader reader(100);
    reader.append("abc#de");
    // Both the finished frame "abc" and the started "de" must go; otherwise the next frame would
    // be "abc" or "def" instead of "f".
    reader.clear();
    EXPECT_EQ(reader.bufferedBytes(), 0);
    reader.append("f#");
    EXPECT_EQ(reader.takeFrame(), QByteArray("f"));
}

} // namespace
