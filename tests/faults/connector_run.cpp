#include "connector_run.h"

#include <algorithm>

#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>

#include "game_moments.h"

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
    window = std::make_unique<Tfr_main>(std::move(environment));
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
    // A late reply still on its way is the longest wait: one read time-out at most.
    constexpr qint64 longestHandlerMs = 2500;
    for (int i = 0; i < attempts && window->Button_Connect->text() != QStringLiteral("Trennen");
         ++i)
        EXPECT_LE(Tick(), longestHandlerMs) << "reconnecting";
    ASSERT_EQ(window->Button_Connect->text(), QStringLiteral("Trennen")) << "no reconnection";
    for (int i = 0; i < polls; ++i)
        EXPECT_LE(Tick(), longestHandlerMs) << "polling again";
}

QByteArray ConnectorRun::TakeBoardBytes() {
    // The connector writes synchronously: what it sent is in the device's buffer by now.
    return board ? board->readUntilQuiet(50, 5000) : QByteArray();
}

const BoardModel& ConnectorRun::Board() {
    shown_.feed(TakeBoardBytes());
    return shown_;
}

BoardModel ConnectorRun::BoardAfterRefresh() {
    Board();
    window->Button_RefreshClick();
    const QByteArray bytes = TakeBoardBytes();
    shown_.feed(bytes);
    BoardModel fresh;
    fresh.feed(bytes);
    return fresh;
}

void ConnectorRun::UnplugBoard() {
    board.reset();
}

void ConnectorRun::PlugInNewBoard() {
    board = std::make_unique<BoardPseudoTerminal>();
    QFile::remove(boardPath);
    ASSERT_TRUE(QFile::link(board->devicePath(), boardPath));
}
