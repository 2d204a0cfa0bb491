#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <memory>
#include <string>

#include <QElapsedTimer>
#include <QSerialPort>

#include "connector_run.h"
#include "heartbeat.h"
#include "support/event_waits.h"

// Whatever way the board lost lines, it is whole again by itself with the first poll that
// reaches its port, even when nothing in the game changes: a time-out, half-time, with both
// benches full so that no padding line is written at each poll. While all is well, nothing
// extra is written.

namespace {

constexpr std::size_t wholeBoard = 2u * 14u + 2u;

class BoardHeals;

struct BoardLoss {
    std::string name;
    std::function<void(BoardHeals&)> strike;
    std::function<void(BoardHeals&)> clear;
    /// Polls while the loss lasts, and whether the game moves on meanwhile (a stalled
    /// board loses only lines that are due).
    int pollsDuring = 0;
    bool gameMoves = false;
    bool strikesBeforeTheFirstPoll = false;
};

void PrintTo(const BoardLoss& loss, std::ostream* os) {
    *os << loss.name;
}

class BoardHeals : public ConnectorRun, public ::testing::WithParamInterface<BoardLoss> {
public:
    std::unique_ptr<QSerialPort> otherProgram;
};

const BoardLoss losses[] = {
    {.name = "UnpluggedForASecond",
     .strike = [](BoardHeals& run) { run.unplugBoard(); },
     .clear = [](BoardHeals& run) { run.plugInNewBoard(); }},
    {.name = "UnpluggedForAMinute",
     .strike = [](BoardHeals& run) { run.unplugBoard(); },
     .clear = [](BoardHeals& run) { run.plugInNewBoard(); },
     .pollsDuring = 60},
    {.name = "HeldByAnotherProgramThenReleased",
     .strike =
         [](BoardHeals& run) {
             run.otherProgram = std::make_unique<QSerialPort>(run.boardPath);
             ASSERT_TRUE(run.otherProgram->open(QIODevice::ReadWrite));
         },
     .clear = [](BoardHeals& run) { run.otherProgram.reset(); },
     .pollsDuring = 3,
     .strikesBeforeTheFirstPoll = true},
    {.name = "StopsReadingThenReadsAgain",
     .strike = [](BoardHeals& run) { run.stallBoard(); },
     .clear = [](BoardHeals& run) { run.takeBoardBytes(); }, // the filler, read off
     .pollsDuring = 3,
     .gameMoves = true},
};

} // namespace

TEST_P(BoardHeals, TheBoardIsWholeAgainByItselfAndNothingExtraIsWrittenWhileAllIsWell) {
    const BoardLoss& loss = GetParam();
    playersPerTeam = 14;
    serveMoment(1);
    startConnected();
    if (loss.strikesBeforeTheFirstPoll) {
        loss.strike(*this);
    } else {
        tickTimers();
        ASSERT_EQ(shownBoard().size(), wholeBoard);
        tickTimers();
        EXPECT_TRUE(takeBoardBytes().isEmpty()) << "a poll with nothing changed wrote";
        loss.strike(*this);
    }
    for (int poll = 0; poll < loss.pollsDuring; ++poll) {
        if (loss.gameMoves)
            serveMoment(2 + poll);
        tickTimers();
    }
    loss.clear(*this);
    tickTimers(); // the first poll that reaches the port again

    const BoardModel healed = shownBoard();
    EXPECT_EQ(healed.size(), wholeBoard);
    tickTimers();
    EXPECT_TRUE(takeBoardBytes().isEmpty()) << "no rewrite once the board is whole";
    EXPECT_EQ(healed, boardAfterRefresh());
}

INSTANTIATE_TEST_SUITE_P(, BoardHeals, ::testing::ValuesIn(losses),
                         [](const auto& info) { return info.param.name; });

namespace {

class BoardReplug : public ConnectorRun, public ::testing::WithParamInterface<bool> {};

} // namespace

// With the real timers, as the program runs: how long from plugging the board back in until
// it is whole again, during a stoppage and while the game goes on.
TEST_P(BoardReplug, TheWholeBoardIsWrittenWithinAPollOfPluggingItBackIn) {
    bool playing = GetParam();
    playersPerTeam = 14;
    int moment = 1;
    int beats = 0;
    serveMoment(moment);
    startConnected();
    const Heartbeat game([&] {
        if (playing && ++beats % 25 == 0) // a score about every half second
            serveMoment(++moment);
    });
    ASSERT_TRUE(processEventsUntil([&] { return shownBoard().size() == wholeBoard; },
                                   1000 + handlerSlackMs));

    unplugBoard();
    runEventsFor(3000);
    plugInNewBoard();
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(processEventsUntil([&] { return shownBoard().size() == wholeBoard; },
                                   2 * 1000 + handlerSlackMs));
    const qint64 wholeMs = clock.elapsed();

    playing = false; // the board must now equal a fresh one
    runEventsFor(1500);
    EXPECT_EQ(shownBoard(), boardAfterRefresh());
    std::cout << "measured: board plugged in -> whole board written " << wholeMs << " ms ("
              << (GetParam() ? "game going on" : "stoppage") << ")\n";
    RecordProperty("replug_to_whole_board_ms", static_cast<int>(wholeMs));
}

INSTANTIATE_TEST_SUITE_P(, BoardReplug, ::testing::Values(false, true), [](const auto& info) {
    return std::string(info.param ? "WhileTheGameGoesOn" : "DuringAStoppage");
});
