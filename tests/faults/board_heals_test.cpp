#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <memory>
#include <string>

#include <QElapsedTimer>
#include <QSerialPort>
#include <QThread>

#include "connector_run.h"
#include "heartbeat.h"
#include "network_board_run.h"
#include "board/device_port.h"
#include "link/tcp_client.h"
#include "support/event_waits.h"

// Whatever way the board lost lines, on a serial port or behind a serial device server, it is
// whole again by itself with the first poll that reaches it, even when nothing in the game
// changes: a time-out, half-time, with both benches full so that no padding line is written
// at each poll. While the loss lasts every poll stays within its bound, so the window answers;
// while all is well, nothing extra is written.

namespace {

enum class BoardKind { Serial, Network };

class BoardHeals;

struct BoardLoss {
    std::string name;
    BoardKind board = BoardKind::Serial;
    std::function<void(BoardHeals&)> strike;
    std::function<void(BoardHeals&)> clear;
    /// Polls while the loss lasts, and whether the game moves on meanwhile (a stalled
    /// board loses only lines that are due).
    int pollsDuring = 0;
    bool gameMoves = false;
    bool strikesBeforeTheFirstPoll = false;
    /// What the board's tooltip says while the loss lasts (a part of it).
    QString healthDuring = {};
    /// The longest a poll may take while the loss lasts, before the margin: the time-outs it
    /// may meet (README "Layout of the code").
    qint64 pollBoundMs = 0;
    /// A network board comes back on a new connection.
    bool reconnects = true;
    /// Why wine cannot show it, where it cannot.
    const char* notUnderWine = nullptr;
};

/// More than a network board's connection buffers take. Wine leaves them at the system's own
/// size, megabytes on loopback.
#ifdef Q_OS_WIN
constexpr qsizetype connectionFillerBytes = 32 * 1024 * 1024;
#else
constexpr qsizetype connectionFillerBytes = 1024 * 1024;
#endif

/// Why the cases that unplug the board skip under wine.
constexpr const char* noUnplugUnderWine =
    "wine cannot show a USB adapter unplugged (the port stays mapped to a terminal)";

void PrintTo(const BoardLoss& loss, std::ostream* os) {
    *os << loss.name;
}

/// The connector with the board of the loss's kind: the pseudo-terminal behind COM1, or the
/// device server's listener on loopback.
class BoardHeals : public NetworkBoardRun, public ::testing::WithParamInterface<BoardLoss> {
public:
    BoardHeals() {
        if (GetParam().board == BoardKind::Serial)
            useSerialBoard();
    }

    std::unique_ptr<QSerialPort> otherProgram;
};

// What one poll may cost: the exchange with the statistics server (a second when its answer
// is late), then at most one connect bound or one give-up time for the board.
const BoardLoss losses[] = {
    {.name = "UnpluggedForASecond",
     .strike = [](BoardHeals& run) { run.unplugBoard(); },
     .clear = [](BoardHeals& run) { run.plugInNewBoard(); },
     .notUnderWine = noUnplugUnderWine},
    {.name = "UnpluggedForAMinute",
     .strike = [](BoardHeals& run) { run.unplugBoard(); },
     .clear = [](BoardHeals& run) { run.plugInNewBoard(); },
     .pollsDuring = 60,
     .healthDuring = QStringLiteral("fehlt seit"),
     .pollBoundMs = TcpClient::defaultReadTimeoutMs,
     .notUnderWine = noUnplugUnderWine},
    {.name = "HeldByAnotherProgramThenReleased",
     .strike =
         [](BoardHeals& run) {
             run.otherProgram = std::make_unique<QSerialPort>(run.boardPath);
             ASSERT_TRUE(run.otherProgram->open(QIODevice::ReadWrite));
         },
     .clear = [](BoardHeals& run) { run.otherProgram.reset(); },
     .pollsDuring = 3,
     .strikesBeforeTheFirstPoll = true,
     .healthDuring = QStringLiteral("belegt seit"),
     .pollBoundMs = TcpClient::defaultReadTimeoutMs,
     .notUnderWine = "wine opens a COM port a second time, which Windows refuses while it is "
                     "open"},
    {.name = "StopsReadingThenReadsAgain",
     .strike = [](BoardHeals& run) { run.stallBoard(); },
     .clear = [](BoardHeals& run) { run.takeBoardBytes(); }, // the filler, read off
     .pollsDuring = 3,
     .gameMoves = true,
     .healthDuring = QStringLiteral("nimmt seit"),
     .pollBoundMs = TcpClient::defaultReadTimeoutMs + DevicePort::sendGiveUpMs},
    {.name = "ClosesTheConnection",
     .board = BoardKind::Network,
     .strike = [](BoardHeals& run) { run.listener.dropConnection(); },
     .clear = [](BoardHeals&) {}},
    {.name = "ResetsTheConnection",
     .board = BoardKind::Network,
     .strike = [](BoardHeals& run) { run.listener.dropConnection(true); },
     .clear = [](BoardHeals&) {}},
    {.name = "RestartsAndRefusesForAWhile",
     .board = BoardKind::Network,
     .strike =
         [](BoardHeals& run) {
             run.listener.dropConnection();
             run.listener.refuseConnections();
         },
     .clear =
         [](BoardHeals& run) {
             run.listener.listenAgain();
             // The next poll comes a poll interval after the last failed one, beyond the
             // pause in which a failed opening stands.
             QThread::msleep(NetworkPort::retryPauseMs);
         },
     .pollsDuring = 5,
     .gameMoves = true,
     .healthDuring = QStringLiteral("lässt sich seit"),
     .pollBoundMs = TcpClient::defaultReadTimeoutMs + NetworkPort::connectTimeoutMs},
    {.name = "StopsReadingThenReadsAgain",
     .board = BoardKind::Network,
     .strike =
         [](BoardHeals& run) {
             // Fills the connection's buffers, as a board that stopped reading leaves them.
             EXPECT_FALSE(
                 run.window->networkPort.SendString(QByteArray(connectionFillerBytes, 'x')));
         },
     .clear = [](BoardHeals& run) { run.takeBoardBytes(); }, // the filler, read off
     .pollsDuring = 5,
     .gameMoves = true,
     .healthDuring = QStringLiteral("nimmt seit"),
     .pollBoundMs = TcpClient::defaultReadTimeoutMs + DevicePort::sendGiveUpMs,
     .reconnects = false},
};

} // namespace

TEST_P(BoardHeals, TheBoardIsWholeAgainByItselfAndEveryPollStaysWithinItsBound) {
    const BoardLoss& loss = GetParam();
#ifdef Q_OS_WIN
    if (loss.notUnderWine)
        GTEST_SKIP() << loss.notUnderWine;
#endif
    playersPerTeam = 14;
    serveMoment(1);
    startConnected();
    if (loss.strikesBeforeTheFirstPoll) {
        loss.strike(*this);
    } else {
        tickTimers();
        ASSERT_EQ(shownBoard().size(), wholeBoardLines);
        tickTimers();
        EXPECT_TRUE(takeBoardBytes().isEmpty()) << "a poll with nothing changed wrote";
        loss.strike(*this);
    }
    std::string pollTimes;
    for (int poll = 0; poll < loss.pollsDuring; ++poll) {
        if (loss.gameMoves)
            serveMoment(2 + poll); // lines are due and lost
        const qint64 pollMs = tickTimers();
        EXPECT_LE(pollMs, loss.pollBoundMs + timeOutMarginMs) << "poll " << poll;
        pollTimes += ' ' + std::to_string(pollMs);
    }
    if (!loss.healthDuring.isEmpty()) {
        EXPECT_TRUE(boardHealthText().contains(loss.healthDuring))
            << boardHealthText().toStdString();
        EXPECT_TRUE(window->Timer_Data.enabled()) << "the polls go on";
    }
    loss.clear(*this);
    if (loss.healthDuring == QStringLiteral("nimmt seit")) // a stalled board, read off now
        std::cout << "measured: " << (loss.board == BoardKind::Serial ? "serial" : "network")
                  << " board stalled: polls took" << pollTimes << " ms; " << lastBytes.count('\r')
                  << " lines reached it meanwhile\n";
    tickTimers(); // the first poll that reaches the board again

    const BoardModel healed = shownBoard();
    EXPECT_EQ(healed.size(), wholeBoardLines);
    BoardModel fresh;
    fresh.feed(lastBytes);
    EXPECT_EQ(fresh.size(), wholeBoardLines) << "the whole board, written again";
    if (loss.board == BoardKind::Network) {
        EXPECT_EQ(listener.connectionsTaken(), loss.reconnects ? 2 : 1);
    }
    tickTimers();
    EXPECT_TRUE(takeBoardBytes().isEmpty()) << "no rewrite once the board is whole";
    EXPECT_EQ(healed, boardAfterRefresh());
    EXPECT_TRUE(boardHealthText().contains(QStringLiteral("gesendet")))
        << boardHealthText().toStdString();
}

INSTANTIATE_TEST_SUITE_P(, BoardHeals, ::testing::ValuesIn(losses), [](const auto& info) {
    return (info.param.board == BoardKind::Serial ? "Serial" : "Network") + info.param.name;
});

namespace {

class BoardReplug : public ConnectorRun, public ::testing::WithParamInterface<bool> {};

} // namespace

// With the real timers, as the program runs: how long from plugging the board back in until
// it is whole again, during a stoppage and while the game goes on.
TEST_P(BoardReplug, TheWholeBoardIsWrittenWithinAPollOfPluggingItBackIn) {
#ifdef Q_OS_WIN
    GTEST_SKIP() << noUnplugUnderWine;
#endif
    bool playing = GetParam();
    playersPerTeam = 14;
    int moment = 1;
    int beats = 0;
    serveMoment(moment);
    startConnected();
    const Heartbeat game([&] {
        if (playing && ++beats % 25 == 0) // a score about every half second
            serveMoment(++moment);
    });
    ASSERT_TRUE(processEventsUntil([&] { return shownBoard().size() == wholeBoardLines; },
                                   1000 + timeOutMarginMs));

    unplugBoard();
    runEventsFor(3000);
    plugInNewBoard();
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(processEventsUntil([&] { return shownBoard().size() == wholeBoardLines; },
                                   2 * 1000 + timeOutMarginMs));
    const qint64 wholeMs = clock.elapsed();

    playing = false; // the board must now equal a fresh one
    runEventsFor(1500);
    EXPECT_EQ(shownBoard(), boardAfterRefresh());
    std::cout << "measured: board plugged in -> whole board written " << wholeMs << " ms ("
              << (GetParam() ? "game going on" : "stoppage") << ")\n";
    RecordProperty("replug_to_whole_board_ms", static_cast<int>(wholeMs));
}

INSTANTIATE_TEST_SUITE_P(, BoardReplug, ::testing::Values(false, true), [](const auto& info) {
    return std::string(info.param ? "WhileTheGameGoesOn" : "DuringAStoppage");
});
