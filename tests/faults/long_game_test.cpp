#include <gtest/gtest.h>

#include <vector>

#include <QByteArray>
#include <QString>

#include "board/board_output.h"
#include "game/reply_extraction.h"
#include "game/snapshot.h"
#include "support/game_moments.h"
#include "support/discarding_port.h"

namespace {

// A hundred thousand polls; the sanitizers slow each poll tenfold, and a tenth of the game
// still goes through every pairing of the teams' sizes many times.
#if defined(__SANITIZE_ADDRESS__)
constexpr int polls = 10000;
#else
constexpr int polls = 100000;
#endif

} // namespace

TEST(LongGame, KeepsTheRowListAtTwoFullTeamsWhilePlayersComeAndGoOverALongGame) {
    // Home sizes cycle through 8..14 every 49 ticks, guest sizes 14..8 every 77: 539 moments
    // hold every pairing, each reply differing from the one before.
    std::vector<QString> moments;
    for (int tick = 1; tick <= 539; ++tick)
        moments.push_back(gameMoment(tick, 8 + (tick / 7) % 7, 14 - (tick / 11) % 7));

    DiscardingPort port;
    BoardWriter writer(port, [] {});
    TXMLData data;
    for (int poll = 0; poll < polls; ++poll) {
        const ReplyOutcome outcome =
            ApplyReply(data, moments[static_cast<std::size_t>(poll) % moments.size()]);
        ASSERT_TRUE(outcome.proceed);
        writer.writePoll(data, outcome.TeamFoulsChanged, 0);
        ASSERT_LE(data.Player.size(), 2u * 14u) << "after poll " << poll;
    }
}
