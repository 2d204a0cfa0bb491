#include <gtest/gtest.h>

#include <vector>

#include <QElapsedTimer>

#include "board/chosen_port.h"
#include "board/com_port.h"
#include "board/network_port.h"
#include "support/qt_printing.h"
#include "tools/boardview/board_listener.h"
#include "tools/boardview/board_pseudo_terminal.h"

// The output stage writes to one port; which kind it is follows the entry chosen, and the
// choice holds while the port in use is open.
TEST(ChosenPort, WritesToTheKindOfPortTheChosenEntryNamesAndKeepsItWhileOpen) {
    BoardPseudoTerminal serialBoard;
    BoardListener networkBoard(QStringLiteral("127.0.0.1"), 0);
    ComPort serial;
    NetworkPort network;
    ChosenPort chosen(serial, network);
    chosen.setPresentPorts({{QStringLiteral("COM1"), serialBoard.devicePath()},
                            {QStringLiteral("COM2"), networkBoard.url()}});

    chosen.choosePort(QStringLiteral("COM2"));
    ASSERT_TRUE(chosen.Connect());
    chosen.choosePort(QStringLiteral("COM1")); // no effect while open
    EXPECT_TRUE(chosen.SendString("net\r"));
    EXPECT_EQ(networkBoard.readBytes(4, 5000), QByteArray("net\r"));
    EXPECT_TRUE(serialBoard.readUntilQuiet(50, 200).isEmpty());
    EXPECT_FALSE(serial.Connected());

    networkBoard.readAvailable();
    networkBoard.dropConnection();
    QElapsedTimer clock;
    clock.start();
    while (chosen.Connected() && clock.elapsed() < 5000) {
    }
    chosen.choosePort(QStringLiteral("COM1")); // closed now: the serial entry takes over
    ASSERT_TRUE(chosen.Connect());
    EXPECT_TRUE(chosen.SendString("ser\r"));
    EXPECT_EQ(serialBoard.readBytes(4, 5000), QByteArray("ser\r"));
    EXPECT_EQ(networkBoard.connectionsTaken(), 1);
}

// Until a choice succeeds the device is that of "COM2"; a name other than "COM1" ... "COM16"
// keeps the device chosen before. The list is held once, by the chosen port.
TEST(ChosenPort, OpensComTwoUntilAChoiceSucceedsAndKeepsTheDeviceForAnyOtherName) {
    BoardPseudoTerminal first;
    BoardPseudoTerminal second;
    const std::vector<PortEntry> present{{QStringLiteral("COM1"), first.devicePath()},
                                         {QStringLiteral("COM2"), second.devicePath()}};
    const struct {
        const char* name;
        std::vector<const char*> choices;
        PortEntry opened;
    } cases[] = {
        {"nothing chosen", {}, present[1]},
        {"no COM name", {"COM17", "com1", "/dev/ttyS0"}, present[1]},
        {"COM1, then no COM name", {"COM1", "COM17"}, present[0]},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ComPort serial;
        NetworkPort network;
        ChosenPort chosen(serial, network);
        chosen.setPresentPorts(present);
        EXPECT_EQ(chosen.presentPorts(), present);
        for (const char* choice : c.choices)
            chosen.choosePort(QString::fromUtf8(choice));
        std::vector<PortEvent> events;
        serial.setWatcher([&events](const PortEvent& event) { events.push_back(event); });

        ASSERT_TRUE(chosen.Connect());
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ((PortEntry{events[0].name, events[0].device}), c.opened);
    }
}
