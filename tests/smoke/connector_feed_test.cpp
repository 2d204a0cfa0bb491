#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include <QFile>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>

#include "support/event_waits.h"
#include "support/fake_stats_server.h"
#include "support/feed_client.h"
#include "tools/statsim/game_model.h"

// The real program with its feed switched on by the command line, against the simulator's
// server: the game reaches the feed, and bad requests get their answers from the running
// connector while it polls on.

namespace {

constexpr int startMs = 30000;
// The connector's own bounds: connections at once, and from one address (FeedLimits).
constexpr int feedClients = 32;
constexpr int feedClientsPerAddress = 8;

// The loopback address of the n-th machine a test plays, from 127.0.0.1 on.
QHostAddress machine(int n) {
    return QHostAddress(QHostAddress(QHostAddress::LocalHost).toIPv4Address() +
                        static_cast<quint32>(n));
}

class ConnectorFeed : public ::testing::Test {
protected:
    void SetUp() override {
        server.setDocument(game.document());
        QFile settings(folder.filePath(QStringLiteral("Lisquor.ini")));
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
        settings.write(QStringLiteral("[connections]\nhub=127.0.0.1\nport=%1\ninterval=0\n"
                                      "autoconnect=1\n")
                           .arg(server.port())
                           .toUtf8());
        settings.close();
        {
            QTcpServer probe; // a port free now, for the feed a moment later
            ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
            port = probe.serverPort();
        }
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        connector.setProcessEnvironment(environment);
        connector.setWorkingDirectory(folder.path());
        connector.start(QStringLiteral(MONDREL_CONNECTOR),
                        {QStringLiteral("--settings"), settings.fileName(),
                         QStringLiteral("--feed"), QStringLiteral("127.0.0.1:%1").arg(port)});
        ASSERT_TRUE(connector.waitForStarted(startMs));
    }

    void TearDown() override {
        connector.terminate();
        if (!connector.waitForFinished(startMs))
            connector.kill();
    }

    QByteArray ask(const QByteArray& request) {
        FeedClient client(port);
        client.send(request);
        return client.answer(request.startsWith("HEAD "));
    }

    QJsonObject document() {
        return QJsonDocument::fromJson(bodyOf(ask("GET /game.json HTTP/1.1\r\n\r\n"))).object();
    }

    QTemporaryDir folder;
    GameModel game;
    FakeStatsServer server;
    quint16 port = 0;
    QProcess connector;
};

QString homeName(const QJsonObject& document) {
    return document[QStringLiteral("home")][QStringLiteral("name")].toString();
}

TEST_F(ConnectorFeed, ServesTheGameAndItsChangesAndAnswersBadRequests) {
    ASSERT_TRUE(
        processEventsUntil([&] { return homeName(document()) == game.home().name; }, startMs))
        << "the game reached the feed";

    FeedClient events(port);
    events.send("GET /events HTTP/1.1\r\n\r\n");
    ASSERT_EQ(events.messages(1).size(), 1u);
    // The next change of the game reaches the stream within a poll.
    for (int step = 0; step < 5; ++step)
        game.step();
    server.setDocument(game.document());
    const std::vector<QByteArray> messages = events.messages(2);
    ASSERT_GE(messages.size(), 2u) << "a change reached the stream";
    EXPECT_NE(messages[0], messages[1]);

    const struct {
        const char* what;
        QByteArray request;
        QByteArray status;
    } cases[] = {
        {"POST", "POST /game.json HTTP/1.1\r\nContent-Length: 0\r\n\r\n",
         "HTTP/1.1 405 Method Not Allowed"},
        {"DELETE", "DELETE / HTTP/1.1\r\n\r\n", "HTTP/1.1 405 Method Not Allowed"},
        {"HEAD", "HEAD /game.json HTTP/1.1\r\n\r\n", "HTTP/1.1 200 OK"},
        {"an unknown path", "GET /admin HTTP/1.1\r\n\r\n", "HTTP/1.1 404 Not Found"},
        {"an over-long request line", "GET /" + QByteArray(9000, 'a') + " HTTP/1.1\r\n\r\n",
         "HTTP/1.1 414 URI Too Long"},
        {"over-long headers", "GET / HTTP/1.1\r\nX: " + QByteArray(20000, 'b') + "\r\n\r\n",
         "HTTP/1.1 431 Request Header Fields Too Large"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        EXPECT_EQ(statusOf(ask(test.request)), test.status);
    }

    // The stream holds one connection; fill the rest from several machines, each within its
    // share. One more from a full machine, then from a new one, is refused.
    std::vector<std::unique_ptr<FeedClient>> idle;
    for (int i = 1; i < feedClients; ++i)
        idle.push_back(std::make_unique<FeedClient>(port, machine(i / feedClientsPerAddress)));
    const auto askFrom = [&](const QHostAddress& from) {
        FeedClient client(port, from);
        client.send("GET /game.json HTTP/1.1\r\n\r\n");
        return statusOf(client.answer());
    };
    EXPECT_EQ(askFrom(machine(1)), "HTTP/1.1 503 Service Unavailable");
    EXPECT_EQ(askFrom(machine(feedClients / feedClientsPerAddress)),
              "HTTP/1.1 503 Service Unavailable");
    idle.resize(2 * feedClientsPerAddress - 1);
    EXPECT_TRUE(processEventsUntil(
        [&] {
            return askFrom(machine(1)) == "HTTP/1.1 503 Service Unavailable" &&
                   askFrom(machine(2)) == "HTTP/1.1 200 OK";
        },
        startMs))
        << "a full machine is refused while another is served";
    idle.clear();
    EXPECT_TRUE(processEventsUntil(
        [&] { return statusOf(ask("GET /game.json HTTP/1.1\r\n\r\n")) == "HTTP/1.1 200 OK"; },
        startMs))
        << "served again once the others left";

    const int polls = server.messages().size();
    EXPECT_TRUE(processEventsUntil([&] { return server.messages().size() > polls + 1; }, startMs))
        << "the connector polls on";
}

} // namespace
