#include <gtest/gtest.h>

#include <algorithm>

#include <QByteArray>

#include "feed/head_meter.h"

// The meter counts a request as it arrives, in pieces of any size, against small bounds.

namespace {

constexpr RequestBounds bounds{.line = 32, .head = 64, .body = 16};

HeadMeter::Verdict measured(const QByteArray& request, qsizetype piece) {
    HeadMeter meter(bounds);
    for (qsizetype at = 0; at < request.size(); at += piece)
        meter.take(QByteArrayView(request).sliced(at, std::min(piece, request.size() - at)));
    return meter.verdict();
}

TEST(HeadMeter, JudgesRequestsInPiecesOfAnySize) {
    using Verdict = HeadMeter::Verdict;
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
        {"a body within its bound", "POST / HTTP/1.1\r\n\r\n" + QByteArray(16, 'c'), Verdict::Fine},
        {"a body past its bound", "POST / HTTP/1.1\r\n\r\n" + QByteArray(17, 'c'),
         Verdict::BodyTooLarge},
        {"a blank line inside the head is its end only after a line feed",
         "GET / HTTP/1.1\r\nA: \r\r\nB: " + QByteArray(60, 'd'), Verdict::HeadTooLarge},
    };
    for (const auto& test : cases) {
        for (const qsizetype piece : {qsizetype{1}, qsizetype{3}, test.request.size()}) {
            SCOPED_TRACE(testing::Message() << test.what << ", pieces of " << piece);
            EXPECT_EQ(measured(test.request, piece), test.verdict);
        }
    }
}

TEST(HeadMeter, StartsAfreshWithTheNextRequest) {
    HeadMeter meter(bounds);
    const QByteArray request = "GET /" + QByteArray(10, 'a') + " HTTP/1.1\r\n\r\n";
    meter.take(request);
    meter.take(request);
    EXPECT_NE(meter.verdict(), HeadMeter::Verdict::Fine) << "two requests counted as one";
    meter.reset();
    meter.take(request);
    EXPECT_EQ(meter.verdict(), HeadMeter::Verdict::Fine);
}

} // namespace
