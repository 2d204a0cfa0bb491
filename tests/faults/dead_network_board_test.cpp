#include <gtest/gtest.h>

#include <iostream>

#include <QElapsedTimer>
#include <QPushButton>

#include "heartbeat.h"
#include "network_board_run.h"
#include "own_network_run.h"
#include "support/event_waits.h"
#include "support/own_network.h"
#include "ui/choice_box.h"

// A serial device server that vanishes without closing the connection (power cut, cable
// pulled): its packets simply stop. Played in a network namespace of the test's own, where
// nft drops the device server's packets, with the connector's real timers running.

namespace {

// No acknowledgement for 10 s: the connection is dead. A poll a second notices it.
constexpr qint64 deadAfterMs = 10000;
constexpr qint64 pollMs = 1000;

class DeadNetworkBoard : public OwnNetworkConnectorRun {
protected:
    DeadNetworkBoard() : OwnNetworkConnectorRun(false, true) { boardPath = listener.url(); }

    QByteArray takeBoardBytes() override { return listener.readUntilQuiet(50, 5000); }
    bool boardShownFailing() const {
        const QString health = window->ComboBox_COM->toolTip();
        return health.contains(QStringLiteral("fehlt")) ||
               health.contains(QStringLiteral("lässt sich seit"));
    }

    BoardListener listener{QStringLiteral("127.0.0.1"), 0};
};

} // namespace

TEST_F(DeadNetworkBoard, IsFoundLostWithinTenSecondsAndGetsTheWholeBoardOnceTheNetworkReturns) {
    if (ranOutside())
        return;
    playersPerTeam = 14;
    int moment = 1;
    int beats = 0;
    serveMoment(moment);
    startConnected();
    Heartbeat game([&] {
        if (++beats % 25 == 0) // a score about every half second: lines are due at every poll
            serveMoment(++moment);
    });
    QByteArray before;
    ASSERT_TRUE(processEventsUntil(
        [&] {
            before += takeBoardBytes();
            return before.count('\r') >= static_cast<qsizetype>(wholeBoardLines);
        },
        2 * pollMs + timeOutMarginMs));

    PacketDrop drop(listener.port());
    ASSERT_TRUE(drop.active());
    game.restart();
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(processEventsUntil([&] { return boardShownFailing(); },
                                   deadAfterMs + 2 * pollMs + timeOutMarginMs))
        << window->ComboBox_COM->toolTip().toStdString();
    const qint64 foundLostMs = clock.elapsed();
    EXPECT_GE(listener.connectionsTaken(), 1);
    EXPECT_EQ(window->Button_Connect->text(), QStringLiteral("Trennen"))
        << "the server link is not touched by the board's loss";

    // The connector goes on trying at every poll; the device server's address swallows the
    // attempts, each of which waits out the connect bound.
    runEventsFor(3 * static_cast<int>(pollMs));
    EXPECT_TRUE(boardShownFailing());
    EXPECT_LE(game.longestPauseMs(), 500 + NetworkPort::connectTimeoutMs + timeOutMarginMs)
        << "the window answered within a give-up time or a connect bound at every poll";

    const int taken = listener.connectionsTaken();
    drop.lift();
    clock.restart();
    QByteArray arrived;
    ASSERT_TRUE(processEventsUntil(
        [&] {
            arrived += takeBoardBytes();
            return listener.connectionsTaken() > taken &&
                   arrived.count('\r') >= static_cast<qsizetype>(wholeBoardLines);
        },
        2 * pollMs + timeOutMarginMs));
    const qint64 backMs = clock.elapsed();
    BoardModel fresh;
    fresh.feed(arrived);
    EXPECT_EQ(fresh.size(), wholeBoardLines) << "the whole board on the new connection";

    std::cout << "measured: device server gone -> board shown failing " << foundLostMs
              << " ms; network back -> whole board " << backMs
              << " ms; longest pause of the window while gone " << game.longestPauseMs() << " ms\n";
    RecordProperty("board_cut_to_failing_ms", static_cast<int>(foundLostMs));
    RecordProperty("board_back_to_whole_ms", static_cast<int>(backMs));
}
