#include "connector_run.h"

#include <algorithm>

#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QThread>

#include <fcntl.h>
#include <unistd.h>

#include "game_moments.h"
#include "link/server_link.h"

int DataRequests(const FakeStatsServer& server) {
    return static_cast<int>(server.messages().count(ServerMessages::Data));
}

ConnectorRun::ConnectorRun() {
    PlugInNewBoard();
}

ConnectorRun::~ConnectorRun() {
    if (window)
        window->close();
    QDir::setCurrent(startDirectory);
}

QString ConnectorRun::WriteSettings(const QByteArray& extra, const QString& path) {
    QFile file(path.isEmpty() ? folder.filePath(QStringLiteral("Lisquor.ini")) : path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[ports]\nCOM1=" + boardPath.toUtf8() + "\n[connections]\ncom=0\n" + extra);
    return file.fileName();
}

void ConnectorRun::OpenWindow(const QString& settingsPath) {
    ConnectorEnvironment environment;
    environment.settingsPath = settingsPath;
    environment.showError = [this](const QString& message) { errors << message; };
    environment.clock = clock;
    window = std::make_unique<Tfr_main>(environment);
}

void ConnectorRun::StartConnected() {
    OpenWindow(WriteSettings());
    Connect();
}

void ConnectorRun::Connect() {
    window->Edit_Server->setText(QStringLiteral("127.0.0.1"));
    window->Edit_Port->setText(QString::number(server->port()));
    window->CheckBox_AutoConnect->setChecked(true);
    window->Button_ConnectClick();
    ASSERT_EQ(window->Button_Connect->text(), QStringLiteral("Trennen"));
}

void ConnectorRun::ServeMoment(int tick) {
    server->setDocument(GameMoment(tick, playersPerTeam, playersPerTeam));
}

qint64 ConnectorRun::Tick() {
    qint64 longest = 0;
    const auto timed = [&longest](const std::function<void()>& handler) {
        QElapsedTimer clock;
        clock.start();
        handler();
        longest = std::max(longest, clock.elapsed());
    };
    if (window->Timer_Data.Enabled())
        timed([this] { window->Timer_DataTimer(); });
    if (window->Timer_Connect.Enabled())
        timed([this] { window->Timer_ConnectTimer(); });
    return longest;
}

void ConnectorRun::Recover(int attempts, int polls) {
    // A reconnect attempt and a late reply still on its way are the longest waits.
    constexpr qint64 longestHandlerMs = 250 + 1000 + handlerSlackMs;
    for (int i = 0; i < attempts && window->Button_Connect->text() != QStringLiteral("Trennen");
         ++i)
        EXPECT_LE(Tick(), longestHandlerMs) << "reconnecting";
    ASSERT_EQ(window->Button_Connect->text(), QStringLiteral("Trennen")) << "no reconnection";
    for (int i = 0; i < polls; ++i)
        EXPECT_LE(Tick(), longestHandlerMs) << "polling again";
}

const BoardModel& ConnectorRun::Board() {
    shown_.Feed(board->TakeAll(50));
    return shown_;
}

BoardModel ConnectorRun::BoardAfterRefresh() {
    Board();
    window->Button_RefreshClick();
    const QByteArray bytes = board->TakeAll(50);
    shown_.Feed(bytes);
    BoardModel fresh;
    fresh.Feed(bytes);
    return fresh;
}

void ConnectorRun::UnplugBoard() {
    // The path goes first, as a USB adapter's does: a reopen through it could otherwise reach
    // whatever pseudo-terminal a test running alongside gets the freed number for.
    QFile::remove(boardPath);
    board->Close();
    // The stable path goes with the device, as /dev/serial/by-id does; left behind, it would
    // name whatever pseudo-terminal of another program gets the freed number.
    QFile::remove(boardPath);
}

void ConnectorRun::PlugInNewBoard() {
    shown_ = BoardModel();
    board = std::make_unique<PseudoTerminal>();
    QFile::remove(boardPath);
    ASSERT_TRUE(QFile::link(board->DevicePath(), boardPath));
}

void ConnectorRun::StallBoard() {
    board->StopReading();
    QThread::msleep(50); // a read under way ends first
    const int device = ::open(QFile::encodeName(board->DevicePath()).constData(),
                              O_WRONLY | O_NONBLOCK | O_NOCTTY);
    ASSERT_GE(device, 0);
    // Big pieces first, then single bytes: the device refuses a piece it has no room for
    // while it still has room for a few bytes. The kernel moves bytes on to the reading side
    // a moment later, making room again: fill until a pause makes none.
    for (qsizetype filled = 1; filled > 0; QThread::msleep(20)) {
        filled = 0;
        for (const std::size_t piece : {std::size_t{4096}, std::size_t{1}}) {
            const QByteArray filler(static_cast<qsizetype>(piece), 'x');
            while (::write(device, filler.constData(), piece) > 0)
                filled += filler.size();
        }
    }
    ::close(device);
}
