/*
 * Runs a real FeedServer and sends it raw HTTP through sockets, then compares the bytes that come
 * back. The fixture starts a server that has already published a document with score 1; a test
 * that needs other limits replaces it through startServer before it connects its clients. Nothing
 * is answered until the event loop runs, so tests wait on a condition, such as a client or stream
 * count, before they take the next step. Those waits fix the order of events that would otherwise
 * depend on timing.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include <QDateTime>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include "feed/feed_document.h"
#include "feed/feed_server.h"
#include "feed/feed_titles.h"
#include "support/event_waits.h"
#include "support/feed_client.h"

// The feed's server on loopback, with clients in the same event loop: what it answers, how it
// streams events, and what it does with clients that misbehave.

namespace {

// Upper bound for a wait, which ends earlier once its condition holds. Where the server is meant
// to let some time pass first, such as a heartbeat or the idle time, that time is added to it.
constexpr int waitMs = static_cast<int>(timeOutMarginMs);

// The score tells one published document from the next. The time is a separate parameter because a
// change in it alone must not send an event.
QJsonObject documentWith(int score, const QString& time = QStringLiteral("20:00")) {
    return {{QStringLiteral("version"), 1},
            {QStringLiteral("time"), time},
            {QStringLiteral("home"), QJsonObject{{QStringLiteral("score"), score}}}};
}

// QJsonObject keeps its keys sorted, so equal documents give equal bytes and whole bodies and
// messages can be compared directly.
QByteArray compact(const QJsonObject& document) {
    return QJsonDocument(document).toJson(QJsonDocument::Compact);
}

// GoogleTest makes a new fixture object for each test, so no client, stream or document carries
// over from one to the next.
class FeedServerTest : public ::testing::Test {
protected:
    void SetUp() override { startServer({}); }

    // Replaces the server of SetUp, so clients have to connect after this call. Port 0 lets the
    // system pick a free port, which server->port() then tells. Limits that a caller leaves out
    // keep the defaults of FeedLimits. The document with score 1 is what a stream gets as its
    // first message unless a test publishes another before it connects.
    void startServer(FeedLimits limits) {
        server = std::make_unique<FeedServer>(limits);
        server->start(QStringLiteral("127.0.0.1"), 0);
        server->publish(documentWith(1));
    }

    // Uses a connection of its own, which ends when the client goes out of scope. The client has
    // to be told of HEAD, because such an answer names a Content-Length but no body follows it.
    QByteArray ask(const QByteArray& request) {
        FeedClient client(server->port());
        client.send(request);
        return client.answer(request.startsWith("HEAD "));
    }

    // Outlives the clients that are local to a test body, since the fixture is destroyed after the
    // body has returned.
    std::unique_ptr<FeedServer> server;
};

TEST_F(FeedServerTest, AnswersTheDocumentThePagesAndEveryBadRequest) {
    const QByteArray longPath(9 * 1024, 'a');
    const QByteArray longHeader(20 * 1024, 'b');
    // The sizes sit around the server's bounds: 16385 is 16 * 1024 + 1, one byte past what a body
    // may have, and the chunk size 4400 is hexadecimal for 17408 bytes. The rows that never end
    // their line or headers show that the refusal comes from the size alone, without waiting for
    // the rest. An empty status means that no status line is expected.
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
        {"a body just past the bound, in one piece",
         "POST / HTTP/1.1\r\nContent-Length: 16385\r\n\r\n" + QByteArray(16385, 'c'),
         "HTTP/1.1 413 Payload Too Large",
         {}},
        {"a body past the bound that announces no length",
         "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n4400\r\n" + QByteArray(0x4400, 'c') +
             "\r\n0\r\n\r\n",
         "HTTP/1.1 413 Payload Too Large",
         {}},
        {"no HTTP at all", "hello\r\n\r\n", {}, {}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        const QByteArray answer = ask(test.request);
        EXPECT_EQ(statusOf(answer), test.status);
        // An empty type in the table means that the row leaves the header unchecked, not that the
        // header has to be missing.
        if (!test.contentType.isEmpty()) {
            EXPECT_EQ(headerOf(answer, "Content-Type"), test.contentType);
        }
        // HTTP asks that a 405 name the methods that are allowed, and the list is the same for the
        // document, the pages and the event stream.
        if (test.status.contains("405")) {
            EXPECT_EQ(headerOf(answer, "Allow"), "GET, HEAD");
        }
    }
    EXPECT_EQ(server->clientCount(), 0) << "every connection was closed";
}

// The tables for title tools and the XML, as the server answers them for the document it
// serves: what the functions make of that document, readable from any origin.
TEST_F(FeedServerTest, ServesTheTablesAndTheXmlOfTheDocumentItServes) {
    // The comma and the quotes are characters that CSV has to quote. The umlauts take two bytes
    // each in UTF-8, so a length counted in characters would cut the body short.
    TXMLData game;
    game.TeamHomeName = QStringLiteral("Krähenwinkel, \"Süd\"");
    game.TeamHomeCode = QStringLiteral("KRW");
    game.TeamHomeScore = 7;
    const QJsonObject document = feedDocument(game, 0, {});
    server->publish(document);
    // The expected body comes from the same function that makes the table, called with the
    // published document. This checks the route, the headers and that the bytes arrive unchanged;
    // it does not check the format itself.
    const struct {
        const char* path;
        QByteArray (*body)(const QJsonObject&);
        QByteArray contentType;
    } routes[] = {
        {"/titles/score.json", scoreTitlesJson, "application/json; charset=utf-8"},
        {"/titles/players.json", playersTitlesJson, "application/json; charset=utf-8"},
        {"/titles/score.csv", scoreTitlesCsv, "text/csv; charset=utf-8; header=present"},
        {"/titles/players.csv", playersTitlesCsv, "text/csv; charset=utf-8; header=present"},
        {"/game.xml", gameXml, "application/xml; charset=utf-8"},
    };
    for (const auto& route : routes) {
        SCOPED_TRACE(route.path);
        const QByteArray answer = ask("GET " + QByteArray(route.path) + " HTTP/1.1\r\n\r\n");
        EXPECT_EQ(statusOf(answer), "HTTP/1.1 200 OK");
        EXPECT_EQ(headerOf(answer, "Content-Type"), route.contentType);
        EXPECT_EQ(headerOf(answer, "Access-Control-Allow-Origin"), "*");
        EXPECT_EQ(bodyOf(answer), route.body(document));
    }
}

TEST_F(FeedServerTest, ServesTheLastDocumentToAnyOriginAndItsHeadWithoutBody) {
    // Replaces the document with score 1 from startServer, so a server that kept its first
    // document would fail here.
    server->publish(documentWith(7));
    const QByteArray answer = ask("GET /game.json HTTP/1.1\r\n\r\n");
    EXPECT_EQ(bodyOf(answer), compact(documentWith(7)));
    EXPECT_EQ(headerOf(answer, "Access-Control-Allow-Origin"), "*");

    const QByteArray head = ask("HEAD /game.json HTTP/1.1\r\n\r\n");
    EXPECT_EQ(statusOf(head), "HTTP/1.1 200 OK");
    // The length is that of the body GET sends, not 0, although HEAD sends none.
    EXPECT_EQ(headerOf(head, "Content-Length"), QByteArray::number(bodyOf(answer).size()));
    EXPECT_TRUE(bodyOf(head).isEmpty());
}

TEST_F(FeedServerTest, AnswersRequestsOneAfterAnotherOnOneConnection) {
    FeedClient client(server->port());
    // Both requests go out in one write, so the server has to find the end of the first and keep
    // the rest for the second.
    client.send("GET /game.json HTTP/1.1\r\n\r\nGET /nothing HTTP/1.1\r\n\r\n");
    // Status lines are counted to know when both answers are there. The result of the wait needs
    // no check: after a timeout the expectations below fail.
    processEventsUntil([&] { return client.received().count("HTTP/1.1 ") == 2; }, waitMs);
    EXPECT_TRUE(client.received().startsWith("HTTP/1.1 200 OK"));
    EXPECT_TRUE(client.received().contains("HTTP/1.1 404 Not Found"));
}

// Together far past every bound, each within them: each is measured as itself, once.
TEST_F(FeedServerTest, AnswersEveryPipelinedRequestOfABurstInOrder) {
    FeedClient client(server->port());
    const int requests = 2000;
    // One GET has 27 bytes and one POST 51, so the 1000 pairs make 78000 bytes, far more than the
    // 16 KiB one body may have. The body of each POST is "GET ", which would be taken for the
    // start of another request if its length were not honoured.
    QByteArray burst;
    for (int at = 0; at < requests; ++at)
        burst += at % 2 == 0 ? "GET /game.json HTTP/1.1\r\n\r\n"
                             : "POST /game.json HTTP/1.1\r\nContent-Length: 4\r\n\r\nGET ";
    client.send(burst);
    // No request of the burst leads to a 404, so this one marks the end: its answer has to be the
    // last of the 2001.
    client.send("GET /nothing HTTP/1.1\r\n\r\n");
    processEventsUntil([&] { return client.received().count("HTTP/1.1 ") == requests + 1; },
                       waitMs);
    const QByteArray answers = client.received();
    EXPECT_EQ(answers.count("HTTP/1.1 200 OK"), requests / 2);
    EXPECT_EQ(answers.count("HTTP/1.1 405 Method Not Allowed"), requests / 2);
    EXPECT_TRUE(answers.sliced(answers.lastIndexOf("HTTP/1.1 ")).startsWith("HTTP/1.1 404"))
        << "in order";
    // The 1000 refused POSTs did not cost the client its connection, because their bodies were
    // within the bound and read to the end.
    EXPECT_FALSE(client.closed());
}

TEST_F(FeedServerTest, ClosesAfterTheAnswerWhereTheClientAsksOrSpeaksHttp10) {
    // With an hour of idle time the server has no other reason to close, so a close within the
    // wait comes from the request itself.
    startServer({.idleMs = 3600 * 1000});
    const struct {
        const char* what;
        QByteArray request;
        bool closes;
        QByteArray connection;
    } cases[] = {
        {"Connection: close", "GET /game.json HTTP/1.1\r\nConnection: close\r\n\r\n", true,
         "close"},
        {"HTTP/1.0", "GET /game.json HTTP/1.0\r\n\r\n", true, "close"},
        {"HTTP/1.0 unknown path", "GET /nothing HTTP/1.0\r\n\r\n", true, "close"},
        {"HTTP/1.0 with keep-alive", "GET /game.json HTTP/1.0\r\nConnection: keep-alive\r\n\r\n",
         false, "keep-alive"},
        {"HTTP/1.1", "GET /game.json HTTP/1.1\r\n\r\n", false, {}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        FeedClient client(server->port());
        client.send(test.request);
        const QByteArray answer = client.answer();
        EXPECT_TRUE(statusOf(answer) == "HTTP/1.1 200 OK" ||
                    statusOf(answer) == "HTTP/1.1 404 Not Found");
        // In HTTP/1.1 a connection stays open by default and the header is left out. An HTTP/1.0
        // client expects a close, so keeping its connection open has to be confirmed by name.
        EXPECT_EQ(headerOf(answer, "Connection"), test.connection);
        if (test.closes) {
            EXPECT_TRUE(processEventsUntil([&] { return client.closed(); }, waitMs));
        } else {
            // The second request asks for an unknown path, because its 404 cannot be mistaken for
            // the 200 of the first answer. Getting it shows that the connection still works, which
            // not seeing a close would not.
            client.send("GET /nothing HTTP/1.1\r\n\r\n");
            EXPECT_TRUE(processEventsUntil(
                [&] { return client.received().contains("HTTP/1.1 404 Not Found"); }, waitMs))
                << "kept open";
        }
    }
}

TEST_F(FeedServerTest, GivesARequestThatAsksForAnUpgradeOneAnswer) {
    const QByteArray websocket = "Connection: Upgrade\r\nUpgrade: websocket\r\n"
                                 "Sec-WebSocket-Version: 13\r\n"
                                 "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n\r\n";
    // The refusal comes before the path is looked at: even the unknown one gets 400 and not 404.
    for (const QByteArray path : {"/events", "/game.json", "/nothing"}) {
        SCOPED_TRACE(path.constData());
        FeedClient client(server->port());
        client.send("GET " + path + " HTTP/1.1\r\n" + websocket);
        // Waiting for the close comes first, so that a second answer, if there were one, would
        // have arrived before the count.
        ASSERT_TRUE(processEventsUntil([&] { return client.closed(); }, waitMs));
        EXPECT_EQ(statusOf(client.received()), "HTTP/1.1 400 Bad Request");
        EXPECT_EQ(client.received().count("HTTP/1.1 "), 1) << client.received().constData();
    }
    // Another protocol is not taken up: the stream as asked, and one answer.
    FeedClient stream(server->port());
    stream.send("GET /events HTTP/1.1\r\nConnection: Upgrade\r\nUpgrade: h2c\r\n\r\n");
    ASSERT_EQ(stream.messages(1).size(), 1u);
    // A change after the first message shows that the connection still works as an event stream,
    // and the count below that no further status line got into it.
    server->publish(documentWith(2));
    ASSERT_EQ(stream.messages(2).size(), 2u);
    EXPECT_EQ(stream.received().count("HTTP/1.1 "), 1);
}

TEST_F(FeedServerTest, StreamsTheWholeStateFirstThenEveryChangeInOrder) {
    FeedClient early(server->port());
    early.send("GET /events HTTP/1.1\r\nAccept: text/event-stream\r\n\r\n");
    // The first message has to be in before anything else is published. Otherwise the stream could
    // open with a later state and score 1 would be missing from the expected list.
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
    // The late client joins after score 4 and gets that state alone; the changes before it are not
    // sent again.
    const std::vector<QByteArray> lateMessages = late.messages(1);
    ASSERT_EQ(lateMessages.size(), 1u);
    EXPECT_EQ(lateMessages[0], compact(documentWith(4))) << "the whole state on connecting";

    // Four messages: the state on connecting with score 1, then the changes to 2, 3 and 4. The
    // document with 20:01 has the score of the one before it and must not appear.
    const std::vector<QByteArray> messages = early.messages(4);
    const std::vector<QByteArray> expected{compact(documentWith(1)), compact(documentWith(2)),
                                           compact(documentWith(3)), compact(documentWith(4))};
    EXPECT_EQ(messages, expected);
    EXPECT_TRUE(early.received().endsWith("\n\n")) << "each message ends with an empty line";
    EXPECT_EQ(server->streamCount(), 2);
}

TEST_F(FeedServerTest, TakesANewTimeWithoutAnEvent) {
    FeedClient stream(server->port());
    stream.send("GET /events HTTP/1.1\r\n\r\n");
    ASSERT_EQ(stream.messages(1).size(), 1u);
    // publishTime changes the served document in place: the next GET has the new time and the old
    // score.
    server->publishTime(QStringLiteral("2026-12-17T21:15:04.000+01:00"));
    EXPECT_EQ(bodyOf(ask("GET /game.json HTTP/1.1\r\n\r\n")),
              compact(documentWith(1, QStringLiteral("2026-12-17T21:15:04.000+01:00"))));
    server->publishTime(QJsonValue::Null);
    QJsonObject withoutTime = documentWith(1);
    // A null time stays in the document as a key with the value null; the key is not removed.
    withoutTime[QStringLiteral("time")] = QJsonValue::Null;
    EXPECT_EQ(bodyOf(ask("GET /game.json HTTP/1.1\r\n\r\n")), compact(withoutTime));
    // Serves as a marker. A stream keeps its order, so an event sent for one of the two times
    // would arrive before this one and stand at index 1 in its place.
    server->publish(documentWith(2));
    const std::vector<QByteArray> messages = stream.messages(2);
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[1], compact(documentWith(2))) << "the time alone sent nothing";
}

TEST_F(FeedServerTest, SendsANamedHeartbeatWithTheConnectorsTimeToEachStream) {
    const int heartbeatMs = 200;
    startServer({.heartbeatMs = heartbeatMs});
    FeedClient stream(server->port());
    stream.send("GET /events HTTP/1.1\r\n\r\n");
    ASSERT_EQ(stream.messages(1).size(), 1u);
    // The heartbeat is waited for by its event name, apart from the unnamed messages that carry
    // documents.
    ASSERT_TRUE(processEventsUntil([&] { return !stream.namedEvents("heartbeat").empty(); },
                                   heartbeatMs + waitMs));
    const QByteArray time = stream.namedEvents("heartbeat").front();
    EXPECT_TRUE(QDateTime::fromString(QString::fromLatin1(time), Qt::ISODateWithMs).isValid())
        << time.constData();
    // Parsing alone would also take a time without milliseconds or offset. The length of 29
    // characters makes sure that both are there; a time in UTC ending in "Z" would have only 24.
    EXPECT_EQ(time.size(), QByteArray("2026-12-17T21:15:03.123+01:00").size())
        << "as the document gives a time";
    EXPECT_EQ(stream.dataLines().size(), 1u) << "no message besides the document";
    // A line that begins with a colon is a comment in an event stream, and a browser's EventSource
    // drops it unseen. The heartbeat has to be an event so that a page can notice it.
    EXPECT_FALSE(stream.received().contains(": keep-alive"));
}

// A client that sends requests in bursts and reads no answer: what waits for it stays within
// the bound (and one answer more), and it is dropped.
TEST_F(FeedServerTest, BoundsAndDropsAPipeliningClientThatNeverReads) {
#ifdef Q_OS_WIN
    GTEST_SKIP() << "Under wine the system goes on taking what the server writes to a client "
                    "that reads nothing, so the server's queue for it keeps running empty: "
                    "shown on Linux.";
#endif
    const qint64 bound = 64 * 1024;
    startServer({.maxQueuedBytes = bound});
    // Taken from a real answer with its headers, since those wait in the queue as well. It is the
    // amount by which the queue may pass the bound.
    const qint64 answerSize = ask("GET /overlay.js HTTP/1.1\r\n\r\n").size();
    QTcpSocket greedy;
    greedy.setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, 4096);
    // Nothing reads from this socket, and with a read buffer of one byte Qt stops fetching from
    // the system almost at once. The answers then back up through the system's buffers into the
    // server's queue.
    greedy.setReadBufferSize(1);
    greedy.connectToHost(QHostAddress::LocalHost, server->port());
    ASSERT_TRUE(greedy.waitForConnected(waitMs));
    QByteArray burst;
    for (int at = 0; at < 100; ++at)
        burst += "GET /overlay.js HTTP/1.1\r\n\r\n";
    // The server's queues, looked at in every turn of the event loop.
    qint64 mostQueued = 0;
    QTimer everyTurn;
    QObject::connect(&everyTurn, &QTimer::timeout, &everyTurn, [&] {
        // This finds the server's ends of the connections because they are its descendants as
        // QObjects. Were they not, mostQueued would stay 0 and the upper limit would hold for no
        // reason, which is why the test also asks for more than 0.
        for (const QTcpSocket* socket : server->findChildren<QTcpSocket*>())
            mostQueued = std::max(mostQueued, socket->bytesToWrite());
    });
    everyTurn.start(0);
    const auto dropped = [&] { return greedy.state() == QAbstractSocket::UnconnectedState; };
    // Until the system's buffers between the two are full too, which takes longer where the
    // system does not keep the small send buffer the server asks for (wine).
    QElapsedTimer sending;
    sending.start();
    while (!dropped() && sending.elapsed() < waitMs) {
        // Tops up only when less than one burst is still unsent. A server that has stopped reading
        // would otherwise make the client's own queue grow in each round.
        if (greedy.bytesToWrite() < burst.size())
            greedy.write(burst);
        processEventsUntil(dropped, 5);
    }
    EXPECT_EQ(greedy.state(), QAbstractSocket::UnconnectedState) << "dropped";
    // The bound is checked before an answer is queued and not within one, so the highest level
    // allowed is 65536 bytes plus one whole answer.
    EXPECT_LE(mostQueued, bound + answerSize);
    EXPECT_GT(mostQueued, 0) << "the answers waited";
    EXPECT_TRUE(processEventsUntil([&] { return server->clientCount() == 0; }, waitMs));
}

TEST_F(FeedServerTest, DropsAClientThatDoesNotReadAndKeepsServingTheOthers) {
    startServer({.maxQueuedBytes = 16 * 1024});
    FeedClient reader(server->port());
    reader.send("GET /events HTTP/1.1\r\n\r\n");
    FeedClient sleeper(server->port());
    sleeper.socket().setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, 4096);
    sleeper.socket().setReadBufferSize(1);
    // Takes away the client's reading on readyRead, so that what arrives for the sleeper stays
    // where it is.
    QObject::disconnect(&sleeper.socket(), &QTcpSocket::readyRead, nullptr, nullptr);
    sleeper.send("GET /events HTTP/1.1\r\n\r\n");
    // Both streams have to be open first: the loop below runs only while the count is 2 and would
    // otherwise end before it published anything.
    ASSERT_TRUE(processEventsUntil([&] { return server->streamCount() == 2; }, waitMs));

    // Large documents, each different: what the sleeper does not read piles up.
    const QString padding(4000, u'x');
    int published = 0;
    while (server->streamCount() == 2 && published < 2000) {
        QJsonObject document = documentWith(++published);
        document[QStringLiteral("padding")] = padding;
        server->publish(document);
        // Lets the event loop run between two documents so that the reader can take its message.
        // Without this its queue would pass the bound too and it would be dropped like the
        // sleeper.
        processEventsUntil([] { return false; }, 0);
    }
    EXPECT_EQ(server->streamCount(), 1) << "the sleeper was dropped after " << published;
    const std::vector<QByteArray> messages = reader.messages(published + 1);
    ASSERT_EQ(static_cast<int>(messages.size()), published + 1) << "the reader got everything";
    // Index 0 is the state on connecting, from startServer. From there on index and score agree:
    // the first document of the loop has score 1 and stands at index 1.
    for (int at = 1; at <= published; ++at) {
        const QJsonObject got =
            QJsonDocument::fromJson(messages[static_cast<std::size_t>(at)]).object();
        ASSERT_EQ(got[QStringLiteral("home")][QStringLiteral("score")], at) << "in order";
    }
}

TEST_F(FeedServerTest, ForgetsAClientThatLeaves) {
    // Held by pointer so that the test can end this connection while the other one goes on.
    auto leaving = std::make_unique<FeedClient>(server->port());
    leaving->send("GET /events HTTP/1.1\r\n\r\n");
    FeedClient staying(server->port());
    staying.send("GET /events HTTP/1.1\r\n\r\n");
    ASSERT_TRUE(processEventsUntil([&] { return server->streamCount() == 2; }, waitMs));
    leaving.reset();
    // The server learns of the close only through the event loop, so the count is waited for and
    // not read at once.
    ASSERT_TRUE(processEventsUntil([&] { return server->streamCount() == 1; }, waitMs));
    EXPECT_EQ(server->clientCount(), 1);
    // Publishing after the close shows that the stream that left is no longer written to and does
    // not keep the other from its message.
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
    // The three send nothing and still take up a place each. Without this wait the request below
    // could be accepted before one of them and get a 200.
    ASSERT_TRUE(processEventsUntil([&] { return server->clientCount() == 3; }, waitMs));
    EXPECT_EQ(statusOf(ask("GET /game.json HTTP/1.1\r\n\r\n")), "HTTP/1.1 503 Service Unavailable");
    idle.pop_back();
    // The place is free only once the server has noticed the close; a request sent earlier could
    // still meet a full server.
    ASSERT_TRUE(processEventsUntil([&] { return server->clientCount() == 2; }, waitMs));
    EXPECT_EQ(statusOf(ask("GET /game.json HTTP/1.1\r\n\r\n")), "HTTP/1.1 200 OK");
}

TEST_F(FeedServerTest, GivesEachAddressItsShareAndRefusesOnlyTheOneOverIt) {
    startServer({.maxClientsPerAddress = 2});
    // The whole 127 block is loopback, so one machine can act as several clients with different
    // addresses, provided the system lets a socket bind to them.
    const QHostAddress busy(QStringLiteral("127.0.0.2"));
    std::vector<std::unique_ptr<FeedClient>> streams;
    for (int i = 0; i < 2; ++i) {
        streams.push_back(std::make_unique<FeedClient>(server->port(), busy));
        streams.back()->send("GET /events HTTP/1.1\r\n\r\n");
    }
    ASSERT_TRUE(processEventsUntil([&] { return server->streamCount() == 2; }, waitMs));
    const auto askFrom = [&](const QHostAddress& from) {
        FeedClient client(server->port(), from);
        client.send("GET /game.json HTTP/1.1\r\n\r\n");
        return statusOf(client.answer());
    };
    // The two open streams use up the share of 127.0.0.2. The requests from other addresses that
    // follow show that the refusal is tied to the address and not to the total.
    EXPECT_EQ(askFrom(busy), "HTTP/1.1 503 Service Unavailable");
    EXPECT_EQ(askFrom(QHostAddress(QStringLiteral("127.0.0.3"))), "HTTP/1.1 200 OK");
    EXPECT_EQ(askFrom(QHostAddress::LocalHost), "HTTP/1.1 200 OK");
    streams.pop_back();
    ASSERT_TRUE(processEventsUntil([&] { return server->streamCount() == 1; }, waitMs));
    EXPECT_EQ(askFrom(busy), "HTTP/1.1 200 OK");
}

TEST_F(FeedServerTest, AnswersEachOfManyRefusedAtOnce) {
    startServer({.maxClients = 2, .lingerMs = 300});
    std::vector<std::unique_ptr<FeedClient>> held;
    for (int i = 0; i < 2; ++i)
        held.push_back(std::make_unique<FeedClient>(server->port()));
    ASSERT_TRUE(processEventsUntil([&] { return server->clientCount() == 2; }, waitMs));
    std::vector<std::unique_ptr<FeedClient>> refused;
    for (int i = 0; i < 20; ++i) {
        refused.push_back(std::make_unique<FeedClient>(
            server->port(), QHostAddress(QStringLiteral("127.0.0.%1").arg(10 + i))));
        refused.back()->send("GET /game.json HTTP/1.1\r\n\r\n");
    }
    for (const auto& client : refused) {
        // The answers are read one after another while all 20 connections exist, so a refused
        // client must get its 503 even when it is not the first to be looked after.
        EXPECT_EQ(statusOf(client->answer()), "HTTP/1.1 503 Service Unavailable");
        EXPECT_TRUE(processEventsUntil([&] { return client->closed(); }, 300 + waitMs));
    }
}

TEST_F(FeedServerTest, ClosesAConnectionThatSendsNoWholeRequestInTime) {
    startServer({.idleMs = 200, .sweepMs = 100});
    FeedClient silent(server->port());
    // The empty line that ends the headers is missing, so this is never a whole request, however
    // long the server waits.
    silent.send("GET /game.json HTTP/1.1\r\n");
    // The idle time is checked only once per sweep. A connection can therefore last up to 200 +
    // 100 ms before it is closed, and the margin comes on top.
    EXPECT_TRUE(processEventsUntil([&] { return silent.closed(); }, 200 + 100 + waitMs));
    EXPECT_EQ(server->clientCount(), 0);
}

// The idle time counts from the last answer the client took, not from its last request.
TEST_F(FeedServerTest, ClosesAConnectionWhoseClientTakesNoAnswerInTime) {
#ifdef Q_OS_WIN
    GTEST_SKIP() << "Under wine the system goes on taking what the server writes to a client "
                    "that reads nothing, so the server's queue for it keeps running empty: "
                    "shown on Linux.";
#endif
    // Only the idle time can drop it: its queue may grow far.
    startServer({.maxQueuedBytes = 64 * 1024 * 1024, .idleMs = 300, .sweepMs = 100});
    // The counterpart to the sleeper: both keep sending requests, but only this one takes its
    // answers, so the difference between them can only come from that.
    FeedClient reader(server->port());
    QTcpSocket sleeper;
    sleeper.setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, 4096);
    sleeper.setReadBufferSize(1);
    sleeper.connectToHost(QHostAddress::LocalHost, server->port());
    ASSERT_TRUE(sleeper.waitForConnected(waitMs));
    QElapsedTimer sending;
    sending.start();
    // Requests all the time, each answered into the sleeper's full queue (in bursts, so that
    // the system's buffers between the two fill soon also where they are large).
    QByteArray burst;
    for (int at = 0; at < 10; ++at)
        burst += "GET /overlay.js HTTP/1.1\r\n\r\n";
    while (sleeper.state() == QAbstractSocket::ConnectedState && sending.elapsed() < waitMs) {
        if (sleeper.bytesToWrite() < burst.size())
            sleeper.write(burst);
        // One small request per round of about 20 ms keeps the reader's last taken answer well
        // within the 300 ms of idle time.
        reader.send("GET /nothing HTTP/1.1\r\n\r\n");
        processEventsUntil([] { return false; }, 20);
    }
    EXPECT_EQ(sleeper.state(), QAbstractSocket::UnconnectedState);
    EXPECT_FALSE(reader.closed()) << "the reader took each answer";
}

TEST(FeedServerStart, SaysWhyItCannotListen) {
    QTcpServer holder;
    // The system picks a free port and holder keeps it until the test ends, so the first start is
    // certain to find it in use.
    ASSERT_TRUE(holder.listen(QHostAddress::LocalHost, 0));
    FeedServer feed;
    try {
        feed.start(QStringLiteral("127.0.0.1"), holder.serverPort());
        FAIL() << "listened on a port in use";
    } catch (const FeedError& error) {
        // The text is meant for the user, so its wording is compared as a whole, with the port and
        // the address filled in.
        EXPECT_EQ(
            QString::fromUtf8(error.what()),
            QStringLiteral("Port %1 auf 127.0.0.1 ist schon belegt").arg(holder.serverPort()));
    }
    EXPECT_THROW(feed.start(QStringLiteral("kein-rechner"), 0), FeedError);
    // A failed start leaves no port behind and the object can be used again: after two failures
    // the same server listens on "::1", written without brackets, as the command line hands it
    // over.
    EXPECT_EQ(feed.port(), 0);
    feed.start(QStringLiteral("::1"), 0);
    EXPECT_NE(feed.port(), 0);
}

} // namespace
