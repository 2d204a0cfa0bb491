/*
 * Runs a feed on a local port and compares what a streaming client receives with what the feed
 * serves as its current document. Updates are handed over from the test's thread; the client gets
 * its messages while the test's event loop runs. The second test covers a start that fails and the
 * state it leaves.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>

#include "feed/game_feed.h"
#include "support/event_waits.h"
#include "support/feed_client.h"

// The feed in its own thread, with the clients in the test's event loop: what the window's
// side hands over reaches the streams, a start that fails is thrown on the caller's thread,
// and the end closes the connections still open.

namespace {

constexpr int threadWaitMs = static_cast<int>(timeOutMarginMs);

int homeScore(const QByteArray& document) {
    return QJsonDocument::fromJson(document)
        .object()[QStringLiteral("home")][QStringLiteral("score")]
        .toInt();
}

TEST(GameFeedThread, SendsEachChangeButNotANewTimeAloneAndClosesTheStreamsAtItsEnd) {
    auto feed = std::make_unique<GameFeed>();
    // Port 0 lets the system choose; port() gives the real number as soon as start returns.
    feed->start(QStringLiteral("127.0.0.1"), 0);
    ASSERT_NE(feed->port(), 0);
    const QDateTime start = QDateTime::currentDateTime();
    TXMLData game;
    game.TeamHomeName = QStringLiteral("Heim");
    game.TeamHomeScore = 2;
    feed->update(game, true, 0, {FeedLink::Connected, HealthColour::Green, start});

    FeedClient stream(feed->port());
    stream.send("GET /events HTTP/1.1\r\n\r\n");
    // Waiting for the first message puts the stream in place before the score changes, so its
    // messages begin with 2.
    ASSERT_EQ(stream.messages(1).size(), 1u);
    EXPECT_EQ(feed->streamCount(), 1);

    game.TeamHomeScore = 4;
    feed->update(game, true, 0, {FeedLink::Connected, HealthColour::Green, start.addSecs(1)});
    // The score stays 4 and the time alone moves on. The next change, to 6, makes the silence
    // visible: had this update been sent, the third message would say 4 again.
    feed->update(game, true, 0, {FeedLink::Connected, HealthColour::Green, start.addSecs(2)});
    EXPECT_EQ(QJsonDocument::fromJson(feed->document()).object()[QStringLiteral("time")],
              feedTime(start.addSecs(2)))
        << "the new time is served";
    game.TeamHomeScore = 6;
    feed->update(game, true, 0, {FeedLink::Connected, HealthColour::Green, start.addSecs(3)});

    const std::vector<QByteArray> messages = stream.messages(3);
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(homeScore(messages[0]), 2);
    EXPECT_EQ(homeScore(messages[1]), 4);
    EXPECT_EQ(homeScore(messages[2]), 6) << "the time alone sent nothing";
    EXPECT_EQ(homeScore(feed->document()), 6);

    feed.reset();
    // The client learns of the close through the test's event loop, so events must be processed
    // while waiting.
    EXPECT_TRUE(processEventsUntil([&] { return stream.closed(); }, threadWaitMs))
        << "the feed's end closes its streams";
}

TEST(GameFeedThread, ThrowsWhyItCannotStartOnTheCallersThread) {
    QTcpServer holder;
    ASSERT_TRUE(holder.listen(QHostAddress::LocalHost, 0));
    GameFeed feed;
    try {
        feed.start(QStringLiteral("127.0.0.1"), holder.serverPort());
        // FAIL returns from the test at once, so the checks after the catch run only when start
        // has thrown.
        FAIL() << "started on a port in use";
    } catch (const FeedError& error) {
        EXPECT_TRUE(QString::fromUtf8(error.what()).contains(QStringLiteral("schon belegt")))
            << error.what();
    }
    // After the failed start the feed object is still usable for queries and reports no port and
    // an empty document.
    EXPECT_EQ(feed.port(), 0);
    EXPECT_EQ(feed.document(), QByteArray());
}

} // namespace
