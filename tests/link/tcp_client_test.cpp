#include <gtest/gtest.h>

#include "link/frame_codec.h"
#include "link/server_link.h"
#include "link/tcp_client.h"
#include "support/fake_stats_server.h"
#include "support/event_waits.h"

namespace {

class TcpClientTest : public ::testing::Test {
protected:
    void connectClient() {
        client.Host = QStringLiteral("127.0.0.1");
        client.Port = server.port();
        client.Connect();
        ASSERT_TRUE(client.Connected());
    }

    FakeStatsServer server;
    TcpClient client;
};

TEST_F(TcpClientTest, ConnectRaisesTheConnectedEventBeforeItReturns) {
    bool raised = false;
    client.OnConnected = [&] {
        raised = true;
        EXPECT_TRUE(client.Connected());
    };
    connectClient();
    EXPECT_TRUE(raised);
}

TEST_F(TcpClientTest, FailedOpeningsThrowAndOnlyLateFailuresDropTheIOHandler) {
    client.SetMaxLineLength(99999999);
    client.Host = QStringLiteral("127.0.0.1");
    client.Port = 0;
    EXPECT_THROW(client.Connect(), LinkError);
    EXPECT_EQ(client.MaxLineLength(), 99999999) << "a failed first check keeps the handler";

    client.Host.clear();
    client.Port = server.port();
    EXPECT_THROW(client.Connect(), LinkError);
    EXPECT_TRUE(client.HasIOHandler());

    for (const QString& host : {QStringLiteral("no such host!"), QStringLiteral("::1")}) {
        SCOPED_TRACE(host.toStdString());
        client.SetMaxLineLength(99999999);
        client.Host = host;
        EXPECT_THROW(client.Connect(), LinkError);
        EXPECT_FALSE(client.HasIOHandler());
        EXPECT_EQ(client.MaxLineLength(), TcpClient::DefaultMaxLineLength);
    }

    client.Host = QStringLiteral("127.0.0.1");
    client.Port = ClosedLoopbackPort();
    EXPECT_THROW(client.Connect(), LinkError);
    EXPECT_FALSE(client.Connected());
}

TEST_F(TcpClientTest, ExchangeSendsTheFrameAndReturnsTheDecodedReply) {
    server.setDocument(QStringLiteral("<dsTV>Größe</dsTV>"));
    connectClient();
    EXPECT_EQ(ExchangeMessage(client, ServerMessages::Data), QStringLiteral("<dsTV>Größe</dsTV>"));
    EXPECT_EQ(server.rawReceived(), RequestFrame(ServerMessages::Data));
    // The CR LF after the first "#" begins the second reply; the decoder skips it.
    EXPECT_EQ(ExchangeMessage(client, ServerMessages::Data), QStringLiteral("<dsTV>Größe</dsTV>"));
}

TEST_F(TcpClientTest, BytesAfterTheTerminatorStartTheNextReply) {
    server.setScript([](const QString&, int) {
        return FakeReply{FakeStatsServer::Frame(QStringLiteral("one")) +
                         FakeStatsServer::Frame(QStringLiteral("two"))};
    });
    connectClient();
    EXPECT_EQ(ExchangeMessage(client, ServerMessages::Data), QStringLiteral("one"));
    EXPECT_EQ(DecodeReply(client.ReadLn('#')), QStringLiteral("two"));
}

TEST_F(TcpClientTest, SilenceIsTheEmptyReplyAndLateRepliesLandOnTheNextExchange) {
    server.setScript([](const QString&, int index) {
        FakeReply reply{FakeStatsServer::Frame(QStringLiteral("reply %1").arg(index))};
        if (index == 0)
            reply.delayMs = 400; // arrives after the first read gave up
        return reply;
    });
    connectClient();
    client.ReadTimeout = 200;
    EXPECT_EQ(ExchangeMessage(client, ServerMessages::Data), QString());
    EXPECT_TRUE(client.Connected());
    ASSERT_TRUE(WaitForArrivedBytes(client, 5000));
    EXPECT_EQ(ExchangeMessage(client, ServerMessages::Data), QStringLiteral("reply 0"));
    EXPECT_EQ(ExchangeMessage(client, ServerMessages::Data), QStringLiteral("reply 1"));
}

TEST_F(TcpClientTest, ATimedOutReadKeepsWhatArrived) {
    server.setScript([](const QString&, int) { return FakeReply{QByteArray("PGRz")}; });
    connectClient();
    client.ReadTimeout = 200;
    EXPECT_EQ(ExchangeMessage(client, ServerMessages::Data), QString());
    EXPECT_EQ(client.BufferedBytes(), 4);
}

TEST_F(TcpClientTest, ATrickledReplyIsReadWholeWhenEachPauseIsShorterThanTheTimeout) {
    const QString text = QStringLiteral("<dsTV>") + QString(300, u'x') + QStringLiteral("</dsTV>");
    server.setScript([&](const QString&, int) {
        return FakeReply{FakeStatsServer::Frame(text), 0, 100, 150};
    });
    connectClient();
    client.ReadTimeout = 400;
    EXPECT_EQ(ExchangeMessage(client, ServerMessages::Data), text);
}

// However the bytes trickle in, one read ends at its bound as a time-out does, and the bytes
// that came stay: the slow reply still lands whole on a later exchange.
TEST_F(TcpClientTest, AReadEndsAtTheReplyBoundAndTheReplyLandsWholeLater) {
    const QString text = QStringLiteral("<dsTV>") + QString(100, u'x') + QStringLiteral("</dsTV>");
    server.setScript([&](const QString&, int index) {
        if (index > 0)
            return FakeReply{};
        return FakeReply{
            .bytes = FakeStatsServer::Frame(text), .chunkSize = 12, .chunkDelayMs = 100};
    });
    connectClient();
    client.ReadTimeout = 1000; // every pause is shorter than one wait
    client.ReplyTimeout = 300;
    QString landed = ExchangeMessage(client, ServerMessages::Data);
    int emptyReads = 0;
    while (landed.isEmpty() && emptyReads < 100) {
        ++emptyReads;
        landed = DecodeReply(client.ReadLn('#'));
    }
    EXPECT_EQ(landed, text);
    EXPECT_GE(emptyReads, 1) << "the read waited for the whole trickle";
}

// A server that sends without being asked is held back by TCP flow control: the client takes
// in no more than its buffers hold beyond the reply it reads.
TEST_F(TcpClientTest, AFloodingServerIsHeldBackBeyondTwoBuffersOfUnreadBytes) {
    const QByteArray frame = FakeStatsServer::Frame(QStringLiteral("<dsTV>") + QString(3000, u'y') +
                                                    QStringLiteral("</dsTV>"));
    server.setDocument(QStringLiteral("<dsTV/>")); // the answer to the first request
    server.setFlood(frame);
    connectClient();
    for (int poll = 0; poll < 50; ++poll) {
        SCOPED_TRACE(poll);
        ASSERT_TRUE(client.Connected());
        EXPECT_LE(client.BufferedBytes(), 2 * TcpClient::ReadBufferBytes);
        ASSERT_FALSE(ExchangeMessage(client, ServerMessages::Data).isEmpty());
        EXPECT_LE(client.BufferedBytes(), 2 * TcpClient::ReadBufferBytes);
    }
}

TEST_F(TcpClientTest, TheReplyLimitBoundsWhatIsReadAndKeepsTheBytes) {
    const QString big(150000, u'a'); // 200000 Base64 characters
    server.setDocument(big);
    connectClient();
    EXPECT_EQ(client.MaxLineLength(), 16384);
    EXPECT_THROW(ExchangeMessage(client, ServerMessages::Data), LineLengthError);
    EXPECT_GT(client.BufferedBytes(), 16384);
    client.SetMaxLineLength(99999999);
    EXPECT_EQ(DecodeReply(client.ReadLn('#')), big);
}

TEST_F(TcpClientTest, InvalidUtf8InTheReplyIsAnError) {
    server.setScript(
        [](const QString&, int) { return FakeReply{QByteArray("\xff\xfe").toBase64() + "#"}; });
    connectClient();
    EXPECT_THROW(ExchangeMessage(client, ServerMessages::Data), ReplyDecodingError);
}

TEST_F(TcpClientTest, AServerCloseIsNoticedByTheConnectionTestAndFailsReads) {
    connectClient();
    ASSERT_TRUE(server.waitForConnections(1, 1000));
    server.dropConnection();
    EXPECT_TRUE(WaitUntilLinkClosed(client, 5000));
    EXPECT_FALSE(client.Connected());
    EXPECT_THROW(ExchangeMessage(client, ServerMessages::Data), LinkError);
}

TEST_F(TcpClientTest, AReadThatFindsTheCloseFailsEvenWithBytesBuffered) {
    server.setScript([](const QString&, int) {
        return FakeReply{QByteArray("PGRz"), 0, 0, 0, true};
    });
    connectClient();
    EXPECT_THROW(ExchangeMessage(client, ServerMessages::Data), LinkError);
    EXPECT_FALSE(client.Connected());
}

TEST_F(TcpClientTest, DisconnectRaisesTheEventOnlyWhileTheConnectionIsOpen) {
    int events = 0;
    client.OnDisconnected = [&] { ++events; };
    connectClient();
    client.Disconnect();
    EXPECT_EQ(events, 1);
    EXPECT_FALSE(client.Connected());
    client.Disconnect();
    EXPECT_EQ(events, 1);

    connectClient();
    CloseLink(client); // marks the connection closed first, so no event
    EXPECT_EQ(events, 1);
    EXPECT_FALSE(client.Connected());
    EXPECT_EQ(server.messages().last(), ServerMessages::Disconnect);
}

TEST_F(TcpClientTest, CloseLinkFailsWhenTheServerClosesWithoutAnswering) {
    server.setScript([](const QString& message, int) {
        FakeReply reply{FakeStatsServer::Frame(QStringLiteral("<ok/>"))};
        if (message == ServerMessages::Disconnect)
            reply = FakeReply{{}, 0, 0, 0, true};
        return reply;
    });
    connectClient();
    EXPECT_THROW(CloseLink(client), LinkError);
    EXPECT_FALSE(client.Connected());
}

} // namespace
