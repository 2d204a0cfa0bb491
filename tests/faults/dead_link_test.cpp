#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>

#include <QElapsedTimer>
#include <QPushButton>

#include "support/game_moments.h"
#include "heartbeat.h"
#include "link/server_link.h"
#include "own_network_run.h"
#include "support/event_waits.h"
#include "support/own_network.h"

// A statistics server whose machine vanishes without closing the connection (cable pulled,
// power cut): its packets simply stop. Played in a network namespace of the test's own, where
// nft drops the server port's packets, with the connector's real timers running.

namespace {

const QString verbinden = QStringLiteral("Verbinden");
const QString trennen = QStringLiteral("Trennen");

// The dead-link limit and how long the outage lasts in all: well beyond it.
constexpr qint64 detectionLimitMs = 10000;
constexpr qint64 longOutageMs = 20000;
// An outage the link rides out. A request sent as it begins is retransmitted after 0.2, 0.6,
// 1.4 and 3.0 s, the last one still within the 4 s bound: an outage under 3 s is survived.
// 1 s, plus the time nft takes to lift the rule on a loaded machine, stays well below that.
constexpr int shortOutageMs = 1000;

class DeadLink : public OwnNetworkConnectorRun {
protected:
    DeadLink() : OwnNetworkConnectorRun(false, true) {}

    bool showsDown() const { return window->Button_Connect->text() == verbinden; }
    bool pollsSince(int before) const { return dataRequests(*server) > before; }
};

class SlowServer : public ConnectorRun {};

} // namespace

TEST_F(DeadLink, IsFoundWithinTenSecondsAndPollingResumesSoonAfterTheNetworkReturns) {
    if (ranOutside())
        return;
    serveMoment(1);
    startConnected();
    bool everShownDown = false;
    const Heartbeat watch([&] { everShownDown = everShownDown || showsDown(); });
    ASSERT_TRUE(
        processEventsUntil([&] { return dataRequests(*server) >= 2; }, 2 * 2000 + handlerSlackMs));
    EXPECT_EQ(shownBoard().size(), 2u * 14u + 2u);

    {
        PacketDrop drop(server->port());
        ASSERT_TRUE(drop.active());
        runEventsFor(shortOutageMs);
    }
    const int polled = dataRequests(*server);
    EXPECT_TRUE(processEventsUntil([&] { return pollsSince(polled + 1); },
                                   2 * 2000 + 4000 + handlerSlackMs))
        << "the polls go on after a short outage";
    EXPECT_FALSE(everShownDown) << "a short outage must not cut the link";
    EXPECT_EQ(server->connectionCount(), 1);

    serveMoment(2); // the game goes on while the network is gone
    PacketDrop drop(server->port());
    ASSERT_TRUE(drop.active());
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(processEventsUntil([&] { return showsDown(); }, longOutageMs));
    const qint64 foundDownMs = clock.elapsed();
    EXPECT_LT(foundDownMs, detectionLimitMs);
    runEventsFor(static_cast<int>(std::max<qint64>(0, longOutageMs - clock.elapsed())));
    EXPECT_TRUE(showsDown()) << "no connection while the network is gone";

    const int polledBefore = dataRequests(*server);
    const int connectionsBefore = server->connectionCount();
    drop.lift();
    clock.restart();
    ASSERT_TRUE(processEventsUntil([&] { return pollsSince(polledBefore); },
                                   2500 + 250 + 1000 + handlerSlackMs));
    const qint64 firstPollMs = clock.elapsed();
    EXPECT_EQ(window->Button_Connect->text(), trennen);
    EXPECT_EQ(server->connectionCount(), connectionsBefore + 1);

    serveMoment(3);
    const int polledAgain = dataRequests(*server);
    ASSERT_TRUE(processEventsUntil([&] { return pollsSince(polledAgain); }, 2000 + handlerSlackMs));
    const BoardModel healed = shownBoard();
    EXPECT_EQ(healed.size(), 2u * 14u + 2u);
    EXPECT_EQ(healed, boardAfterRefresh());

    std::cout << "measured: network cut -> \"Verbinden\" " << foundDownMs
              << " ms; network back -> first poll " << firstPollMs << " ms\n";
    RecordProperty("cut_to_verbinden_ms", static_cast<int>(foundDownMs));
    RecordProperty("back_to_first_poll_ms", static_cast<int>(firstPollMs));
}

// A slow server is alive: its machine acknowledges the requests at once, so dead-link
// detection must leave it alone; its late reply lands on the next exchange as always.
TEST_F(SlowServer, ThatAnswersAfterThreeSecondsIsNeverCut) {
    server->setScript([](const QString& message, int index) {
        if (message != ServerMessages::data)
            return PlannedReply{textFrame(QStringLiteral("<ok/>"))};
        PlannedReply reply{textFrame(gameMoment(1))};
        if (index == 1)
            reply.delayMs = 3000; // the first poll's answer
        return reply;
    });
    serveMoment(1);
    startConnected();
    bool everShownDown = false;
    const Heartbeat watch(
        [&] { everShownDown = everShownDown || window->Button_Connect->text() == verbinden; });
    runEventsFor(10000);

    EXPECT_FALSE(everShownDown);
    EXPECT_EQ(server->connectionCount(), 1);
    EXPECT_GE(dataRequests(*server), 4) << "the polls go on";
    const BoardModel shown = shownBoard();
    EXPECT_EQ(shown.size(), 2u * 14u + 2u);
    EXPECT_EQ(shown, boardAfterRefresh());
}
