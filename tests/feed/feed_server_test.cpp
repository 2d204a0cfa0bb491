#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTcpSocket>

#include "feed/feed_server.h"
#include "support/event_waits.h"
#include "support/feed_client.h"

// The feed's server on loopback, with clients in the same event loop: what it answers, how it
// streams events, and what it does with clients that misbehave.

namespace {

constexpr int waitMs = static_cast<int>(timeOutMarginMs);

QJsonObject documentWith(int score, const QString& time = QStringLiteral("20:00")) {
    return {{QStringLiteral("version"), 1},
            {QStringLiteral("time"), time},
            {QStringLiteral("home"), QJsonObject{{QStringLiteral("score"), score}}}};
}

QByteArray compact(const QJsonObject& document) {
    return QJsonDocument(document).toJson(QJsonDocument::Compact);
}

class FeedServerTest : public ::testing::Test {
protected:
    void SetUp() override { startServer({}); }

    void startServer(FeedLimits limits) {
        server = std::make_unique<FeedServer>(limits);
        server->start(QStringLiteral("127.0.0.1"), 0);
        server->publish(documentWith(1));
    }

    QByteArray ask(const QByteArray& request) {
        FeedClient client(server->port());
        client.send(request);
        return client.answer(request.startsWith("HEAD "));
    }

    std::unique_ptr<FeedServer> server;
};

TEST_F(FeedServerTest, AnswersTheDocumentThePagesAndEveryBadRequest) {
    const QByteArray longPath(9 * 1024, 'a');
    const QByteArray longHeader(20 * 1024, 'b');
    const struct {
        const char* what;
        QByteArray request;
        QByteArray status;
        QByteArray contentType;
    } cases[] = {
        {"the document", "GET /game.json HTTP/1.1\r\nHost: x\r\n\r\n", "HTTP/1.1 200 OK",
         "application/json; charset=utf-8"},
        {"the start page", "GET / HTTP/1.1\r\n\r\n", "HTTP/1.1 200 OK", "text/html; charset=utf-8"},
        {"the overlay with options", "GET /overlay?team=home&parts=score HTTP/1.1\r\n\r\n",
         "HTTP/1.1 200 OK", "text/html; charset=utf-8"},
        {"the overlay's script", "GET /overlay.js HTTP/1.1\r\n\r\n", "HTTP/1.1 200 OK",
         "text/javascript; charset=utf-8"},
        {"the overlay's style", "GET /overlay.css HTTP/1.1\r\n\r\n", "HTTP/1.1 200 OK",
         "text/css; charset=utf-8"},
        {"an unknown path", "GET /nothing HTTP/1.1\r\n\r\n", "HTTP/1.1 404 Not Found", {}},
        {"a resource's own name",
         "GET /feed/index.html HTTP/1.1\r\n\r\n",
         "HTTP/1.1 404 Not Found",
         {}},
        {"POST",
         "POST /game.json HTTP/1.1\r\nContent-Length: 2\r\n\r\n{}",
         "HTTP/1.1 405 Method Not Allowed",
         {}},
        {"PUT",
         "PUT / HTTP/1.1\r\nContent-Length: 0\r\n\r\n",
         "HTTP/1.1 405 Method Not Allowed",
         {}},
        {"DELETE on the events",
         "DELETE /events HTTP/1.1\r\n\r\n",
         "HTTP/1.1 405 Method Not Allowed",
         {}},
        {"OPTIONS", "OPTIONS /overlay HTTP/1.1\r\n\r\n", "HTTP/1.1 405 Method Not Allowed", {}},
        {"a method nobody knows",
         "BREW /game.json HTTP/1.1\r\n\r\n",
         "HTTP/1.1 405 Method Not Allowed",
         {}},
        {"an over-long request line",
         "GET /" + longPath + " HTTP/1.1\r\n\r\n",
         "HTTP/1.1 414 URI Too Long",
         {}},
        {"a request line that never ends",
         "GET /" + QByteArray(100 * 1024, 'a'),
         "HTTP/1.1 414 URI Too Long",
         {}},
        {"over-long headers",
         "GET / HTTP/1.1\r\nX-Big: " + longHeader + "\r\n\r\n",
         "HTTP/1.1 431 Request Header Fields Too Large",
         {}},
        {"headers that never end",
         "GET / HTTP/1.1\r\nX-Big: " + QByteArray(100 * 1024, 'b'),
         "HTTP/1.1 431 Request Header Fields Too Large",
         {}},
        {"a large body",
         "POST / HTTP/1.1\r\nContent-Length: 60000\r\n\r\n" + QByteArray(60000, 'c'),
         "HTTP/1.1 413 Payload Too Large",
         {}},
        {"no HTTP at all", "hello\r\n\r\n", {}, {}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        const QByteArray answer = ask(test.request);
        EXPECT_EQ(statusOf(answer), test.status);
        if (!test.contentType.isEmpty()) {
            EXPECT_EQ(headerOf(answer, "Content-Type"), test.contentType);
        }
        if (test.status.contains("405")) {
            EXPECT_EQ(headerOf(answer, "Allow"), "GET, HEAD");
        }
    }
    EXPECT_EQ(server->clientCount(), 0) << "every connection was closed";
}

TEST_F(FeedServerTest, ServesTheLastDocumentToAnyOriginAndItsHeadWithoutBody) {
    server->publish(documentWith(7));
    const QByteArray answer = ask("GET /game.json HTTP/1.1\r\n\r\n");
    EXPECT_EQ(bodyOf(answer), compact(documentWith(7)));
    EXPECT_EQ(headerOf(answer, "Access-Control-Allow-Origin"), "*");

    const QByteArray head = ask("HEAD /game.json HTTP/1.1\r\n\r\n");
    EXPECT_EQ(statusOf(head), "HTTP/1.1 200 OK");
    EXPECT_EQ(headerOf(head, "Content-Length"), QByteArray::number(bodyOf(answer).size()));
    EXPECT_TRUE(bodyOf(head).isEmpty());
}

TEST_F(FeedServerTest, AnswersRequestsOneAfterAnotherOnOneConnection) {
    FeedClient client(server->port());
    client.send("GET /game.json HTTP/1.1\r\n\r\nGET /nothing HTTP/1.1\r\n\r\n");
    processEventsUntil([&] { return client.received().count("HTTP/1.1 ") == 2; }, waitMs);
    EXPECT_TRUE(client.received().startsWith("HTTP/1.1 200 OK"));
    EXPECT_TRUE(client.received().contains("HTTP/1.1 404 Not Found"));
}

TEST_F(FeedServerTest, StreamsTheWholeStateFirstThenEveryChangeInOrder) {
    FeedClient early(server->port());
    early.send("GET /events HTTP/1.1\r\nAccept: text/event-stream\r\n\r\n");
    ASSERT_EQ(early.messages(1).size(), 1u);
    EXPECT_EQ(headerOf(early.received(), "Content-Type"), "text/event-stream");
    EXPECT_EQ(headerOf(early.received(), "Cache-Control"), "no-cache");
    EXPECT_EQ(headerOf(early.received(), "Access-Control-Allow-Origin"), "*");

    server->publish(documentWith(2));
    // Out in the same turn of the event loop: the client's socket alone sees it, nothing
    // else of the event loop runs before.
    ASSERT_TRUE(early.socket().waitForReadyRead(waitMs));
    server->publish(documentWith(2, QStringLiteral("20:01"))); // only the time: no event
    server->publish(documentWith(3));
    server->publish(documentWith(4));

    FeedClient late(server->port());
    late.send("GET /events HTTP/1.1\r\n\r\n");
    const std::vector<QByteArray> lateMessages = late.messages(1);
    ASSERT_EQ(lateMessages.size(), 1u);
    EXPECT_EQ(lateMessages[0], compact(documentWith(4))) << "the whole state on connecting";

    const std::vector<QByteArray> messages = early.messages(4);
    const std::vector<QByteArray> expected{compact(documentWith(1)), compact(documentWith(2)),
                                           compact(documentWith(3)), compact(documentWith(4))};
    EXPECT_EQ(messages, expected);
    EXPECT_TRUE(early.received().endsWith("\n\n")) << "each message ends with an empty line";
    EXPECT_EQ(server->streamCount(), 2);
}

TEST_F(FeedServerTest, DropsAClientThatDoesNotReadAndKeepsServingTheOthers) {
    startServer({.maxQueuedBytes = 16 * 1024});
    FeedClient reader(server->port());
    reader.send("GET /events HTTP/1.1\r\n\r\n");
    FeedClient sleeper(server->port());
    sleeper.socket().setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, 4096);
    sleeper.socket().setReadBufferSize(1);
    QObject::disconnect(&sleeper.socket(), &QTcpSocket::readyRead, nullptr, nullptr);
    sleeper.send("GET /events HTTP/1.1\r\n\r\n");
    ASSERT_TRUE(processEventsUntil([&] { return server->streamCount() == 2; }, waitMs));

    // Large documents, each different: what the sleeper does not read piles up.
    const QString padding(4000, u'x');
    int published = 0;
    while (server->streamCount() == 2 && published < 2000) {
        QJsonObject document = documentWith(++published);
        document[QStringLiteral("padding")] = padding;
        server->publish(document);
        processEventsUntil([] { return false; }, 0);
    }
    EXPECT_EQ(server->streamCount(), 1) << "the sleeper was dropped after " << published;
    const std::vector<QByteArray> messages = reader.messages(published + 1);
    ASSERT_EQ(static_cast<int>(messages.size()), published + 1) << "the reader got everything";
    for (int at = 1; at <= published; ++at) {
        const QJsonObject got =
            QJsonDocument::fromJson(messages[static_cast<std::size_t>(at)]).object();
        ASSERT_EQ(got[QStringLiteral("home")][QStringLiteral("score")], at) << "in order";
    }
}

TEST_F(FeedServerTest, ForgetsAClientThatLeaves) {
    auto leaving = std::make_unique<FeedClient>(server->port());
    leaving->send("GET /events HTTP/1.1\r\n\r\n");
    FeedClient staying(server->port());
    staying.send("GET /events HTTP/1.1\r\n\r\n");
    ASSERT_TRUE(processEventsUntil([&] { return server->streamCount() == 2; }, waitMs));
    leaving.reset();
    ASSERT_TRUE(processEventsUntil([&] { return server->streamCount() == 1; }, waitMs));
    EXPECT_EQ(server->clientCount(), 1);
    server->publish(documentWith(5));
    const std::vector<QByteArray> messages = staying.messages(2);
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[1], compact(documentWith(5)));
}

TEST_F(FeedServerTest, RefusesOneClientMoreThanItsLimitUntilOneLeaves) {
    startServer({.maxClients = 3});
    std::vector<std::unique_ptr<FeedClient>> idle;
    for (int i = 0; i < 3; ++i)
        idle.push_back(std::make_unique<FeedClient>(server->port()));
    ASSERT_TRUE(processEventsUntil([&] { return server->clientCount() == 3; }, waitMs));
    EXPECT_EQ(statusOf(ask("GET /game.json HTTP/1.1\r\n\r\n")), "HTTP/1.1 503 Service Unavailable");
    idle.pop_back();
    ASSERT_TRUE(processEventsUntil([&] { return server->clientCount() == 2; }, waitMs));
    EXPECT_EQ(statusOf(ask("GET /game.json HTTP/1.1\r\n\r\n")), "HTTP/1.1 200 OK");
}

TEST_F(FeedServerTest, ClosesAConnectionThatSendsNoWholeRequestInTime) {
    startServer({.idleMs = 200, .sweepMs = 100});
    FeedClient silent(server->port());
    silent.send("GET /game.json HTTP/1.1\r\n");
    EXPECT_TRUE(processEventsUntil([&] { return silent.closed(); }, 200 + 100 + waitMs));
    EXPECT_EQ(server->clientCount(), 0);
}

TEST(FeedServerStart, SaysWhyItCannotListen) {
    QTcpServer holder;
    ASSERT_TRUE(holder.listen(QHostAddress::LocalHost, 0));
    FeedServer feed;
    try {
        feed.start(QStringLiteral("127.0.0.1"), holder.serverPort());
        FAIL() << "listened on a port in use";
    } catch (const FeedError& error) {
        EXPECT_EQ(
            QString::fromUtf8(error.what()),
            QStringLiteral("Port %1 auf 127.0.0.1 ist schon belegt").arg(holder.serverPort()));
    }
    EXPECT_THROW(feed.start(QStringLiteral("kein-rechner"), 0), FeedError);
    EXPECT_EQ(feed.port(), 0);
    feed.start(QStringLiteral("::1"), 0);
    EXPECT_NE(feed.port(), 0);
}

} // namespace
