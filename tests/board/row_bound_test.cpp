/*
 * Checks that the player list in TXMLData stays bounded over many polls and that bounding it
 * changes nothing on the board. Scripted replies go through ApplyReply into the data, and a
 * BoardWriter sends the result to a port that only collects bytes. The second test runs two such
 * chains side by side on the same replies and compares their output after each poll.
 */
#include <gtest/gtest.h>

#include <vector>

#include "board/board_output.h"
#include "game/reply_extraction.h"
#include "support/scripted_replies.h"
#include "support/qt_printing.h"
#include "records/visible_bytes.h"

namespace {

// Stands in for a board that is always connected and accepts everything, so the bytes depend only
// on the data and the writer.
class RecordingPort : public ScoreboardPort {
public:
    QByteArray written;

    bool Connected() const override { return true; }
    bool Connect() override { return true; }
    bool SendString(const QByteArray& bytes) override {
        written += bytes;
        return true;
    }
};

// One reply's team codes and sizes; stray players carry a team code of their own, XX.
struct Poll {
    const char* homeCode;
    int homePlayers;
    const char* guestCode;
    int guestPlayers;
    int strayPlayers;
};

} // namespace

TEST(RowBound, KeepsTheListAtTheRepliesRowsPlusOnePaddingOverALongGame) {
    RecordingPort port;
    BoardWriter writer(port, [] {});
    TXMLData data;
    std::size_t longest = 0;
    for (int tick = 0; tick < 10000; ++tick) {
        const ReplyOutcome outcome =
            ApplyReply(data, gameReply(QStringLiteral("HOM"), 12, QStringLiteral("GST"), 12, tick));
        ASSERT_TRUE(outcome.proceed);
        writer.writePoll(data, outcome.TeamFoulsChanged, 0);
        // Measured after writePoll, so the padding rows are counted.
        longest = std::max(longest, data.Player.size());
    }
    // The reply's 24 rows plus 4 of padding give 28. Growth by even one row at any of the 10000
    // polls would raise the maximum above that.
    EXPECT_EQ(longest, 12u + 12u + 2u + 2u);
}

// Rows the reply did not fill are dropped before padding; a list that keeps them (and grows
// at every poll) must write the very same bytes, whatever the teams' sizes and codes do.
TEST(RowBound, WritesTheSameBytesAsAListThatKeepsUnfilledRows) {
    // The sizes rise and fall, and codes go empty or equal, so rows left from a larger reply could
    // show up if they were matched wrongly.
    const Poll polls[] = {
        {"HOM", 12, "GST", 12, 0}, {"HOM", 12, "GST", 12, 0}, {"HOM", 10, "GST", 12, 0},
        {"HOM", 14, "GST", 9, 0},  {"HOM", 16, "GST", 3, 0},  {"HOM", 0, "GST", 0, 0},
        {"HOM", 12, "GST", 12, 2}, {"HOM", 13, "", 5, 0},     {"HOM", 13, "", 2, 0},
        {"HOM", 13, "", 8, 1},     {"", 4, "", 4, 0},         {"HOM", 14, "GST", 14, 0},
        {"HOM", 11, "HOM", 11, 0}, {"HOM", 12, "GST", 12, 0}, {"HOM", 5, "GST", 14, 3},
    };
    RecordingPort boundedPort;
    RecordingPort keepingPort;
    BoardWriter bounded(boundedPort, [] {});
    BoardWriter keeping(keepingPort, [] {});
    TXMLData boundedData;
    TXMLData keepingData;
    int tick = 0;
    // Later rounds meet a list already full of leftovers from the earlier ones.
    for (int round = 0; round < 3; ++round) {
        for (const Poll& poll : polls) {
            SCOPED_TRACE(testing::Message() << "round " << round << ", tick " << tick);
            const QString reply = gameReply(QString::fromUtf8(poll.homeCode), poll.homePlayers,
                                            QString::fromUtf8(poll.guestCode), poll.guestPlayers,
                                            tick++, poll.strayPlayers);
            const ReplyOutcome boundedOutcome = ApplyReply(boundedData, reply);
            const ReplyOutcome keepingOutcome = ApplyReply(keepingData, reply);
            bounded.writePoll(boundedData, boundedOutcome.TeamFoulsChanged, 1);
            // This side calls the padding and writing steps itself instead of writePoll, so its
            // unfilled rows stay in the list.
            padTeams(keepingData);
            keeping.writePlayerLines(keepingData, 1);
            if (keepingOutcome.TeamFoulsChanged)
                keeping.writeTeamFoulLines(keepingData);
            // Comparing and clearing at each poll ties a difference to the tick in the trace.
            ASSERT_EQ(visibleBytes(boundedPort.written), visibleBytes(keepingPort.written));
            boundedPort.written.clear();
            keepingPort.written.clear();
        }
    }
    // Proves that the second list really kept its rows; otherwise the comparison would show
    // nothing.
    EXPECT_GT(keepingData.Player.size(), 4 * boundedData.Player.size());
}
