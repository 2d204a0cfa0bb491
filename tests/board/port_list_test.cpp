#include <gtest/gtest.h>

#include <QFile>
#include <QSerialPortInfo>
#include <QTemporaryDir>

#include "board/port_list.h"
#include "support/pty.h"

namespace {

QString WriteFile(const QTemporaryDir& dir, const char* name, const QString& text) {
    const QString path = dir.filePath(QString::fromUtf8(name));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(text.toUtf8());
    return path;
}

} // namespace

TEST(PortList, OffersThePortsSectionsExistingDevicesUnderTheirKeysInKeyOrder) {
    QTemporaryDir dir;
    PseudoTerminal board;
    const QString regularFile = WriteFile(dir, "not-a-device", QStringLiteral("x"));
    const QString settings =
        WriteFile(dir, "Lisquor.ini",
                  QStringLiteral("[connections]\ncom=0\n[Ports]\ncom3=%1\nCOM1=/dev/null\n"
                                 "COM2=/nonexistent/ttyUSB0\nCOM4=%2\nCOM17=/dev/null\n")
                      .arg(board.DevicePath(), regularFile));

    const std::vector<PortEntry> expected{{QStringLiteral("COM1"), QStringLiteral("/dev/null")},
                                          {QStringLiteral("COM3"), board.DevicePath()}};
    EXPECT_EQ(ListPresentPorts(settings), expected);
}

TEST(PortList, NamesTheSystemsSerialDevicesComOneComTwoInTheirOrderWithoutAPortsSection) {
    QTemporaryDir dir;
    const QString settings =
        WriteFile(dir, "Lisquor.ini", QStringLiteral("[connections]\ncom=0\n"));

    std::vector<PortEntry> expected;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
        expected.push_back(
            {QStringLiteral("COM%1").arg(expected.size() + 1), info.systemLocation()});
    EXPECT_EQ(ListPresentPorts(settings), expected);
}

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
        EXPECT_EQ(ComPortNumber(QString::fromUtf8(c.text)), c.number);
    }
}
