#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include <QByteArray>
#include <QString>

#include "board/board_output.h"
#include "game_replies.h"

// The periods, the players' codes and the captain's mark are for the feed only: a reply that
// changes only them leaves the board's lines as they were.

namespace {

class LineRecordingPort : public ScoreboardPort {
public:
    std::vector<QByteArray> lines;

    bool Connected() const override { return true; }
    bool Connect() override { return true; }
    bool SendString(const QByteArray& bytes) override {
        lines.push_back(bytes);
        return true;
    }
};

struct FeedOnlyCase {
    const char* what;
    std::vector<std::pair<QString, QString>> replacements;
    bool boardShowsIt;
};

// The lines the board gets at a second poll, after game.xml, with the given reply; the
// snapshot before that poll in `before`, after it in `after`.
std::vector<QByteArray> secondPollLines(const QString& reply, TXMLData& before, TXMLData& after) {
    LineRecordingPort port;
    BoardWriter writer(port, [] {});
    TXMLData data;
    ReplyOutcome outcome = ApplyReply(data, fixtureReply("game.xml"));
    writer.writePoll(data, outcome.TeamFoulsChanged, 0);
    before = data;
    port.lines.clear();
    outcome = ApplyReply(data, reply);
    after = data;
    writer.writePoll(data, outcome.TeamFoulsChanged, 0);
    return port.lines;
}

TEST(FeedOnlyFields, AReplyThatChangesOnlyThemWritesTheSameBoardLines) {
    const FeedOnlyCase cases[] = {
        {"the captain's mark moves",
         {{QStringLiteral("Mustermann, Max (*)"), QStringLiteral("Mustermann, Max")},
          {QStringLiteral("Schulz, Tom"), QStringLiteral("Schulz, Tom (*)")}},
         false},
        {"players' codes change (the on-court list with them)",
         {{QStringLiteral("<PLYRCD>B1</PLYRCD>"), QStringLiteral("<PLYRCD>B7</PLYRCD>")},
          {QStringLiteral("<PLYRCD>B2</PLYRCD>"), QStringLiteral("<PLYRCD>B8</PLYRCD>")},
          {QStringLiteral("<PLAYING>B2</PLAYING>"), QStringLiteral("<PLAYING>B8</PLAYING>")}},
         false},
        {"points move between quarters",
         {{QStringLiteral("<Q1>15</Q1>"), QStringLiteral("<Q1>14</Q1>")},
          {QStringLiteral("<Q2>21</Q2>"), QStringLiteral("<Q2>22</Q2>")}},
         false},
        // The comparison sees a change the board shows.
        {"a name changes", {{QStringLiteral("Schulz, Tom"), QStringLiteral("Schulze, Tom")}}, true},
    };
    const QString game = fixtureReply("game.xml");
    TXMLData before;
    TXMLData after;
    const std::vector<QByteArray> unchanged = secondPollLines(game, before, after);
    for (const FeedOnlyCase& test : cases) {
        SCOPED_TRACE(test.what);
        QString reply = game;
        for (const auto& [text, replacement] : test.replacements) {
            ASSERT_EQ(reply.count(text), 1) << text.toStdString();
            reply.replace(text, replacement);
        }
        const std::vector<QByteArray> lines = secondPollLines(reply, before, after);
        EXPECT_NE(after, before); // the feed sees the change
        if (test.boardShowsIt)
            EXPECT_NE(lines, unchanged);
        else
            EXPECT_EQ(lines, unchanged);
    }
}

} // namespace
