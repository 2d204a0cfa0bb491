#include <gtest/gtest.h>

#include <memory>
#include <mutex>

#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>

#include "app/tfr_main.h"
#include "common/text_trim.h"
#include "game/name_style.h"
#include "support/event_thread.h"
#include "support/event_waits.h"
#include "tools/boardview/board_feed.h"
#include "tools/boardview/board_pseudo_terminal.h"
#include "tools/statsim/game_model.h"
#include "tools/statsim/stats_server.h"

// The whole chain without hardware: the simulator's server plays a game, the real connector
// (its main window, offscreen) polls it and writes to a pseudo-terminal, and the virtual
// board's decoder reads what arrived. The connector runs in this thread and is driven by
// calling its poll between game steps, so each poll sees a known state of the game; the
// server runs in a thread of its own because the connector's client blocks while it waits.

namespace {

struct RunSettings {
    std::int32_t nameStyle = 0;
    FaultPlan faults;
};

// What the board must show for one player, as the connector keeps and spells the name.
BoardRow expectedRow(const SimPlayer& player, bool onCourt, std::int32_t nameStyle) {
    QString name = player.name;
    if (const qsizetype marker = name.indexOf(QStringLiteral("(*)")); marker >= 0)
        name.remove(marker, 3);
    const QString spelled = FormatPlayerName(trimControls(name), nameStyle);
    return {
        player.jersey, player.fouls, player.points, onCourt, (spelled + QString(16, u' ')).left(13),
        false,         true};
}

std::vector<BoardRow> expectedRows(const SimTeam& team, std::int32_t nameStyle) {
    std::vector<BoardRow> rows;
    for (int index = 0; index < static_cast<int>(team.players.size()); ++index) {
        const bool onCourt =
            std::find(team.onCourt.begin(), team.onCourt.end(), index) != team.onCourt.end();
        rows.push_back(expectedRow(team.players[index], onCourt, nameStyle));
    }
    while (rows.size() < static_cast<std::size_t>(BoardState::rowsPerTeam))
        rows.push_back({QString(), 0, 0, false, QString(13, u' '), false, true});
    return rows;
}

int total(const SimTeam& team) {
    int points = 0;
    for (int quarter : team.quarterPoints)
        points += quarter;
    return points;
}

class EndToEnd : public ::testing::Test {
protected:
    void start(const RunSettings& run) {
        style = run.nameStyle;
        thread.run([&] {
            server = std::make_unique<StatsServer>(
                [this] {
                    std::lock_guard lock(mutex);
                    return document;
                },
                run.faults, [](const QString&) {});
            server->listen(QHostAddress::LocalHost, 0);
        });
        const QString ini = temp.filePath(QStringLiteral("Lisquor.ini"));
        QFile file(ini);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral("[connections]\nhub=127.0.0.1\nport=%1\ncom=0\ninterval=0\n"
                                  "xml=0\nautoconnect=1\n[settings]\nnames=%2\n[ports]\nCOM1=%3\n")
                       .arg(server->port())
                       .arg(style)
                       .arg(terminal.devicePath())
                       .toUtf8());
        file.close();
        serve(game.document());
        connector = std::make_unique<Tfr_main>(
            ConnectorEnvironment{ini, [this](const QString& message) { errors << message; }, {}});
        ASSERT_TRUE(connected()) << "auto-connect at start";
    }

    void TearDown() override {
        connector.reset();
        thread.run([this] { server.reset(); });
        EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    }

    void serve(const QString& text) {
        std::lock_guard lock(mutex);
        document = text;
    }

    bool connected() const {
        return connector->Button_Connect->text() == QStringLiteral("Trennen");
    }

    // Lets the connector's reconnect timer do its work, as it would in the running program.
    void waitForReconnect() {
        ASSERT_TRUE(processEventsUntil([this] { return connected(); }, 10000))
            << "auto-connect after the link was lost";
        ++reconnects;
    }

    // One game step and the poll that follows it; a poll that finds the link down is
    // repeated once the connector has reconnected.
    void stepAndPoll() {
        game.step();
        serve(game.document());
        connector->GetData();
        if (!connected()) {
            waitForReconnect();
            connector->GetData();
        }
        feed.feed(terminal.readUntilQuiet(20, 2000));
    }

    void expectBoardShowsTheGame() {
        SCOPED_TRACE(testing::Message() << "after step " << game.stepsTaken());
        const BoardState& board = feed.board();
        EXPECT_EQ(board.team(BoardSide::Home).rows, expectedRows(game.home(), style));
        EXPECT_EQ(board.team(BoardSide::Guest).rows, expectedRows(game.guest(), style));
        // A counter the connector never had to write (still 0 since the start) reads as 0.
        EXPECT_EQ(board.team(BoardSide::Home).teamFouls.value_or(0), game.home().periodFouls);
        EXPECT_EQ(board.team(BoardSide::Guest).teamFouls.value_or(0), game.guest().periodFouls);
        if (const auto score = board.score()) {
            EXPECT_EQ(*score, (ScoreLine{total(game.home()), total(game.guest())}));
        }
        EXPECT_EQ(board.undecodableCount(), 0);
    }

    EventThread thread;
    std::unique_ptr<StatsServer> server;
    QTemporaryDir temp;
    BoardPseudoTerminal terminal;
    GameModel game{{2024, 15}};
    std::mutex mutex;
    QString document;
    std::unique_ptr<Tfr_main> connector;
    BoardFeed feed;
    std::int32_t style = 0;
    QStringList errors;
    int reconnects = 0;
};

TEST_F(EndToEnd, TheBoardFollowsAWholeSimulatedGame) {
    start({0, {}});
    int polls = 0;
    while (!game.finished()) {
        stepAndPoll();
        ++polls;
        expectBoardShowsTheGame();
        if (HasFailure())
            return;
    }
    EXPECT_EQ(polls, 60);
    EXPECT_EQ(server->polls(), 60);
    EXPECT_EQ(reconnects, 0);
}

TEST_F(EndToEnd, TheBoardIsRightAgainAfterTheServerDropsTheLinkMidGame) {
    FaultPlan faults;
    faults.closeAfterPolls = 25;
    start({4, faults});
    while (!game.finished()) {
        stepAndPoll();
        expectBoardShowsTheGame();
        if (HasFailure())
            return;
    }
    EXPECT_EQ(reconnects, 2);
}

} // namespace
