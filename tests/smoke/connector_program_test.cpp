#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "link/server_link.h"
#include "support/event_waits.h"
#include "support/fake_stats_server.h"
#include "tools/boardview/board_feed.h"
#include "tools/boardview/board_pseudo_terminal.h"
#include "tools/statsim/game_model.h"

// The real program as an operator starts it, on the offscreen platform: a copy of the
// connector in a folder of its own with its "Lisquor.ini" beside it, pointing at the
// simulator's server and at a pseudo-terminal as COM1. Ended by SIGTERM, it says goodbye.

namespace {

class ConnectorProgram : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(QFile::copy(QStringLiteral(MONDREL_CONNECTOR), program));
        server.setDocument(game.document());
        QFile settings(folder.filePath(QStringLiteral("Lisquor.ini")));
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
        settings.write(QStringLiteral("[connections]\nhub=127.0.0.1\nport=%1\ncom=0\ninterval=0\n"
                                      "xml=0\nautoconnect=1\n[ports]\nCOM1=%2\n")
                           .arg(server.port())
                           .arg(board.devicePath())
                           .toUtf8());
    }

    void TearDown() override {
        if (connector.state() != QProcess::NotRunning) {
            connector.kill();
            connector.waitForFinished(5000);
        }
    }

    int dataRequests() const { return server.messages().count(ServerMessages::data); }

    // Takes in what reached the board so far.
    const BoardState& boardNow() {
        feed.feed(board.readAvailable());
        return feed.board();
    }

    QTemporaryDir folder;
    QString program = folder.filePath(QStringLiteral("mondrel-connector"));
    FakeStatsServer server;
    BoardPseudoTerminal board;
    GameModel game;
    BoardFeed feed;
    QProcess connector;
};

TEST_F(ConnectorProgram, StartsConnectsPollsWritesTheBoardAndEndsOnTerminate) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    connector.setProcessEnvironment(environment);
    connector.setWorkingDirectory(folder.path());
    connector.start(program, {});
    ASSERT_TRUE(connector.waitForStarted(10000));

    ASSERT_TRUE(waitUntil([&] { return dataRequests() >= 3; }, 30000))
        << "three polls; the server saw: " << server.messages().join(u' ').toStdString();
    EXPECT_EQ(server.messages().first(), ServerMessages::connect);
    const bool wholeBoard = waitUntil(
        [&] {
            const BoardState& shown = boardNow();
            return shown.team(BoardSide::Guest).teamFouls.has_value() &&
                   shown.team(BoardSide::Guest).rows.back().written;
        },
        10000);
    ASSERT_TRUE(wholeBoard) << "the first complete poll writes every row and both counters";
    const BoardState& shown = boardNow();
    EXPECT_EQ(shown.undecodableCount(), 0);
    EXPECT_EQ(shown.team(BoardSide::Home).rows.front().name.trimmed(),
              game.home().players.front().name);

    connector.terminate(); // SIGTERM: ends the program as closing its window does
    ASSERT_TRUE(connector.waitForFinished(10000)) << "the program ends";
    EXPECT_EQ(connector.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(connector.exitCode(), 0);
    EXPECT_EQ(server.messages().last(), ServerMessages::disconnect) << "the goodbye came";
}

} // namespace
