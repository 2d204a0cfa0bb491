/*
 * Feeds HTTP requests to a meter in pieces of several sizes and checks its verdict and the heads
 * it hands out. The verdict must not depend on where the pieces are cut, so the same bytes are
 * measured one at a time, in small groups and all at once. Further tests cover several requests on
 * one connection and bodies whose size is announced too large or not at all.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <vector>

#include <QByteArray>

#include "feed/head_meter.h"

// The meter counts a request as it arrives, in pieces of any size, against small bounds.

namespace {

constexpr RequestBounds bounds{.line = 32, .head = 64, .body = 16};

HeadMeter::Verdict measured(const QByteArray& request, qsizetype piece) {
    HeadMeter meter(bounds);
    // The last piece may be shorter than the others. The piece size must be above 0 or the loop
    // would not advance.
    for (qsizetype at = 0; at < request.size(); at += piece)
        meter.take(QByteArrayView(request).sliced(at, std::min(piece, request.size() - at)));
    return meter.verdict();
}

TEST(HeadMeter, JudgesRequestsInPiecesOfAnySize) {
    using Verdict = HeadMeter::Verdict;
    // A line's bound includes its CRLF: 5 + 16 + 9 + 2 = 32 is fine, 33 is not. It holds for the
    // request line alone, since the X header, at 65 bytes, counts against the head. In the last
    // case, taking CR CR LF for a blank line would make B a request line and give LineTooLong.
    const struct {
        const char* what;
        QByteArray request;
        Verdict verdict;
    } cases[] = {
        {"a short request", "GET /game.json HTTP/1.1\r\nHost: a\r\n\r\n", Verdict::Fine},
        {"line feeds only", "GET / HTTP/1.1\nHost: a\n\n", Verdict::Fine},
        {"a line at its bound", "GET /" + QByteArray(16, 'a') + " HTTP/1.1\r\n", Verdict::Fine},
        {"a line one past its bound", "GET /" + QByteArray(17, 'a') + " HTTP/1.1\r\n",
         Verdict::LineTooLong},
        {"a line that has not ended", "GET /" + QByteArray(40, 'a'), Verdict::LineTooLong},
        {"headers past their bound", "GET / HTTP/1.1\r\nX: " + QByteArray(60, 'b') + "\r\n\r\n",
         Verdict::HeadTooLarge},
        {"headers that have not ended", "GET / HTTP/1.1\r\nX: " + QByteArray(60, 'b'),
         Verdict::HeadTooLarge},
        {"a body within its bound",
         "POST / HTTP/1.1\r\nContent-Length: 16\r\n\r\n" + QByteArray(16, 'c'), Verdict::Fine},
        {"a body past its bound",
         "POST / HTTP/1.1\r\nContent-Length: 17\r\n\r\n" + QByteArray(17, 'c'),
         Verdict::BodyTooLarge},
        {"a blank line inside the head is its end only after a line feed",
         "GET / HTTP/1.1\r\nA: \r\r\nB: " + QByteArray(60, 'd'), Verdict::HeadTooLarge},
    };
    for (const auto& test : cases) {
        // Pieces of 1 split each CRLF between two calls.
        for (const qsizetype piece : {qsizetype{1}, qsizetype{3}, test.request.size()}) {
            SCOPED_TRACE(testing::Message() << test.what << ", pieces of " << piece);
            EXPECT_EQ(measured(test.request, piece), test.verdict);
        }
    }
}

TEST(HeadMeter, FollowsRequestsOneAfterAnotherAsTheyCome) {
    const QByteArray get = "GET /" + QByteArray(10, 'a') + " HTTP/1.1\r\n\r\n";
    // The body is all line feeds, which would look like blank lines if the meter did not count off
    // the 12 announced bytes.
    const QByteArray post = "POST / HTTP/1.0\r\nContent-Length: 12\r\n\r\n" + QByteArray(12, '\n');
    // Each within the bounds; together far past them. The body's line feeds are its own.
    const QByteArray connection = get + post + "\r\n" + get + get + post;
    for (const qsizetype piece : {qsizetype{1}, qsizetype{7}, connection.size()}) {
        SCOPED_TRACE(testing::Message() << "pieces of " << piece);
        HeadMeter meter(bounds);
        std::vector<bool> http10;
        for (qsizetype at = 0; at < connection.size(); at += piece) {
            meter.take(
                QByteArrayView(connection).sliced(at, std::min(piece, connection.size() - at)));
            // One piece can complete several heads, all five when the connection comes at once, so
            // the queue is emptied after each piece.
            while (const std::optional<RequestHead> head = meter.takeHead())
                http10.push_back(head->http10);
        }
        EXPECT_EQ(meter.verdict(), HeadMeter::Verdict::Fine);
        EXPECT_EQ(http10, (std::vector<bool>{false, true, false, false, true}));
    }
}

TEST(HeadMeter, RefusesABodyAnnouncedPastItsBoundBeforeItComes) {
    HeadMeter meter(bounds);
    // 17 is announced against a bound of 16, and the verdict falls with no body byte taken.
    meter.take("POST / HTTP/1.1\r\nContent-Length: 17\r\n\r\n");
    EXPECT_EQ(meter.verdict(), HeadMeter::Verdict::BodyTooLarge);
    EXPECT_FALSE(meter.headWaiting());
}

TEST(HeadMeter, CountsAllAfterATransferEncodingAsItsBody) {
    HeadMeter meter(bounds);
    meter.take("POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n");
    EXPECT_FALSE(meter.headWaiting()) << "its end cannot be told";
    // 15 bytes with the chunk framing, still within 16.
    meter.take("5\r\nabcde\r\n0\r\n\r\n");
    EXPECT_EQ(meter.verdict(), HeadMeter::Verdict::Fine);
    // Chunks are not decoded, so this request counts as more body: 15 + 18 = 33.
    meter.take("GET / HTTP/1.1\r\n\r\n");
    EXPECT_EQ(meter.verdict(), HeadMeter::Verdict::BodyTooLarge);
}

} // namespace
