/*
 * Runs a TcpClient against a fake server on the loopback address and checks connecting, exchanging
 * messages, time-outs, limits and closing. ExchangeMessage sends one request and decodes the next
 * frame in the stream, while ReadLn only reads. Replies are not matched to requests, so unread
 * bytes shift onto later reads, and several tests depend on that order. Scripts get a message and
 * its index, counted from 0, and plan the bytes, delays and pauses of each answer.
 */
#include <gtest/gtest.h>

#include "link/frame_codec.h"
#include "link/server_link.h"
#include "link/tcp_client.h"
#include "support/event_waits.h"
#include "support/fake_stats_server.h"

namespace {

class TcpClientTest : public ::testing::Test {
protected:
    // A failed ASSERT leaves only this helper, not the test that called it.
    void connectClient() {
        client.host = QStringLiteral("127.0.0.1");
        client.port = server.port();
        client.Connect();
        ASSERT_TRUE(client.Connected());
    }

    // Declared before the client, so it is destroyed after it and outlives the client's
    // connection.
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

// Port 0 and an empty host are refused before the I/O handler is touched, so the raised line limit
// survives. A host that fails later costs the handler, which shows as the limit falling back to
// its default.
TEST_F(TcpClientTest, FailedOpeningsThrowAndOnlyLateFailuresDropTheIOHandler) {
    client.setMaxLineLength(99999999);
    client.host = QStringLiteral("127.0.0.1");
    client.port = 0;
    EXPECT_THROW(client.Connect(), LinkError);
    EXPECT_EQ(client.MaxLineLength(), 99999999) << "a failed first check keeps the handler";

    client.host.clear();
    client.port = server.port();
    EXPECT_THROW(client.Connect(), LinkError);
    EXPECT_EQ(client.MaxLineLength(), 99999999);

    for (const QString& host : {QStringLiteral("no such host!"), QStringLiteral("::1")}) {
        SCOPED_TRACE(host.toStdString());
        // Raised anew in each round, because the failure before it may have put the default back.
        client.setMaxLineLength(99999999);
        client.host = host;
        EXPECT_THROW(client.Connect(), LinkError);
        EXPECT_EQ(client.MaxLineLength(), TcpClient::defaultMaxLineLength)
            << "a new I/O handler with the defaults";
    }

    client.host = QStringLiteral("127.0.0.1");
    client.port = closedLoopbackPort();
    EXPECT_THROW(client.Connect(), LinkError);
    EXPECT_FALSE(client.Connected());
}

TEST_F(TcpClientTest, ExchangeSendsTheFrameAndReturnsTheDecodedReply) {
    server.setDocument(QStringLiteral("<dsTV>Größe</dsTV>"));
    connectClient();
    EXPECT_EQ(ExchangeMessage(client, ServerMessages::data), QStringLiteral("<dsTV>Größe</dsTV>"));
    // The server gets the full frame, so the client adds the CR LF that encodeRequest leaves out.
    EXPECT_EQ(server.rawReceived(), encodeFrame(ServerMessages::data.toUtf8()));
    // The CR LF after the first "#" begins the second reply; the decoder skips it.
    EXPECT_EQ(ExchangeMessage(client, ServerMessages::data), QStringLiteral("<dsTV>Größe</dsTV>"));
}

TEST_F(TcpClientTest, BytesAfterTheTerminatorStartTheNextReply) {
    server.setScript(
        [](const QString&, int) { return PlannedReply{encodeFrame("one") + encodeFrame("two")}; });
    connectClient();
    EXPECT_EQ(ExchangeMessage(client, ServerMessages::data), QStringLiteral("one"));
    // No second request is sent: the frame for "two" came with the first answer and waits in the
    // buffer behind its leading CR LF.
    EXPECT_EQ(decodeReply(client.ReadLn()), QStringLiteral("two"));
}

// The first read gives up after 200 ms, but its reply comes at 400 ms. From then on each exchange
// gets the reply to the request before it: the second returns "reply 0", the third "reply 1".
TEST_F(TcpClientTest, SilenceIsTheEmptyReplyAndLateRepliesLandOnTheNextExchange) {
    server.setScript([](const QString&, int index) {
        PlannedReply reply{encodeFrame(QStringLiteral("reply %1").arg(index).toUtf8())};
        if (index == 0)
            reply.delayMs = 400; // arrives after the first read gave up
        return reply;
    });
    connectClient();
    client.readTimeout = 200;
    EXPECT_EQ(ExchangeMessage(client, ServerMessages::data), QString());
    EXPECT_TRUE(client.Connected());
    client.readTimeout = 5000; // the next read takes the late reply whenever it arrives
    EXPECT_EQ(ExchangeMessage(client, ServerMessages::data), QStringLiteral("reply 0"));
    EXPECT_EQ(ExchangeMessage(client, ServerMessages::data), QStringLiteral("reply 1"));
}

TEST_F(TcpClientTest, ATimedOutReadKeepsWhatArrivedForTheNextRead) {
    // "<dsTV>" is PGRzVFY+ in Base64: the first half comes, then the read times out.
    server.setScript([](const QString&, int index) {
        // The first four characters have no "#", so they are no frame yet. The second request
        // brings the rest, and the two halves join to PGRzVFY+.
        return PlannedReply{index == 0 ? QByteArray("PGRz") : QByteArray("VFY+#\r\n")};
    });
    connectClient();
    client.readTimeout = 200;
    EXPECT_EQ(ExchangeMessage(client, ServerMessages::data), QString());
    client.readTimeout = 5000;
    EXPECT_EQ(ExchangeMessage(client, ServerMessages::data), QStringLiteral("<dsTV>"));
}

// The 313 bytes of text make a frame of 527 bytes, sent in six pieces. Five pauses of 150 ms add
// up to 750 ms, more than the 400 ms time-out, so the read succeeds only if the time-out starts
// again with each piece.
TEST_F(TcpClientTest, ATrickledReplyIsReadWholeWhenEachPauseIsShorterThanTheTimeout) {
    const QString text = QStringLiteral("<dsTV>") + QString(300, u'x') + QStringLiteral("</dsTV>");
    server.setScript([&](const QString&, int) {
        return PlannedReply{.bytes = encodeFrame(text.toUtf8()), .pieceBytes = 100, .pauseMs = 150};
    });
    connectClient();
    client.readTimeout = 400;
    EXPECT_EQ(ExchangeMessage(client, ServerMessages::data), text);
}

// However the bytes trickle in, one read ends at its bound as a time-out does, and the bytes
// that came stay: the slow reply still lands whole on a later exchange.
TEST_F(TcpClientTest, AReadEndsAtTheReplyBoundAndTheReplyLandsWholeLater) {
    // 113 bytes of text make a frame of 191 bytes, or 16 pieces of 12. The pauses last about 1500
    // ms in all, so a bound of 300 ms ends several reads before the "#" arrives.
    const QString text = QStringLiteral("<dsTV>") + QString(100, u'x') + QStringLiteral("</dsTV>");
    server.setScript([&](const QString&, int index) {
        if (index > 0)
            return PlannedReply{};
        return PlannedReply{.bytes = encodeFrame(text.toUtf8()), .pieceBytes = 12, .pauseMs = 100};
    });
    connectClient();
    client.readTimeout = 1000; // every pause is shorter than one wait
    client.replyTimeout = 300;
    QString landed = ExchangeMessage(client, ServerMessages::data);
    int emptyReads = 0;
    // The cap stops the loop if the reply never lands; at 300 ms a read that is about 30 seconds.
    while (landed.isEmpty() && emptyReads < 100) {
        ++emptyReads;
        landed = decodeReply(client.ReadLn());
    }
    EXPECT_EQ(landed, text);
    // One further read is enough to prove that the first exchange came back empty.
    EXPECT_GE(emptyReads, 1) << "the read waited for the whole trickle";
}

// A server that sends without being asked is held back by TCP flow control: the client takes
// in no more than its buffers hold beyond the reply it reads.
TEST_F(TcpClientTest, AFloodingServerIsHeldBackBeyondTwoBuffersOfUnreadBytes) {
    const QByteArray frame = encodeFrame(
        (QStringLiteral("<dsTV>") + QString(3000, u'y') + QStringLiteral("</dsTV>")).toUtf8());
    server.setDocument(QStringLiteral("<dsTV/>")); // the answer to the first request
    server.setFlood(frame);
    connectClient();
    for (int poll = 0; poll < 50; ++poll) {
        SCOPED_TRACE(poll);
        ASSERT_TRUE(client.Connected());
        // Checked before and after each exchange, so neither idle time nor a read may pile up more
        // than two buffers.
        EXPECT_LE(client.bufferedBytes(), 2 * TcpClient::readBufferBytes);
        ASSERT_FALSE(ExchangeMessage(client, ServerMessages::data).isEmpty());
        EXPECT_LE(client.bufferedBytes(), 2 * TcpClient::readBufferBytes);
    }
}

TEST_F(TcpClientTest, TheReplyLimitBoundsWhatIsReadAndKeepsTheBytes) {
    const QString big(150000, u'a'); // 200000 Base64 characters
    server.setDocument(big);
    connectClient();
    // The default limit is far below the reply, which has 200000 characters even without its line
    // breaks.
    EXPECT_EQ(client.MaxLineLength(), 16384);
    EXPECT_THROW(ExchangeMessage(client, ServerMessages::data), LineLengthError);
    client.setMaxLineLength(99999999); // the bytes stayed: the whole reply is read now
    EXPECT_EQ(decodeReply(client.ReadLn()), big);
}

TEST_F(TcpClientTest, InvalidUtf8InTheReplyIsAnError) {
    // Neither 0xFF nor 0xFE can occur in UTF-8, so the frame is sound and only the decoding of its
    // text fails.
    server.setScript([](const QString&, int) { return PlannedReply{encodeFrame("\xff\xfe")}; });
    connectClient();
    EXPECT_THROW(ExchangeMessage(client, ServerMessages::data), ReplyDecodingError);
}

TEST_F(TcpClientTest, AServerCloseIsNoticedByTheConnectionTestAndFailsReads) {
    connectClient();
    // The client can be connected before the server has accepted, and until then there is no
    // connection for the server to drop.
    ASSERT_TRUE(server.waitForConnections(1, 5000));
    server.dropConnection();
    EXPECT_TRUE(waitUntil([&] { return !client.Connected(); }, 5000));
    EXPECT_THROW(ExchangeMessage(client, ServerMessages::data), LinkError);
}

TEST_F(TcpClientTest, AReadThatFindsTheCloseFailsEvenWithBytesBuffered) {
    // The bytes have no "#", so they are no reply. Unlike a time-out, which gives an empty reply
    // and keeps the connection, a close found while reading is an error.
    server.setScript(
        [](const QString&, int) { return PlannedReply{.bytes = "PGRz", .closeAfter = true}; });
    connectClient();
    EXPECT_THROW(ExchangeMessage(client, ServerMessages::data), LinkError);
    EXPECT_FALSE(client.Connected());
}

TEST_F(TcpClientTest, DisconnectRaisesTheEventOnlyWhileTheConnectionIsOpen) {
    int events = 0;
    client.OnDisconnected = [&] { ++events; };
    connectClient();
    client.Disconnect();
    EXPECT_EQ(events, 1);
    EXPECT_FALSE(client.Connected());
    // The connection is already closed, so this call must change nothing and raise no second
    // event.
    client.Disconnect();
    EXPECT_EQ(events, 1);

    connectClient();
    CloseLink(client); // marks the connection closed first, so no event
    EXPECT_EQ(events, 1);
    EXPECT_FALSE(client.Connected());
    // The closing message still reached the server, although the client raised no event.
    EXPECT_EQ(server.messages().last(), ServerMessages::disconnect);
}

TEST_F(TcpClientTest, CloseLinkFailsWhenTheServerClosesWithoutAnswering) {
    // Only the disconnect message is met with a close and no answer; any other message would get a
    // normal reply. CloseLink waits for an answer, so it throws, yet the client must still end up
    // closed.
    server.setScript([](const QString& message, int) {
        if (message == ServerMessages::disconnect)
            return PlannedReply{.bytes = {}, .closeAfter = true};
        return PlannedReply{encodeFrame("<ok/>")};
    });
    connectClient();
    EXPECT_THROW(CloseLink(client), LinkError);
    EXPECT_FALSE(client.Connected());
}

} // namespace
