/*
 * Checks how port names and devices are paired: configured paths against real devices, the
 * system's own ports when nothing is configured, and the parsing of a port name into a number. The
 * pseudo-terminal serves as a device that surely exists, so no hardware is needed.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QSerialPortInfo>
#include <QTemporaryDir>

#include "board/port_list.h"
#include "tools/boardview/board_pseudo_terminal.h"

TEST(PortList, OffersTheConfiguredPortsThatAreDevicesUnderTheirComNamesInOrder) {
    QTemporaryDir dir;
    BoardPseudoTerminal board;
    const QString regularFile = dir.filePath(QStringLiteral("not-a-device"));
    QFile file(regularFile);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // The position in this list fixes the name: index 0 becomes COM1 and index 2 becomes COM3. The
    // missing path, the regular file and the empty entry drop out without moving the others up.
    const QStringList configured{QStringLiteral("/dev/null"),
                                 QStringLiteral("/nonexistent/ttyUSB0"),
                                 board.devicePath(),
                                 regularFile,
                                 {}};

    const std::vector<PortEntry> expected{{QStringLiteral("COM1"), QStringLiteral("/dev/null")},
                                          {QStringLiteral("COM3"), board.devicePath()}};
    EXPECT_EQ(listPresentPorts(configured), expected);
}

TEST(PortList, NamesTheSystemsSerialDevicesComOneComTwoInTheirOrderWithoutConfiguredPorts) {
    std::vector<PortEntry> expected;
    // The expectation is built from the machine itself, so it holds with no ports too; the set
    // must not change before the second query.
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
        expected.push_back(
            {QStringLiteral("COM%1").arg(expected.size() + 1), info.systemLocation()});
    EXPECT_EQ(listPresentPorts(std::nullopt), expected);
}

// The match is exact: lower case, a leading zero or a trailing space gives no number.
TEST(PortList, AcceptsExactlyComOneToComSixteenAsPortNumbers) {
    const struct {
        const char* text;
        std::optional<int> number;
    } cases[] = {{"COM1", 1},
                 {"COM2", 2},
                 {"COM16", 16},
                 {"COM17", std::nullopt},
                 {"COM0", std::nullopt},
                 {"com1", std::nullopt},
                 {"COM01", std::nullopt},
                 {"COM1 ", std::nullopt},
                 {"", std::nullopt},
                 {"/dev/ttyS0", std::nullopt}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(comPortNumber(QString::fromUtf8(c.text)), c.number);
    }
}
