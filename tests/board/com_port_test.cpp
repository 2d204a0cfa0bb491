#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QSerialPort>
#include <QTemporaryDir>

#include "board/com_port.h"
#include "support/qt_printing.h"
#include "tools/boardview/board_pseudo_terminal.h"
#include "records/visible_bytes.h"

namespace {

// The port as the program uses it, with COM1 behind a link that a test can re-point to a
// new pseudo-terminal, as a re-plugged adapter reappears under its stable path.
class ComPortOnPty : public ::testing::Test {
protected:
    ComPortOnPty() {
        pointLinkAt(board->devicePath());
        port.setPresentPorts({{QStringLiteral("COM1"), link}});
        port.selectPortNumber(1);
    }

    void pointLinkAt(const QString& device) {
        QFile::remove(link);
        QFile::link(device, link);
    }

    QTemporaryDir dir;
    QString link = dir.filePath(QStringLiteral("scoreboard"));
    std::unique_ptr<BoardPseudoTerminal> board = std::make_unique<BoardPseudoTerminal>();
    ComPort port;
};

} // namespace

TEST_F(ComPortOnPty, OpensWithTheBoardsLineSettingsAndWritesEveryByteUnchanged) {
    ASSERT_TRUE(port.Connect());
    ASSERT_TRUE(port.Connected());

    const termios settings = board->lineSettings();
    EXPECT_EQ(cfgetospeed(&settings), speed_t(B9600));
    EXPECT_EQ(settings.c_cflag & CSIZE, tcflag_t(CS8));
    EXPECT_EQ(settings.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u);
    EXPECT_EQ(settings.c_iflag & (IXON | IXOFF), 0u);

    QByteArray everyByte;
    for (int value = 0; value < 256; ++value)
        everyByte.append(static_cast<char>(value));
    port.SendString(everyByte);
    EXPECT_EQ(visibleBytes(board->readBytes(256, 5000)), visibleBytes(everyByte));
}

TEST_F(ComPortOnPty, FailsEveryOpeningWhileAnotherProgramHoldsThePort) {
    QSerialPort holder;
    holder.setPortName(link);
    ASSERT_TRUE(holder.open(QIODevice::ReadWrite));

    EXPECT_FALSE(port.Connect());
    EXPECT_FALSE(port.Connect());
    EXPECT_FALSE(port.Connected());
    EXPECT_EQ(port.lastOpenFailure().kind, PortOpenFailureKind::InUse);

    holder.close();
    EXPECT_TRUE(port.Connect());
    EXPECT_EQ(port.lastOpenFailure().kind, PortOpenFailureKind::None);
}

TEST_F(ComPortOnPty, KeepsTheFirstDeviceWhenAnotherPortIsChosenWhileOpen) {
    BoardPseudoTerminal other;
    port.setPresentPorts(
        {{QStringLiteral("COM1"), link}, {QStringLiteral("COM2"), other.devicePath()}});
    ASSERT_TRUE(port.Connect());

    port.selectPortNumber(2);
    port.SendString("x");

    EXPECT_EQ(board->readBytes(1, 5000), QByteArray("x"));
    EXPECT_EQ(port.devicePath(), link);
}

// Asked directly: the next poll finds the device gone even when the event loop has not
// turned since, and no line waits for a give-up on it.
TEST_F(ComPortOnPty, NoticesAVanishedDeviceAtOnceAndReopensItsReplacementOnDemand) {
    ASSERT_TRUE(port.Connect());
    board.reset();       // the device is gone
    QFile::remove(link); // gone with the device, as a by-id link is
    EXPECT_FALSE(port.Connected());
    EXPECT_FALSE(port.SendString("lost\r"));
    EXPECT_FALSE(port.Connect()); // nothing behind the link yet

    board = std::make_unique<BoardPseudoTerminal>();
    pointLinkAt(board->devicePath());
    ASSERT_TRUE(port.Connect());
    EXPECT_TRUE(port.SendString("back\r"));
    EXPECT_EQ(board->readBytes(5, 5000), QByteArray("back\r"));
}

// A device that stopped taking bytes costs one give-up time; the lines after it, while it
// still has no room, are given up at once instead of half a second each.
TEST_F(ComPortOnPty, GivesUpALineAfterHalfASecondWithoutProgressAndTheNextAtOnceWhileStalled) {
    ASSERT_TRUE(port.Connect()); // and the board reads nothing until told

    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(port.SendString(QByteArray(256 * 1024, 'x'))); // more than the device takes
    const qint64 firstLine = clock.restart();
    EXPECT_FALSE(port.SendString("next\r"));
    const qint64 secondLine = clock.elapsed();

    EXPECT_GE(firstLine, 500);
    EXPECT_LT(secondLine, 500) << "no second wait for the give-up time";
    EXPECT_TRUE(port.Connected());

    board->readUntilQuiet(100, 10000); // the board reads again: everything that waited
    EXPECT_TRUE(port.SendString("again\r"));
    EXPECT_EQ(board->readBytes(6, 5000), QByteArray("again\r"));
}
