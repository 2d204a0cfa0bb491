#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>

#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>

#include "connector_run.h"
#include "heartbeat.h"
#include "link/server_link.h"
#include "link/tcp_client.h"
#include "support/event_waits.h"
#include "support/game_moments.h"
#include "support/sanitizers.h"

// Servers that do not keep to one reply per request: one floods, one drips without end, one
// trickles a reply in over twelve seconds. The connector must stay bounded in memory and in
// the time it holds the window.

namespace {

// One exchange waits at most the reply time-out in all, however the bytes trickle in.
constexpr qint64 exchangeBoundMs = TcpClient::defaultReplyTimeoutMs;

// Resident memory of this process in kB, from /proc.
long residentKb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').front().toLong();
    }
    return -1;
}

class MisbehavingServer : public ConnectorRun {
protected:
    // The server answers every data request with this reply, the other messages as usual.
    void answerPollsWith(const PlannedReply& reply) {
        server->setScript([reply](const QString& message, int) {
            if (message == ServerMessages::data)
                return reply;
            return PlannedReply{textFrame(QStringLiteral("<ok/>"))};
        });
    }
};

} // namespace

// A server that sends without being asked must not make the connector take in all it sends.
// The client's input is bounded exactly; the process's memory is checked too, with room for
// the allocator, and under AddressSanitizer for the freed memory it keeps in quarantine
// (256 MB).
TEST_F(MisbehavingServer, AFloodOfUnaskedRepliesKeepsMemoryBoundedAndThePollsGoing) {
    constexpr int floodMs = 30000;
    constexpr long boundKb = underAddressSanitizer ? 384 * 1024 : 16 * 1024;
    serveMoment(1);
    server->setFlood(textFrame(gameMoment(1)));
    startConnected();
    ASSERT_TRUE(
        processEventsUntil([&] { return dataRequests(*server) >= 1; }, 1000 + timeOutMarginMs));
    const long startKb = residentKb();
    ASSERT_GT(startKb, 0);
    long peakKb = startKb;
    qint64 mostBuffered = 0;
    bool everShownDown = false;
    const Heartbeat watch([&] {
        peakKb = std::max(peakKb, residentKb());
        mostBuffered = std::max(mostBuffered, link->bufferedBytes());
        everShownDown = everShownDown || window->Button_Connect->text() != trennen;
    });
    const int polledBefore = dataRequests(*server);
    runEventsFor(floodMs);

    EXPECT_LE(mostBuffered, 2 * TcpClient::readBufferBytes);
    EXPECT_LT(peakKb - startKb, boundKb);
    EXPECT_FALSE(everShownDown);
    EXPECT_GE(dataRequests(*server) - polledBefore, 2) << "the polls go on";
    EXPECT_EQ(shownBoard().size(), 2u * 14u + 2u);
    std::cout << "measured: resident memory grew by " << peakKb - startKb << " kB during a "
              << floodMs / 1000 << " s flood, " << dataRequests(*server) - polledBefore
              << " polls; at most " << mostBuffered << " bytes unread in the client\n";
    RecordProperty("flood_growth_kb", static_cast<int>(peakKb - startKb));
}

// A byte every 800 ms would keep each read's 1000 ms wait alive for ever; one exchange is
// bounded as a whole, so the window answers and can be closed.
TEST_F(MisbehavingServer, AServerThatDripsWithoutEndHoldsTheWindowOneExchangeAtMost) {
    serveMoment(1);
    startConnected();
    answerPollsWith({.bytes = QByteArray(40, 'Q'), .pieceBytes = 1, .pauseMs = 800});
    Heartbeat heartbeat;
    runEventsFor(12000);
    const qint64 longestPauseMs = heartbeat.longestPauseMs();
    EXPECT_GE(longestPauseMs, exchangeBoundMs - 500) << "the drip did not bite";
    EXPECT_LE(longestPauseMs, exchangeBoundMs + timeOutMarginMs);
    EXPECT_EQ(window->Button_Connect->text(), trennen);

    QElapsedTimer clock;
    clock.start();
    window->close(); // the goodbye meets the drip too
    const qint64 closeMs = clock.elapsed();
    EXPECT_LE(closeMs, exchangeBoundMs + timeOutMarginMs);
    std::cout << "measured: longest pause " << longestPauseMs << " ms, close " << closeMs
              << " ms\n";
}

// The bound must not lose a slow but honest reply: what arrived stays for the next exchange.
TEST_F(MisbehavingServer, AReplyThatTricklesInOverTwelveSecondsLandsWholeOnALaterPoll) {
    serveMoment(1);
    startConnected();
    tickTimers();
    const BoardModel before = shownBoard();

    const QByteArray frame = textFrame(gameMoment(2));
    constexpr int pieces = 25;
    // The next data request gets the trickle, every later one the same reply at once.
    const int trickledIndex = static_cast<int>(server->messages().size());
    server->setScript([frame, trickledIndex](const QString& message, int index) {
        if (message != ServerMessages::data)
            return PlannedReply{textFrame(QStringLiteral("<ok/>"))};
        if (index != trickledIndex)
            return PlannedReply{frame};
        return PlannedReply{.bytes = frame,
                            .pieceBytes = static_cast<int>((frame.size() + pieces - 1) / pieces),
                            .pauseMs = 12000 / (pieces - 1)};
    });
    for (int tick = 0; tick < 2; ++tick) {
        const qint64 ms = tickTimers();
        EXPECT_GE(ms, exchangeBoundMs - 500) << "tick " << tick;
        EXPECT_LE(ms, exchangeBoundMs + timeOutMarginMs) << "tick " << tick;
        EXPECT_EQ(shownBoard(), before) << "tick " << tick << ": nothing whole has come yet";
    }
    EXPECT_LE(tickTimers(), exchangeBoundMs + timeOutMarginMs);
    const BoardModel landed = shownBoard();
    EXPECT_NE(landed, before);
    EXPECT_EQ(landed.size(), 2u * 14u + 2u);
    EXPECT_EQ(landed, boardAfterRefresh()) << "the trickled reply landed whole";
}
