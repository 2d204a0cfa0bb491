#include <gtest/gtest.h>

#include <vector>

#include <QCoreApplication>
#include <QElapsedTimer>

#include "board/chosen_port.h"
#include "board/com_port.h"
#include "board/network_port.h"
#include "support/event_waits.h"
#include "support/qt_printing.h"
#include "tools/boardview/board_listener.h"
#include "tools/boardview/board_pseudo_terminal.h"
#include "tools/boardview/visible_bytes.h"

// The network port against a device server on loopback (the virtual board's listener, read by
// the test when it chooses): the same bytes as a serial port, and the same ways of failing and
// coming back, told to the watcher in the same events.

namespace {

using Kind = PortEvent::Kind;

// Room for a loaded machine and the sanitizers above a bound the port keeps by design.
constexpr qint64 slackMs = 3000;

class NetworkPortOnLoopback : public ::testing::Test {
protected:
    NetworkPortOnLoopback() {
        choose(listener.url());
        port.setWatcher([this](const PortEvent& event) {
            if (event.kind != Kind::Written)
                events.push_back(event);
        });
    }

    void choose(const QString& value) {
        port.setPresentPorts({{QStringLiteral("COM4"), value}});
        port.selectPortNumber(4);
    }

    std::vector<Kind> kinds() const {
        std::vector<Kind> seen;
        for (const PortEvent& event : events)
            seen.push_back(event.kind);
        return seen;
    }

    BoardListener listener{QStringLiteral("127.0.0.1"), 0};
    NetworkPort port;
    std::vector<PortEvent> events;
};

} // namespace

TEST_F(NetworkPortOnLoopback, WritesEveryByteUnchangedAndDiscardsWhatTheDeviceServerSends) {
    ASSERT_TRUE(port.Connect());
    ASSERT_TRUE(port.Connected());
    EXPECT_EQ(kinds(), std::vector<Kind>{Kind::Opened});
    EXPECT_EQ(events[0].name, QStringLiteral("COM4"));
    EXPECT_EQ(events[0].device, listener.url());

    QByteArray everyByte;
    for (int value = 0; value < 256; ++value)
        everyByte.append(static_cast<char>(value));
    EXPECT_TRUE(port.SendString(everyByte));
    EXPECT_EQ(visibleBytes(listener.readBytes(256, 5000)), visibleBytes(everyByte));

    // A device server may echo or report; none of it matters, and none of it may pile up.
    const QByteArray chatter(64 * 1024, 'e');
    ASSERT_EQ(listener.sendToWriter(chatter, 5000), chatter.size());
    for (int turn = 0; turn < 20; ++turn)
        QCoreApplication::processEvents();
    EXPECT_TRUE(port.Connected());
    EXPECT_TRUE(port.SendString("\x1b"
                                "b 3\r"));
    EXPECT_EQ(listener.readBytes(5, 5000), QByteArray("\x1b"
                                                      "b 3\r"));
    EXPECT_EQ(listener.connectionsTaken(), 1);
}

// However the device server lets the connection go, the port is found closed at the next
// use without the event loop, reported lost once, and the next opening is a return.
TEST_F(NetworkPortOnLoopback, FindsAClosedOrResetConnectionLostAndConnectsAgainOnDemand) {
    for (const bool reset : {false, true}) {
        SCOPED_TRACE(reset ? "reset" : "closed");
        events.clear();
        ASSERT_TRUE(port.Connect());
        listener.readAvailable(); // takes the connection, as the device server does
        const int taken = listener.connectionsTaken();
        listener.dropConnection(reset);

        QElapsedTimer clock;
        clock.start();
        while (port.Connected() && clock.elapsed() < 5000) {
        }
        EXPECT_FALSE(port.Connected());
        EXPECT_FALSE(port.SendString("lost\r"));
        ASSERT_TRUE(port.Connect());
        EXPECT_TRUE(port.SendString("back\r"));
        EXPECT_EQ(listener.readBytes(5, 5000), QByteArray("back\r"));
        EXPECT_EQ(listener.connectionsTaken(), taken + 1);
        const std::vector<Kind> expected =
            events.front().kind == Kind::Opened
                ? std::vector<Kind>{Kind::Opened, Kind::Lost, Kind::Reopened}
                : std::vector<Kind>{Kind::Lost, Kind::Reopened};
        EXPECT_EQ(kinds(), expected);
    }
}

// A device server that refuses (restarting, or holding an older connection) fails the
// opening at once. The failure stands for a short pause, so that the lines of one poll do not
// each wait for an attempt; the first opening after it tries again and counts as a return.
TEST_F(NetworkPortOnLoopback, FailsAnOpeningTheDeviceServerRefusesOncePerPauseAndReturnsAfterIt) {
    ASSERT_TRUE(port.Connect());
    listener.readAvailable();
    listener.dropConnection();
    listener.refuseConnections();

    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(port.Connect());
    EXPECT_LT(clock.elapsed(), NetworkPort::connectTimeoutMs + timeOutMarginMs);
    listener.listenAgain();
    EXPECT_FALSE(port.Connect()) << "within the pause the failure stands without an attempt";
    listener.acceptWaiting();
    EXPECT_EQ(listener.connectionsTaken(), 1);

    ASSERT_TRUE(waitUntil([this] { return port.Connect(); }, NetworkPort::retryPauseMs + slackMs));
    const std::vector<Kind> seen = kinds();
    ASSERT_GE(seen.size(), 5u);
    EXPECT_EQ(seen[0], Kind::Opened);
    EXPECT_EQ(seen[1], Kind::Lost);
    for (std::size_t i = 2; i + 1 < seen.size(); ++i)
        EXPECT_EQ(seen[i], Kind::OpenFailed) << i;
    EXPECT_EQ(seen.back(), Kind::Reopened);
    EXPECT_FALSE(events[2].detail.isEmpty()) << "the system's words for the refusal";
    EXPECT_EQ(events[3].detail, events[2].detail);
}

// A board that stopped reading holds the connection's buffers full: one line gives up after
// half a second without progress, the next ones at once, and the connection stays.
TEST_F(NetworkPortOnLoopback,
       GivesUpALineAfterHalfASecondWithoutProgressAndTheNextAtOnceWhileStalled) {
    ASSERT_TRUE(port.Connect()); // and the board reads nothing until told

    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(port.SendString(QByteArray(1024 * 1024, 'x'))); // more than the buffers take
    const qint64 firstLine = clock.restart();
    EXPECT_FALSE(port.SendString("next\r"));
    const qint64 secondLine = clock.elapsed();

    EXPECT_GE(firstLine, 500);
    EXPECT_LT(secondLine, 500) << "no second wait for the give-up time";
    EXPECT_TRUE(port.Connected());
    EXPECT_EQ(kinds(), (std::vector<Kind>{Kind::Opened, Kind::GaveUp, Kind::GaveUp}));

    const QByteArray waited = listener.readUntilQuiet(200, 10000);
    EXPECT_GT(waited.size(), 0);
    EXPECT_LT(waited.size(), 1024 * 1024) << "the unwritten rest of the line is dropped";
    EXPECT_TRUE(port.SendString("again\r"));
    EXPECT_EQ(listener.readBytes(6, 5000), QByteArray("again\r"));
}

// A device server whose name does not resolve, or no address at all, fails like a missing
// device; the wait for the name is bounded like the connect.
TEST_F(NetworkPortOnLoopback, FailsLikeAMissingDeviceWhenTheHostIsUnknownOrNoAddressIsChosen) {
    for (const char* value : {"tcp://anzeige.invalid:4001", ""}) {
        SCOPED_TRACE(value);
        events.clear();
        choose(QString::fromUtf8(value));
        QElapsedTimer clock;
        clock.start();
        EXPECT_FALSE(port.Connect());
        EXPECT_LT(clock.elapsed(), NetworkPort::connectTimeoutMs + timeOutMarginMs);
        ASSERT_EQ(kinds(), std::vector<Kind>{Kind::Missing});
        EXPECT_FALSE(events[0].detail.isEmpty());
    }
}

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

    chosen.selectPortNumber(2);
    ASSERT_TRUE(chosen.Connect());
    chosen.selectPortNumber(1); // no effect while open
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
    chosen.selectPortNumber(1); // closed now: the serial entry takes over
    ASSERT_TRUE(chosen.Connect());
    EXPECT_TRUE(chosen.SendString("ser\r"));
    EXPECT_EQ(serialBoard.readBytes(4, 5000), QByteArray("ser\r"));
    EXPECT_EQ(networkBoard.connectionsTaken(), 1);
}
