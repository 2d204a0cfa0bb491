/*
 * Runs the real window against a fake server and a terminal that plays the board, calling click
 * and timer handlers directly instead of waiting for them. Settings are written first, as the
 * window opens on their path; connecting and ticking follow. Reading the board consumes its bytes,
 * so both board queries feed what they read into shown_, which adds up over the run. A test that
 * calls takeBoardBytes itself keeps those bytes from shown_.
 */
#include "connector_run.h"

#include <algorithm>

#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>

#include "support/game_moments.h"
#include "link/server_link.h"
#include "link/tcp_client.h"
#include "support/event_waits.h"
#include "support/test_ports.h"
#ifndef Q_OS_WIN
#include "support/terminal_stall.h"
#endif

int dataRequests(const FakeStatsServer& server) {
    return static_cast<int>(server.messages().count(ServerMessages::data));
}

ConnectorRun::ConnectorRun() {
    plugInNewBoard();
}

ConnectorRun::~ConnectorRun() {
    closeWindow();
    // This body runs before the members are destroyed, so the process is out of the temporary
    // folder when that is removed.
    QDir::setCurrent(startDirectory);
}

void ConnectorRun::closeWindow() {
    // A derived destructor may have closed the window already; the second call then does nothing.
    if (!window)
        return;
    window->close();
    window.reset();
}

QString ConnectorRun::writeSettings(const QByteArray& extra, const QString& path) {
    QFile file(path.isEmpty() ? folder.filePath(QStringLiteral("Lisquor.ini")) : path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    // The extra text follows the [connections] section directly: keys without a header of their
    // own belong to it, while "[support]\ncapture=1\n" opens a new section.
    file.write("[ports]\nCOM1=" + boardPath.toUtf8() + "\n[connections]\ncom=0\n" + extra);
    return file.fileName();
}

void ConnectorRun::openWindow(const QString& settingsPath) {
    ConnectorEnvironment environment;
    environment.settingsPath = settingsPath;
    environment.showError = [this](const QString& message) { errors << message; };
    environment.clock = clock;
    environment.listPorts = testPortLister();
    auto tcpLink = std::make_unique<TcpStatsLink>();
    // Taken before the move, which leaves tcpLink null. The pointer owns nothing and must not be
    // used once the window is gone.
    link = tcpLink.get();
    environment.statsLink = std::move(tcpLink);
    window = std::make_unique<Tfr_main>(std::move(environment));
}

void ConnectorRun::startConnected() {
    openWindow(writeSettings());
    connectAsOperator();
}

void ConnectorRun::connectAsOperator() {
    window->Edit_Server->setText(QStringLiteral("127.0.0.1"));
    window->Edit_Port->setText(QString::number(server->port()));
    window->CheckBox_AutoConnect->setChecked(true);
    window->Button_ConnectClick();
    ASSERT_EQ(window->Button_Connect->text(), QStringLiteral("Trennen"));
}

void ConnectorRun::serveMoment(int tick) {
    server->setDocument(gameMoment(tick, playersPerTeam, playersPerTeam));
}

// Returns the longest single handler, not the sum: 30 ms and 120 ms give 120, and no running timer
// gives 0. The connect timer is looked at after the data handler has run, so if that handler
// starts it, the reconnect attempt falls in the same tick.
qint64 ConnectorRun::tickTimers() {
    qint64 longest = 0;
    const auto timed = [&longest](const std::function<void()>& handler) {
        QElapsedTimer clock;
        clock.start();
        handler();
        longest = std::max(longest, clock.elapsed());
    };
    if (window->Timer_Data.enabled())
        timed([this] { window->Timer_DataTimer(); });
    if (window->Timer_Connect.enabled())
        timed([this] { window->Timer_ConnectTimer(); });
    return longest;
}

void ConnectorRun::recover(int attempts, int polls) {
    // A reconnect attempt and a late reply still on its way are the longest waits (README
    // "Layout of the code").
    constexpr qint64 longestHandlerMs =
        TcpClient::defaultConnectTimeoutMs + TcpClient::defaultReadTimeoutMs + timeOutMarginMs;
    for (int i = 0; i < attempts && window->Button_Connect->text() != QStringLiteral("Trennen");
         ++i)
        EXPECT_LE(tickTimers(), longestHandlerMs) << "reconnecting";
    ASSERT_EQ(window->Button_Connect->text(), QStringLiteral("Trennen")) << "no reconnection";
    for (int i = 0; i < polls; ++i)
        EXPECT_LE(tickTimers(), longestHandlerMs) << "polling again";
}

QByteArray ConnectorRun::takeBoardBytes() {
    // The connector writes synchronously: what it sent is in the device's buffer by now.
    return board ? board->readUntilQuiet(50, 5000) : QByteArray();
}

// Returns the running model itself, which the next read changes; copy it to keep a state for
// comparison.
const BoardModel& ConnectorRun::shownBoard() {
    shown_.feed(takeBoardBytes());
    return shown_;
}

BoardModel ConnectorRun::boardAfterRefresh() {
    // Drains what arrived before the refresh. Otherwise older rows would land in the fresh model
    // and hide one that the refresh left out.
    shownBoard();
    window->Button_RefreshClick();
    const QByteArray bytes = takeBoardBytes();
    shown_.feed(bytes);
    BoardModel fresh;
    fresh.feed(bytes);
    return fresh;
}

void ConnectorRun::unplugBoard() {
    // The path goes first, as a USB adapter's does: a reopen through it could otherwise reach
    // whatever pseudo-terminal a test running alongside gets the freed number for.
    QFile::remove(boardPath);
    board.reset();
}

#ifdef Q_OS_WIN

QString ConnectorRun::serialBoardPath() const {
    return QStringLiteral("COM5");
}

void ConnectorRun::plugInNewBoard() {
    shown_ = BoardModel();
    board = std::make_unique<RemoteTerminal>(serialBoardPath());
}

void ConnectorRun::stallBoard() {
    board->stall();
}

#else

QString ConnectorRun::serialBoardPath() const {
    return folder.filePath(QStringLiteral("scoreboard"));
}

void ConnectorRun::plugInNewBoard() {
    shown_ = BoardModel();
    board = std::make_unique<BoardPseudoTerminal>();
    // QFile::link doesn't replace an existing file, so an old link has to go first. The path stays
    // the same, and the window finds the new device without new settings.
    QFile::remove(boardPath);
    ASSERT_TRUE(QFile::link(board->devicePath(), boardPath));
}

void ConnectorRun::stallBoard() {
    stallTerminal(board->devicePath());
}

#endif
