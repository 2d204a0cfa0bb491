#include <gtest/gtest.h>

#include <functional>
#include <string>

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QThread>

#include "network_board_run.h"
#include "support/event_waits.h"
#include "tools/boardview/capture_replay.h"
#include "records/visible_bytes.h"
#include "ui/choice_box.h"

// The scoreboard behind a serial device server: the connector writes to "tcp://HOST:PORT"
// what it writes to a serial port, and heals from what a device server does to the
// connection as it heals from an unplugged adapter. The device server is the virtual board's
// listener on loopback; the statistics server is the simulator's.

namespace {

QString fileText(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

class NetworkBoard : public NetworkBoardRun {
protected:
    /// Lisquor.ini with the pseudo-terminal as COM1, the device server as COM2 and the entry
    /// with the index com chosen.
    QString writeBothPorts(int com) {
        QFile file(folder.filePath(QStringLiteral("Lisquor.ini")));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[ports]\nCOM1=" + serialPath.toUtf8() + "\nCOM2=" + listener.url().toUtf8() +
                   "\n[connections]\ncom=" + QByteArray::number(com) + "\n");
        return file.fileName();
    }

    /// The bytes the board receives in a few polls of a game, from the window's first poll on.
    QByteArray playGame(const std::function<QByteArray()>& takeBytes) {
        QByteArray bytes;
        for (int moment = 1; moment <= 6; ++moment) {
            serveMoment(moment);
            tickTimers();
            bytes += takeBytes();
        }
        return bytes;
    }

    QString serialPath = folder.filePath(QStringLiteral("scoreboard"));
};

} // namespace

// The same game through a serial port and through a device server: the same bytes. The
// network entry is chosen, saved and restored like a serial one.
TEST_F(NetworkBoard, ReceivesTheSameBytesAsASerialBoardAndIsChosenSavedAndRestoredLikeOne) {
    playersPerTeam = 14;
    openWindow(writeBothPorts(0));
    Connect();
    const QByteArray serialBytes = playGame([this] { return board->readUntilQuiet(50, 5000); });
    window->close();
    window.reset();
    ASSERT_GE(serialBytes.count('\r'), static_cast<qsizetype>(wholeBoardLines));

    openWindow(writeBothPorts(1));
    ASSERT_EQ(window->ComboBox_COM->count(), 2);
    EXPECT_EQ(window->ComboBox_COM->currentText(), QStringLiteral("COM2"));
    EXPECT_EQ(window->ComboBox_COM->itemData(1, Qt::ToolTipRole).toString(), listener.url());
    Connect();
    const QByteArray networkBytes = playGame([this] { return takeBoardBytes(); });
    EXPECT_EQ(visibleBytes(networkBytes), visibleBytes(serialBytes));
    EXPECT_TRUE(board->readUntilQuiet(50, 200).isEmpty()) << "nothing went to the serial board";

    const QString settingsPath = window->settingsPath();
    window->close();
    window.reset();
    EXPECT_TRUE(fileText(settingsPath).contains(QStringLiteral("com=1")));
    openWindow(settingsPath);
    EXPECT_EQ(window->ComboBox_COM->currentText(), QStringLiteral("COM2"));
}

// Malformed addresses never reach the list; the event log names each with its reason and
// follows the network board's openings, losses and returns as it does a serial port's; the
// board capture keeps its bytes.
TEST_F(NetworkBoard, LeavesMalformedAddressesOutAndLogsAndCapturesTheNetworkBoardLikeASerialOne) {
    playersPerTeam = 14;
    serveMoment(1);
    QFile settings(folder.filePath(QStringLiteral("Lisquor.ini")));
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    settings.write("[ports]\nCOM1=tcp://:4001\nCOM2=" + listener.url().toUtf8() +
                   "\nCOM3=tcp://anzeige\nCOM4=tcp://anzeige:0\n[connections]\ncom=0\n"
                   "[support]\ncapture=1\n");
    settings.close();

    openWindow(settings.fileName());
    ASSERT_EQ(window->ComboBox_COM->count(), 1);
    EXPECT_EQ(window->ComboBox_COM->itemText(0), QStringLiteral("COM2"));
    Connect();
    tickTimers();
    QByteArray received = takeBoardBytes();
    listener.dropConnection();
    tickTimers();
    received += takeBoardBytes();
    window->close();

    const QString log = fileText(folder.filePath(QStringLiteral("Mondrel.log")));
    const QString port = QStringLiteral("COM2 (%1)").arg(listener.url());
    for (const QString& expected :
         {QStringLiteral("[ports] COM1=tcp://:4001 nicht verwendet: kein Host angegeben"),
          QStringLiteral("[ports] COM3=tcp://anzeige nicht verwendet: kein Port angegeben"),
          QStringLiteral("[ports] COM4=tcp://anzeige:0 nicht verwendet: Port \"0\""),
          port + QStringLiteral(" geöffnet"),
          port + QStringLiteral(": Gerät verschwunden, Anschluss geschlossen"),
          port + QStringLiteral(" wieder da und geöffnet")}) {
        SCOPED_TRACE(expected.toStdString());
        EXPECT_TRUE(log.contains(expected));
    }
    QByteArray captured;
    for (const CaptureRecord& record :
         loadCapture(folder.filePath(QStringLiteral("Mondrel.capture"))).records)
        captured += record.bytes;
    EXPECT_EQ(received.count('\r'), 2 * static_cast<qsizetype>(wholeBoardLines));
    EXPECT_EQ(visibleBytes(captured), visibleBytes(received));
}

namespace {

class NetworkBoardHeals;

struct DeviceServerFault {
    std::string name;
    std::function<void(NetworkBoardHeals&)> strike;
    std::function<void(NetworkBoardHeals&)> clear;
    int pollsDuring = 0;
    /// What the board's tooltip says while the fault lasts (a part of it).
    QString healthDuring = {};
    /// The longest a poll may take while the fault lasts, before the slack.
    qint64 pollBoundMs = 0;
    /// The board comes back on a new connection.
    bool reconnects = true;
};

void PrintTo(const DeviceServerFault& fault, std::ostream* os) {
    *os << fault.name;
}

class NetworkBoardHeals : public NetworkBoardRun,
                          public ::testing::WithParamInterface<DeviceServerFault> {};

// What one poll may cost: the exchange with the statistics server (a second when its answer
// is late), then at most one connect bound or one give-up time for the board.
const DeviceServerFault deviceServerFaults[] = {
    {.name = "ClosesTheConnection",
     .strike = [](NetworkBoardHeals& run) { run.listener.dropConnection(); },
     .clear = [](NetworkBoardHeals&) {}},
    {.name = "ResetsTheConnection",
     .strike = [](NetworkBoardHeals& run) { run.listener.dropConnection(true); },
     .clear = [](NetworkBoardHeals&) {}},
    {.name = "RestartsAndRefusesForAWhile",
     .strike =
         [](NetworkBoardHeals& run) {
             run.listener.dropConnection();
             run.listener.refuseConnections();
         },
     .clear =
         [](NetworkBoardHeals& run) {
             run.listener.listenAgain();
             // The next poll comes a poll interval after the last failed one, beyond the
             // pause in which a failed opening stands.
             QThread::msleep(NetworkPort::retryPauseMs);
         },
     .pollsDuring = 5,
     .healthDuring = QStringLiteral("lässt sich seit"),
     .pollBoundMs = 1000 + NetworkPort::connectTimeoutMs},
    {.name = "BoardStopsReadingThenReadsAgain",
     .strike =
         [](NetworkBoardHeals& run) {
             // Fills the connection's buffers, as a board that stopped reading leaves them.
             EXPECT_FALSE(run.window->networkPort.SendString(QByteArray(1024 * 1024, 'x')));
         },
     .clear = [](NetworkBoardHeals& run) { run.takeBoardBytes(); }, // the filler, read off
     .pollsDuring = 5,
     .healthDuring = QStringLiteral("nimmt seit"),
     .pollBoundMs = 1000 + 500,
     .reconnects = false},
};

} // namespace

// Whatever the device server does to the connection, the board is whole again by itself with
// the first poll that reaches it, even when nothing in the game changes; while the fault
// lasts every poll stays within its bound, so the window answers.
TEST_P(NetworkBoardHeals, TheBoardIsWholeAgainByItselfAndEveryPollStaysWithinItsBound) {
    const DeviceServerFault& fault = GetParam();
    playersPerTeam = 14;
    serveMoment(1);
    startConnected();
    tickTimers();
    ASSERT_EQ(shownBoard().size(), wholeBoardLines);
    tickTimers();
    EXPECT_TRUE(takeBoardBytes().isEmpty()) << "a poll with nothing changed wrote";

    fault.strike(*this);
    for (int poll = 0; poll < fault.pollsDuring; ++poll) {
        serveMoment(2 + poll); // the game goes on: lines are due and lost
        EXPECT_LE(tickTimers(), fault.pollBoundMs + timeOutMarginMs) << "poll " << poll;
    }
    if (!fault.healthDuring.isEmpty()) {
        EXPECT_TRUE(boardHealthText().contains(fault.healthDuring))
            << boardHealthText().toStdString();
        EXPECT_TRUE(window->Timer_Data.enabled()) << "the polls go on";
    }
    fault.clear(*this);
    tickTimers(); // the first poll that reaches the board again

    const BoardModel healed = shownBoard();
    BoardModel fresh;
    fresh.feed(lastBytes);
    EXPECT_EQ(fresh.size(), wholeBoardLines) << "the whole board, written again";
    EXPECT_EQ(listener.connectionsTaken(), fault.reconnects ? 2 : 1);
    tickTimers();
    EXPECT_TRUE(takeBoardBytes().isEmpty()) << "no rewrite once the board is whole";
    EXPECT_EQ(healed, boardAfterRefresh());
    EXPECT_TRUE(boardHealthText().contains(QStringLiteral("gesendet")))
        << boardHealthText().toStdString();
}

INSTANTIATE_TEST_SUITE_P(, NetworkBoardHeals, ::testing::ValuesIn(deviceServerFaults),
                         [](const auto& info) { return info.param.name; });
