#pragma once

#include <functional>
#include <memory>

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "app/tfr_main.h"
#include "board_model.h"
#include "link/tcp_stats_link.h"
#include "support/event_waits.h"
#include "support/fake_stats_server.h"
#ifdef Q_OS_WIN
#include "support/remote_terminal.h"
#else
#include "tools/boardview/board_pseudo_terminal.h"
#endif

/// The connect button's text while the link is up.
inline const QString trennen = QStringLiteral("Trennen");

/// The data requests the server has received so far.
int dataRequests(const FakeStatsServer& server);

/// The connector as it runs in a live game: the real main window, the simulator's server on
/// loopback and a pseudo-terminal as the scoreboard behind COM1 (on Windows one of the Linux
/// side behind COM5, tests/windows). Tests run the window's timer handlers themselves (Tick),
/// so nothing waits for a real interval.
class ConnectorRun : public ::testing::Test {
public:
#ifdef Q_OS_WIN
    using BoardTerminal = RemoteTerminal;
#else
    using BoardTerminal = BoardPseudoTerminal;
#endif

    ConnectorRun();
    ~ConnectorRun() override;

    /// Lisquor.ini (in the test's folder unless told) with the board as the only port.
    QString writeSettings(const QByteArray& extra = {}, const QString& path = {});
    /// Creates the main window with the given settings file.
    void openWindow(const QString& settingsPath);
    /// Closes the window as the operator does (goodbye, settings written) and destroys it. A
    /// fixture whose members the window uses (its clock) calls it in its own destructor.
    void closeWindow();
    /// Connects to the server with auto-connect checked, as the operator would.
    void connectAsOperator();
    /// Opens the window on writeSettings() and connects.
    void startConnected();

    /// Serves the moment of the game that the server gives out from now on.
    void serveMoment(int tick);
    /// Runs the handler of each timer that is running, as its interval would, and returns
    /// how long the longest one took in milliseconds.
    qint64 tickTimers();
    /// Ticks until the link is up again (at most `attempts` reconnects), then polls `polls`
    /// times more.
    void recover(int attempts = 3, int polls = 3);

    /// The board as it stands after everything it received so far.
    const BoardModel& shownBoard();
    /// The board a fresh start would show now: what the operator's refresh writes.
    BoardModel boardAfterRefresh();

    /// The scoreboard's device vanishes; a new one, blank, appears behind the same path later.
    void unplugBoard();
    void plugInNewBoard();
    /// The scoreboard stops taking bytes and its buffer is full, as a stalled board leaves it.
    /// The board reads nothing until the test reads it.
    void stallBoard();
    /// Everything the board's device has received and nobody has read yet.
    virtual QByteArray takeBoardBytes();

    QString startDirectory = QDir::currentPath();
    QTemporaryDir folder;
    /// What "[ports]" names for COM1: the board's device.
    QString boardPath = serialBoardPath();
    std::unique_ptr<BoardTerminal> board;
    std::unique_ptr<FakeStatsServer> server = std::make_unique<FakeStatsServer>();
    int playersPerTeam = 12;
    QStringList errors;
    /// The window's clock; empty means the local time.
    std::function<QDateTime()> clock;
    std::unique_ptr<Tfr_main> window;
    /// The window's link to the server, the program's own over TCP.
    TcpStatsLink* link = nullptr;

    /// The serial board's device: a link in the folder, or the COM port on Windows.
    QString serialBoardPath() const;

private:
    BoardModel shown_;
};
