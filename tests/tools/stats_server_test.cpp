/*
 * Runs StatsServer on a thread of its own and polls it with the connector's TcpClient, once
 * without faults and then with one kind of fault per test. A test fills a FaultPlan, calls
 * start(), which also does the connect exchange, and then compares what poll() returns. The server
 * fetches its document and writes its log through callbacks into the fixture, so the test thread
 * and the server share both under one mutex.
 */
#include <gtest/gtest.h>

#include <memory>
#include <mutex>

#include <QElapsedTimer>
#include <QStringList>

#include "link/frame_codec.h"
#include "link/server_link.h"
#include "link/tcp_client.h"
#include "support/event_thread.h"
#include "support/event_waits.h"
#include "tools/statsim/dstv_document.h"
#include "tools/statsim/game_model.h"
#include "tools/statsim/stats_server.h"

namespace {

const QString smallDocument =
    QStringLiteral("<dsTV><FOULS><TEAMAPERIOD>2</TEAMAPERIOD></FOULS></dsTV>");

// How long a read waits for an answer that will come: room for a loaded machine. Reads that
// must time out set a short wait of their own.
constexpr int answerWaitMs = 5000;

// The simulator's server in a thread of its own, spoken to by the connector's own client.
class StatsServerTest : public ::testing::Test {
protected:
    // Must come before poll(), since it creates the server and connects the client. The port is 0,
    // so the system picks a free one, which is read back once the server listens.
    void start(const FaultPlan& faults) {
        thread.run([&] {
            server = std::make_unique<StatsServer>(
                [this] {
                    std::lock_guard lock(mutex);
                    return document;
                },
                faults,
                [this](const QString& line) {
                    std::lock_guard lock(mutex);
                    log << line;
                });
            server->listen(QHostAddress::LocalHost, 0);
        });
        client.host = QStringLiteral("127.0.0.1");
        client.port = server->port();
        client.readTimeout = answerWaitMs;
        client.Connect();
        ASSERT_TRUE(client.Connected());
        EXPECT_EQ(ExchangeMessage(client, ServerMessages::connect), QStringLiteral("<connected/>"));
    }

    void setDocument(const QString& text) {
        std::lock_guard lock(mutex);
        document = text;
    }

    QString poll() { return ExchangeMessage(client, ServerMessages::data); }

    // Returns a copy taken under the lock, so the caller can search it while the server goes on
    // logging.
    QStringList logLines() {
        std::lock_guard lock(mutex);
        return log;
    }

    // The server is destroyed on the thread that created it. It has to go here: mutex, document
    // and log are declared after it, so they would be destroyed before it while its callbacks
    // still use them.
    ~StatsServerTest() override {
        client.Disconnect();
        thread.run([this] { server.reset(); });
    }

    EventThread thread;
    std::unique_ptr<StatsServer> server;
    TcpClient client;
    std::mutex mutex;
    QString document = smallDocument;
    QStringList log;
};

TEST_F(StatsServerTest, AnswersEveryMessageOfTheConnectorWithTheDocumentInForce) {
    start({});
    const QString game = GameModel().document();
    setDocument(game);
    EXPECT_EQ(poll(), game);
    setDocument(smallDocument);
    EXPECT_EQ(poll(), smallDocument);
    // The connect exchange in start() does not count as a poll.
    EXPECT_EQ(server->polls(), 2);
    EXPECT_EQ(ExchangeMessage(client, ServerMessages::disconnect),
              QStringLiteral("<disconnected/>"));
    EXPECT_TRUE(logLines().join(u'\n').contains(QStringLiteral("meldet sich ab")))
        << "the log shows the goodbye";
}

TEST_F(StatsServerTest, StaysSilentFromTheChosenPollOn) {
    FaultPlan faults;
    faults.silent = true;
    // Polls count from 1, so the first is answered and the second is not.
    faults.firstFaultyPoll = 2;
    start(faults);
    EXPECT_EQ(poll(), smallDocument);
    client.readTimeout = 400;
    EXPECT_EQ(poll(), QString()) << "the read times out";
    // Silence is not a closed connection: the client must still be connected after the timeout.
    EXPECT_TRUE(client.Connected());
}

TEST_F(StatsServerTest, ALateAnswerReachesTheNextPollAsTheConnectorWouldSeeIt) {
    FaultPlan faults;
    faults.lateMs = 600;
    start(faults);
    setDocument(QStringLiteral("<dsTV>1</dsTV>"));
    client.readTimeout = 400; // gives up before the answer can come
    EXPECT_EQ(poll(), QString());
    client.readTimeout = answerWaitMs;
    // The first answer is due at 600 ms, but the read gives up at 400 ms and the document changes
    // then. The next poll still gets 1, so the text was fixed when the first poll arrived, and the
    // late answer is read in place of the second one.
    setDocument(QStringLiteral("<dsTV>2</dsTV>"));
    EXPECT_EQ(poll(), QStringLiteral("<dsTV>1</dsTV>"));
}

TEST_F(StatsServerTest, TricklesTheAnswerInPiecesThatStillMakeTheWholeReply) {
    FaultPlan faults;
    faults.tricklePieceBytes = 7;
    faults.tricklePauseMs = 30;
    start(faults);
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(poll(), smallDocument);
    // Rounds up to whole pieces of 7 bytes: a frame of 15 bytes makes (15 + 6) / 7 = 3 pieces with
    // 2 pauses between them. The 10 ms taken off below allow for timer inaccuracy.
    const qint64 pieces = (encodeFrame(smallDocument.toUtf8()).size() + 6) / 7;
    EXPECT_GE(clock.elapsed(), (pieces - 1) * 30 - 10);
}

TEST_F(StatsServerTest, SendsGarbageThatTheConnectorCannotDecode) {
    FaultPlan faults;
    faults.garbage = true;
    start(faults);
    EXPECT_THROW(poll(), ReplyDecodingError);
}

TEST_F(StatsServerTest, SendsAWellFormedDocumentThatIsNotDsTV) {
    FaultPlan faults;
    faults.notDstv = true;
    start(faults);
    // Unlike garbage, this reply decodes without an exception; it is the content that fails the
    // dsTV check.
    const QString reply = poll();
    EXPECT_TRUE(reply.startsWith(QStringLiteral("<error>"))) << reply.toStdString();
    EXPECT_FALSE(isDstvDocument(reply));
}

TEST_F(StatsServerTest, ClosesTheConnectionAfterTheChosenNumberOfPolls) {
    FaultPlan faults;
    faults.closeAfterPolls = 2;
    start(faults);
    EXPECT_EQ(poll(), smallDocument);
    EXPECT_EQ(poll(), smallDocument);
    // The close reaches the client some time after the second reply, so the test waits for it
    // instead of checking at once.
    EXPECT_TRUE(waitUntil([&] { return !client.Connected(); }, answerWaitMs));
    EXPECT_TRUE(logLines().join(u'\n').contains(QStringLiteral("--close-after")));
}

TEST_F(StatsServerTest, IgnoresMessagesItDoesNotKnowButLogsThem) {
    start({});
    // No answer will come, so a short wait keeps the test quick.
    client.readTimeout = 200;
    EXPECT_EQ(ExchangeMessage(client, QStringLiteral("<hello/>")), QString());
    client.readTimeout = answerWaitMs;
    EXPECT_EQ(poll(), smallDocument) << "the connection goes on";
    EXPECT_TRUE(logLines().join(u'\n').contains(QStringLiteral("<hello/>")));
}

} // namespace
