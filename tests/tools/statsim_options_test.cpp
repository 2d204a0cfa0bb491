/*
 * Checks how parseStatsimOptions turns command lines into StatsimOptions: the three modes with
 * their settings and defaults, help and version, the loopback rule and the refusals. Each line is
 * split by commandWords first. A refused line must raise UsageError with a text that points to the
 * problem.
 */
#include <gtest/gtest.h>

#include "common/program_options.h"
#include "support/command_words.h"
#include "tools/statsim/statsim_options.h"

namespace {

TEST(StatsimOptions, ReadsEachModeWithItsSettings) {
    // Values are accepted both as a separate word and after an equals sign, as in --step-ms=250.
    const StatsimOptions game = parseStatsimOptions(commandWords(
        "--listen 127.0.0.1:0 --seed 42 --step-ms=250 --steps-per-quarter 8 --close-after 3 "
        "--trickle 5 --trickle-pause-ms 20 --faults-from 2"));
    // Game is the mode when neither --replay nor --record is given.
    EXPECT_EQ(game.mode, StatsimMode::Game);
    EXPECT_EQ(game.listenPort, 0);
    EXPECT_EQ(game.seed, 42u);
    EXPECT_EQ(game.stepMs, 250);
    EXPECT_EQ(game.stepsPerQuarter, 8);
    EXPECT_EQ(game.faults.closeAfterPolls, 3);
    EXPECT_EQ(game.faults.tricklePieceBytes, 5);
    EXPECT_EQ(game.faults.tricklePauseMs, 20);
    EXPECT_EQ(game.faults.firstFaultyPoll, 2);

    const StatsimOptions replay =
        parseStatsimOptions(commandWords("--replay rec --speed 2.5 --late-ms 1500"));
    EXPECT_EQ(replay.mode, StatsimMode::Replay);
    EXPECT_EQ(replay.replayPath, QStringLiteral("rec"));
    EXPECT_DOUBLE_EQ(replay.speed, 2.5);
    EXPECT_EQ(replay.faults.lateMs, 1500);

    const StatsimOptions record =
        parseStatsimOptions(commandWords("--record 127.0.0.1:4000 --out folder"));
    EXPECT_EQ(record.mode, StatsimMode::Record);
    EXPECT_EQ(record.upstreamHost, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(record.upstreamPort, 4000);
    EXPECT_EQ(record.recordFolder, QStringLiteral("folder"));
    EXPECT_EQ(record.listenHost, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(record.listenPort, 1234);
}

TEST(StatsimOptions, AnswersHelpAndVersionWhateverElseIsGiven) {
    // On its own, --out without --record is refused, as the table below shows; --version takes
    // precedence over that.
    const StatsimOptions version = parseStatsimOptions(commandWords("--version --out folder"));
    EXPECT_TRUE(version.version);
    EXPECT_FALSE(version.help);
    EXPECT_TRUE(parseStatsimOptions(commandWords("--help --version")).help);
    // A flag that takes no value is still refused when it gets one, even --version.
    EXPECT_THROW(parseStatsimOptions(commandWords("--version=1")), UsageError);
}

TEST(StatsimOptions, OnlyListensBeyondLoopbackWhenAllowed) {
    EXPECT_THROW(parseStatsimOptions(commandWords("--listen 0.0.0.0:1234")), UsageError);
    EXPECT_THROW(parseStatsimOptions(commandWords("--listen 192.168.1.5:1234")), UsageError);
    EXPECT_EQ(parseStatsimOptions(commandWords("--listen 0.0.0.0:1234 --allow-remote")).listenHost,
              QStringLiteral("0.0.0.0"));
    // The last colon separates the port, so this is host ::1 with port 1234. It needs no
    // --allow-remote because ::1 is the IPv6 loopback address.
    EXPECT_EQ(parseStatsimOptions(commandWords("--listen ::1:1234")).listenHost,
              QStringLiteral("::1"));
}

TEST(StatsimOptions, RefusesBadCommandLinesWithAMessageThatNamesTheProblem) {
    // The second text must appear in the error message. For a bad value it is the option with its
    // value; for a missing partner it is the option that was left out, as --out is for --record.
    // Port 0 is refused for the upstream of --record, though --listen takes it.
    const struct {
        const char* line;
        const char* mentions;
    } cases[] = {
        {"--seed", "--seed"},
        {"--seed x", "--seed x"},
        {"--step-ms 0", "--step-ms 0"},
        {"--speed -1 --replay r", "--speed -1"},
        {"--frobnicate", "--frobnicate"},
        {"game", "game"},
        {"--silent=yes", "--silent"},
        {"--seed 1 --seed 2", "--seed"},
        {"--listen localhost", "--listen localhost"},
        {"--listen example.org:1234", "example.org"},
        {"--record 127.0.0.1:1", "--out"},
        {"--record 127.0.0.1:0 --out x", "--record 127.0.0.1:0"},
        {"--out x", "--out"},
        {"--replay r --record 127.0.0.1:1 --out x", "--record"},
        {"--replay r --seed 3", "--seed"},
        {"--speed 2", "--speed"},
        {"--record 127.0.0.1:1 --out x --silent", "--silent"},
        {"--silent --garbage", "--garbage"},
        {"--trickle-pause-ms 5", "--trickle"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.line);
        try {
            parseStatsimOptions(commandWords(test.line));
            // Reached only when parsing did not throw. It records a failure without ending the
            // test, so the remaining cases still run.
            ADD_FAILURE() << "accepted";
        } catch (const UsageError& error) {
            EXPECT_TRUE(QString::fromUtf8(error.what()).contains(QString::fromUtf8(test.mentions)))
                << error.what();
        }
    }
}

} // namespace
