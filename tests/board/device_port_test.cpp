#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSerialPort>
#include <QTemporaryDir>

#ifndef Q_OS_WIN
#include <unistd.h>
#endif

#include "board/com_port.h"
#include "board/network_port.h"
#include "records/visible_bytes.h"
#include "support/event_waits.h"
#include "support/qt_printing.h"
#include "tools/boardview/board_listener.h"
#ifdef Q_OS_WIN
#include "support/remote_terminal.h"
#else
#include "tools/boardview/board_pseudo_terminal.h"
#endif

// Both kinds of the board's port, each against a board of its own kind: the serial port on a
// pseudo-terminal, the network port against a device server on loopback (the virtual board's
// listener, read by the test when it chooses). The same bytes, the same ways of failing and
// coming back, told to the watcher in the same events. On Windows, under wine, the serial
// board is a pseudo-terminal of the Linux side behind COM5 or COM6 (tests/windows).

namespace {

using Kind = PortEvent::Kind;

/// The give-up write's clock in these tests: time passes only by the waits for room that
/// found none, each by its whole length. The device still gets every wait for real, so it
/// settles as it would; what a line costs in give-up time is read off this clock, whatever
/// the load on the machine.
class WaitedOutClock {
public:
    GiveUpClock clock() {
        return {[this] { return nowMs_; },
                [this](const std::function<bool(int)>& waitFor, int ms) {
                    if (waitFor(ms))
                        return true;
                    nowMs_ += ms;
                    return false;
                }};
    }
    qint64 nowMs() const { return nowMs_; }
    /// Time that passes between writes, as between two polls.
    void advance(qint64 ms) { nowMs_ += ms; }

private:
    qint64 nowMs_ = 0;
};

#ifdef Q_OS_WIN

/// A serial board: a pseudo-terminal of the Linux side behind COM5, or COM6 for a second
/// board at the same time.
class SerialBoard {
public:
    using Port = ComPort;

    /// More than the device and its buffers take.
    static constexpr qsizetype overlongLine = 256 * 1024;
    /// What the board sends in one go: no more than the terminal takes without reading.
    static constexpr qsizetype chatterBytes = 4 * 1024;
    static constexpr int goneNoticedWithinMs = 0;
    /// Wine keeps the port's unplugged terminal open and reports nothing; Windows reports a
    /// vanished USB adapter through the port's errors.
    static constexpr const char* noLossBecause =
        "wine cannot show a USB adapter unplugged (the port stays mapped to a terminal)";

    struct Loss {
        const char* name;
        void (*strike)(SerialBoard&);
        void (*clear)(SerialBoard&);
        std::optional<Kind> openingWhileGone;
    };
    static std::vector<Loss> losses() { return {}; }

    SerialBoard() { ++boardsLive_; }
    ~SerialBoard() { --boardsLive_; }

    QString device() const { return terminal_.devicePath(); }
    RemoteTerminal& terminal() { return terminal_; }
    QByteArray readAvailable() { return terminal_.readAvailable(); }
    QByteArray readBytes(qsizetype count) { return terminal_.readBytes(count, 5000); }
    QByteArray readUntilQuiet(int quietMs, int limitMs) {
        return terminal_.readUntilQuiet(quietMs, limitMs);
    }
    qsizetype sendToPort(const QByteArray& bytes) { return terminal_.sendToPort(bytes); }
    std::optional<int> openingsSeen() const { return std::nullopt; }

private:
    static inline int boardsLive_ = 0;
    RemoteTerminal terminal_{QStringLiteral("COM%1").arg(5 + boardsLive_)};
};

#else

/// A serial board: a pseudo-terminal behind a link that a test can re-point to a new one, as
/// a re-plugged adapter reappears under its stable path.
class SerialBoard {
public:
    using Port = ComPort;

    /// More than the device and its buffers take.
    static constexpr qsizetype overlongLine = 256 * 1024;
    /// What the board sends in one go: no more than the terminal takes without reading.
    static constexpr qsizetype chatterBytes = 4 * 1024;
    /// Asked directly: the port's next use finds the device gone at once.
    static constexpr int goneNoticedWithinMs = 0;
    static constexpr const char* noLossBecause = "";

    struct Loss {
        const char* name;
        void (*strike)(SerialBoard&);
        void (*clear)(SerialBoard&);
        /// What an opening reports while the device is gone; nothing when it opens.
        std::optional<Kind> openingWhileGone;
    };
    static std::vector<Loss> losses() {
        return {{"unplugged", [](SerialBoard& board) { board.unplug(); },
                 [](SerialBoard& board) { board.plugIn(); }, Kind::Missing}};
    }

    SerialBoard() { plugIn(); }

    QString device() const { return link_; }
    BoardPseudoTerminal& terminal() { return *terminal_; }
    QByteArray readAvailable() { return terminal_->readAvailable(); }
    QByteArray readBytes(qsizetype count) { return terminal_->readBytes(count, 5000); }
    QByteArray readUntilQuiet(int quietMs, int limitMs) {
        return terminal_->readUntilQuiet(quietMs, limitMs);
    }
    qsizetype sendToPort(const QByteArray& bytes) {
        return ::write(terminal_->masterDescriptor(), bytes.constData(),
                       static_cast<std::size_t>(bytes.size()));
    }
    /// A pseudo-terminal cannot tell how often it was opened.
    std::optional<int> openingsSeen() const { return std::nullopt; }

    void unplug() {
        terminal_.reset();    // the device is gone
        QFile::remove(link_); // gone with the device, as a by-id link is
    }
    void plugIn() {
        terminal_ = std::make_unique<BoardPseudoTerminal>();
        QFile::remove(link_);
        QFile::link(terminal_->devicePath(), link_);
    }

private:
    QTemporaryDir dir_;
    QString link_ = dir_.filePath(QStringLiteral("scoreboard"));
    std::unique_ptr<BoardPseudoTerminal> terminal_;
};

#endif

/// A board behind a device server on loopback.
class NetworkBoard {
public:
    using Port = NetworkPort;

    /// More than the connection's buffers take. Wine leaves them at the system's own size,
    /// megabytes on loopback.
#ifdef Q_OS_WIN
    static constexpr qsizetype overlongLine = 32 * 1024 * 1024;
#else
    static constexpr qsizetype overlongLine = 1024 * 1024;
#endif
    /// A device server may echo or report: more than the port holds unread.
    static constexpr qsizetype chatterBytes = 64 * 1024;
    /// A close or a reset travels through the loopback device first.
    static constexpr int goneNoticedWithinMs = 5000;
    static constexpr const char* noLossBecause = "";

    struct Loss {
        const char* name;
        void (*strike)(NetworkBoard&);
        void (*clear)(NetworkBoard&);
        std::optional<Kind> openingWhileGone;
    };
    static std::vector<Loss> losses() {
        const auto nothing = [](NetworkBoard&) {};
        return {{"closed", [](NetworkBoard& board) { board.listener.dropConnection(); }, nothing,
                 std::nullopt},
                {"reset", [](NetworkBoard& board) { board.listener.dropConnection(true); }, nothing,
                 std::nullopt}};
    }

    QString device() const {
        return listener.url();
    }
    /// Also takes a connection that waits, as the device server does.
    QByteArray readAvailable() {
        return listener.readAvailable();
    }
    QByteArray readBytes(qsizetype count) {
        return listener.readBytes(count, 5000);
    }
    QByteArray readUntilQuiet(int quietMs, int limitMs) {
        return listener.readUntilQuiet(quietMs, limitMs);
    }
    qsizetype sendToPort(const QByteArray& bytes) {
        return listener.sendToWriter(bytes, 5000);
    }
    std::optional<int> openingsSeen() const {
        return listener.connectionsTaken();
    }

    BoardListener listener{QStringLiteral("127.0.0.1"), 0};
};

template <class Board> class PortOnBoard : public ::testing::Test {
protected:
    PortOnBoard() {
        port.choose({QStringLiteral("COM4"), board.device()});
        port.setWatcher([this](const PortEvent& event) {
            if (event.kind == Kind::Written)
                written += event.bytes;
            else
                events.push_back(event);
        });
    }

    std::vector<Kind> kinds() const {
        std::vector<Kind> seen;
        for (const PortEvent& event : events)
            seen.push_back(event.kind);
        return seen;
    }

    Board board;
    WaitedOutClock testClock;
    typename Board::Port port{testClock.clock()};
    std::vector<PortEvent> events;
    QByteArray written; ///< what the port reported written, in order
};

using ComPortOnPty = PortOnBoard<SerialBoard>;
using NetworkPortOnLoopback = PortOnBoard<NetworkBoard>;

} // namespace

TYPED_TEST_SUITE_P(PortOnBoard);

TYPED_TEST_P(PortOnBoard, WritesEveryByteUnchangedAndDiscardsWhatTheDeviceSends) {
    auto& port = this->port;
    auto& board = this->board;
    ASSERT_TRUE(port.Connect());
    ASSERT_TRUE(port.Connected());
    EXPECT_EQ(this->kinds(), std::vector<Kind>{Kind::Opened});
    EXPECT_EQ(this->events[0].name, QStringLiteral("COM4"));
    EXPECT_EQ(this->events[0].device, board.device());

    QByteArray everyByte;
    for (int value = 0; value < 256; ++value)
        everyByte.append(static_cast<char>(value));
    EXPECT_TRUE(port.SendString(everyByte));
    EXPECT_EQ(visibleBytes(board.readBytes(256)), visibleBytes(everyByte));

    // None of what the board's side sends matters, and none of it may pile up.
    const QByteArray chatter(TypeParam::chatterBytes, 'e');
    ASSERT_EQ(board.sendToPort(chatter), chatter.size());
    for (int turn = 0; turn < 20; ++turn)
        QCoreApplication::processEvents();
    EXPECT_TRUE(port.Connected());
    EXPECT_TRUE(port.SendString("\x1b"
                                "b 3\r"));
    EXPECT_EQ(board.readBytes(5), QByteArray("\x1b"
                                             "b 3\r"));
    if (const std::optional<int> openings = board.openingsSeen()) {
        EXPECT_EQ(*openings, 1);
    }
}

TYPED_TEST_P(PortOnBoard, KeepsTheFirstDeviceWhenAnotherEntryIsChosenWhileOpen) {
    TypeParam other;
    ASSERT_TRUE(this->port.Connect());

    this->port.choose({QStringLiteral("COM2"), other.device()});
    this->port.SendString("x");

    EXPECT_EQ(this->board.readBytes(1), QByteArray("x"));
    EXPECT_EQ(this->port.devicePath(), this->board.device());
}

// However the device goes, the port's next use finds it gone even when the event loop has not
// turned since, and no line waits for a give-up on it; it is reported lost once, and the next
// opening that reaches it again is a return.
TYPED_TEST_P(PortOnBoard, FindsAGoneDeviceAtItsNextUseAndOpensItAgainOnDemand) {
    auto& port = this->port;
    auto& board = this->board;
    if (TypeParam::losses().empty())
        GTEST_SKIP() << TypeParam::noLossBecause;
    for (const auto& loss : TypeParam::losses()) {
        SCOPED_TRACE(loss.name);
        this->events.clear();
        const bool wasOpen = port.Connected();
        ASSERT_TRUE(port.Connect());
        board.readAvailable();
        const std::optional<int> openings = board.openingsSeen();
        loss.strike(board);

        QElapsedTimer clock;
        clock.start();
        while (port.Connected() && clock.elapsed() < TypeParam::goneNoticedWithinMs) {
        }
        EXPECT_FALSE(port.Connected());
        EXPECT_FALSE(port.SendString("lost\r"));
        if (loss.openingWhileGone) {
            EXPECT_FALSE(port.Connect()); // nothing there yet
        }

        loss.clear(board);
        ASSERT_TRUE(port.Connect());
        EXPECT_TRUE(port.SendString("back\r"));
        EXPECT_EQ(board.readBytes(5), QByteArray("back\r"));
        if (openings) {
            EXPECT_EQ(board.openingsSeen(), *openings + 1);
        }
        std::vector<Kind> expected;
        if (!wasOpen)
            expected.push_back(Kind::Opened);
        expected.push_back(Kind::Lost);
        if (loss.openingWhileGone)
            expected.push_back(*loss.openingWhileGone);
        expected.push_back(Kind::Reopened);
        EXPECT_EQ(this->kinds(), expected);
    }
}

// A board that stopped reading holds the device's buffers full: one line gives up after half
// a second without progress; the lines after it, while the device still has no room, give up
// at once instead of half a second each; the port stays open. What the port reports written
// is what reaches the board, and the rest of the line that gave up never does.
TYPED_TEST_P(PortOnBoard, GivesUpALineAfterHalfASecondWithoutProgressAndTheNextAtOnceWhileStalled) {
    auto& port = this->port;
    const WaitedOutClock& clock = this->testClock;
    ASSERT_TRUE(port.Connect()); // and the board reads nothing until told

    const qint64 start = clock.nowMs();
    EXPECT_FALSE(port.SendString(QByteArray(TypeParam::overlongLine, 'x')));
    const qint64 firstLine = clock.nowMs() - start;
    EXPECT_FALSE(port.SendString("next\r"));
    const qint64 secondLine = clock.nowMs() - start - firstLine;

    EXPECT_GE(firstLine, 500);
    EXPECT_EQ(secondLine, 0) << "no second wait for the give-up time";
    EXPECT_TRUE(port.Connected());
    EXPECT_EQ(this->kinds(), (std::vector<Kind>{Kind::Opened, Kind::GaveUp, Kind::GaveUp}));

    const QByteArray waited = this->board.readUntilQuiet(200, 10000); // the board reads again
    EXPECT_GT(waited.size(), 0);
    EXPECT_LT(waited.size(), TypeParam::overlongLine)
        << "the unwritten rest of the line is dropped";
    EXPECT_EQ(waited.size(), this->written.size()) << "reported written, and nothing more";
    EXPECT_TRUE(port.SendString("again\r"));
    EXPECT_EQ(this->board.readUntilQuiet(200, 10000), QByteArray("again\r"))
        << "nothing of the line that gave up comes late";
}

REGISTER_TYPED_TEST_SUITE_P(
    PortOnBoard, WritesEveryByteUnchangedAndDiscardsWhatTheDeviceSends,
    KeepsTheFirstDeviceWhenAnotherEntryIsChosenWhileOpen,
    FindsAGoneDeviceAtItsNextUseAndOpensItAgainOnDemand,
    GivesUpALineAfterHalfASecondWithoutProgressAndTheNextAtOnceWhileStalled);
INSTANTIATE_TYPED_TEST_SUITE_P(Serial, PortOnBoard, SerialBoard);
INSTANTIATE_TYPED_TEST_SUITE_P(Network, PortOnBoard, NetworkBoard);

// Only a serial port has line settings; a device server keeps its own.
TEST_F(ComPortOnPty, OpensWithTheBoardsLineSettings) {
    ASSERT_TRUE(port.Connect());
#ifdef Q_OS_WIN
    EXPECT_EQ(board.terminal().lineSettings(), QStringLiteral("9600 8N1, no flow control"));
#else

    const termios settings = board.terminal().lineSettings();
    EXPECT_EQ(cfgetospeed(&settings), speed_t(B9600));
    EXPECT_EQ(settings.c_cflag & CSIZE, tcflag_t(CS8));
    EXPECT_EQ(settings.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u);
    EXPECT_EQ(settings.c_iflag & (IXON | IXOFF), 0u);
#endif
}

#ifdef Q_OS_WIN
// Windows cannot ask a serial driver whether it has room without a write: a stall stands for
// a give-up time after the last wait, so a board that stays stalled costs one give-up time a
// poll, and a board that reads again takes the next line in full.
TEST_F(ComPortOnPty, WaitsOnceAGiveUpTimeWhileTheBoardStaysStalled) {
    ASSERT_TRUE(port.Connect());
    board.terminal().stall();
    const auto lineWaitMs = [this] {
        const qint64 start = testClock.nowMs();
        EXPECT_FALSE(port.SendString("line\r"));
        return testClock.nowMs() - start;
    };

    EXPECT_EQ(lineWaitMs(), DevicePort::sendGiveUpMs);
    EXPECT_EQ(lineWaitMs(), 0);
    testClock.advance(DevicePort::sendGiveUpMs - 1);
    EXPECT_EQ(lineWaitMs(), 0) << "still within the stall";
    testClock.advance(1);
    EXPECT_EQ(lineWaitMs(), DevicePort::sendGiveUpMs) << "the next poll's first line";
    EXPECT_TRUE(port.Connected());

    board.readUntilQuiet(200, 10000); // the board reads again
    EXPECT_TRUE(port.SendString("again\r"));
    EXPECT_EQ(board.readUntilQuiet(200, 10000), QByteArray("again\r"));
}
#endif

TEST_F(ComPortOnPty, FailsEveryOpeningWhileAnotherProgramHoldsThePort) {
#ifdef Q_OS_WIN
    GTEST_SKIP() << "wine opens a COM port a second time, which Windows refuses while it is open";
#endif
    QSerialPort holder;
    holder.setPortName(board.device());
    ASSERT_TRUE(holder.open(QIODevice::ReadWrite));

    EXPECT_FALSE(port.Connect());
    EXPECT_FALSE(port.Connect());
    EXPECT_FALSE(port.Connected());
    EXPECT_EQ(port.lastOpenFailure().kind, PortOpenFailureKind::InUse);

    holder.close();
    EXPECT_TRUE(port.Connect());
    EXPECT_EQ(port.lastOpenFailure().kind, PortOpenFailureKind::None);
}

// A device server that refuses (restarting, or holding an older connection) fails the
// opening at once. The failure stands for a short pause, so that the lines of one poll do not
// each wait for an attempt; the first opening after it tries again and counts as a return.
TEST_F(NetworkPortOnLoopback, FailsAnOpeningTheDeviceServerRefusesOncePerPauseAndReturnsAfterIt) {
    BoardListener& listener = board.listener;
    ASSERT_TRUE(port.Connect());
    listener.readAvailable();
    listener.dropConnection();
    listener.refuseConnections();

    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(port.Connect());
    // An opening waits no longer than the connect time-out (README "Layout of the code").
    EXPECT_LT(clock.elapsed(), NetworkPort::connectTimeoutMs + timeOutMarginMs);
    listener.listenAgain();
    EXPECT_FALSE(port.Connect()) << "within the pause the failure stands without an attempt";
    listener.acceptWaiting();
    EXPECT_EQ(listener.connectionsTaken(), 1);

    ASSERT_TRUE(
        waitUntil([this] { return port.Connect(); }, NetworkPort::retryPauseMs + timeOutMarginMs));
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

// A device server whose name does not resolve, or no address at all, fails like a missing
// device; the wait for the name is bounded by the connect time-out (README "Layout of the
// code").
TEST_F(NetworkPortOnLoopback, FailsLikeAMissingDeviceWhenTheHostIsUnknownOrNoAddressIsChosen) {
    for (const char* value : {"tcp://anzeige.invalid:4001", ""}) {
        SCOPED_TRACE(value);
        events.clear();
        port.choose({QStringLiteral("COM4"), QString::fromUtf8(value)});
        QElapsedTimer clock;
        clock.start();
        EXPECT_FALSE(port.Connect());
        EXPECT_LT(clock.elapsed(), NetworkPort::connectTimeoutMs + timeOutMarginMs);
        ASSERT_EQ(kinds(), std::vector<Kind>{Kind::Missing});
        EXPECT_FALSE(events[0].detail.isEmpty());
    }
}
