#include <gtest/gtest.h>

#include <functional>

#include <QFile>

#include "network_board_run.h"
#include "tools/boardview/capture_replay.h"
#include "records/visible_bytes.h"
#include "ui/choice_box.h"

// The scoreboard behind a serial device server: the connector writes to "tcp://HOST:PORT"
// what it writes to a serial port, and lists, logs and captures it like one (how it heals is
// in board_heals_test.cpp, beside the serial board). The device server is the virtual board's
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
