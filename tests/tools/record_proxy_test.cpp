/*
 * Puts a recording proxy between a real TcpClient and a fake upstream server, then checks the
 * bytes that reached the upstream and the replies that reached the disk. The proxy is created, set
 * listening and destroyed on an EventThread, while the client talks from the test thread. The
 * recording is read back with loadReplay only after the proxy is gone.
 */
#include <gtest/gtest.h>

#include <memory>

#include <QTemporaryDir>

#include "link/frame_codec.h"
#include "link/server_link.h"
#include "link/tcp_client.h"
#include "support/event_thread.h"
#include "support/fake_stats_server.h"
#include "tools/statsim/record_proxy.h"

namespace {

TEST(RecordProxy, PassesEveryByteThroughAndKeepsTheDsTVReplies) {
    FakeStatsServer upstream;
    QTemporaryDir temp;
    const QString folder = temp.filePath(QStringLiteral("recording"));
    auto recording = std::make_unique<RecordingWriter>(folder);
    EventThread thread;
    std::unique_ptr<RecordProxy> proxy;
    // The test reads proxy->port() right after this call, so run() must have finished the lambda
    // by then.
    thread.run([&] {
        proxy = std::make_unique<RecordProxy>(QStringLiteral("127.0.0.1"), upstream.port(),
                                              *recording, [](const QString&) {});
        proxy->listen(QHostAddress::LocalHost, 0);
    });

    TcpClient client;
    client.host = QStringLiteral("127.0.0.1");
    client.port = proxy->port();
    client.Connect();
    EXPECT_EQ(ExchangeMessage(client, ServerMessages::connect), QStringLiteral("<connected/>"));
    const QStringList documents = {
        QStringLiteral("<dsTV><STATS><PLYRNM>Jörg</PLYRNM></STATS></dsTV>"),
        QStringLiteral("<dsTV><FOULS/></dsTV>")};
    for (const QString& document : documents) {
        upstream.setDocument(document);
        EXPECT_EQ(ExchangeMessage(client, ServerMessages::data), document);
    }
    // This reply must reach the client but stay out of the recording, which holds two replies
    // below.
    upstream.setDocument(QStringLiteral("<error/>"));
    EXPECT_EQ(ExchangeMessage(client, ServerMessages::data), QStringLiteral("<error/>"));
    EXPECT_EQ(ExchangeMessage(client, ServerMessages::disconnect),
              QStringLiteral("<disconnected/>"));
    client.Disconnect();

    // Three data polls went out: two for the documents and one for the error.
    EXPECT_EQ(upstream.rawReceived(), encodeFrame(ServerMessages::connect.toUtf8()) +
                                          encodeFrame(ServerMessages::data.toUtf8()).repeated(3) +
                                          encodeFrame(ServerMessages::disconnect.toUtf8()));
    thread.run([&] { proxy.reset(); });
    const std::vector<RecordedReply> replies = loadReplay(folder, 1000);
    ASSERT_EQ(replies.size(), 2u);
    EXPECT_EQ(replies[0].text, documents[0]);
    EXPECT_EQ(replies[1].text, documents[1]);
    // The first kept reply sets time zero; the second depends on real time, so it only has a lower
    // bound.
    EXPECT_EQ(replies[0].atMs, 0);
    EXPECT_GE(replies[1].atMs, 0);
}

} // namespace
