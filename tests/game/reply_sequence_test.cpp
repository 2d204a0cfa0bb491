/*
 * Plays one or more XML replies through ApplyReply into a single TXMLData and compares the whole
 * snapshot with an expected one. Between two polls clearSentMarks stands in for the board taking
 * the rows, so a Changed mark seen at the end comes from the last reply. Expected snapshots start
 * from gameSnapshot, gameSent or withFouls and are edited only where a reply should make a
 * difference; everything left unedited is therefore checked to stay as it was. Two further tests
 * cover a mark not yet sent and a reply that throws halfway.
 */
#include <functional>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <QString>

#include "common/int_conversion.h"
#include "game_replies.h"

namespace {

// Compared with the outcome of the last ApplyReply only; the flags of earlier polls in a sequence
// are not looked at.
struct PollMarks {
    bool scoreChanged;
    bool teamFoulsChanged;
};

struct SequenceCase {
    const char* what;
    std::vector<QString> replies;
    // Taken after the last poll with no clearSentMarks behind it, so rows changed by that poll
    // must carry Changed here.
    TXMLData expected;
    PollMarks lastPoll;
};

// The children go in as raw XML, so a case can leave an element out, empty it or fill it with text
// that is no number.
QString fouls(const char* children) {
    return QStringLiteral("<dsTV><FOULS>%1</FOULS></dsTV>").arg(QString::fromUtf8(children));
}

// The game after a poll that changed nothing: the board has taken every row.
TXMLData gameSent() {
    // gameSnapshot still carries the Changed marks of a first poll. Clearing them gives the state
    // the test loop reaches just before it applies a second reply.
    TXMLData data = gameSnapshot();
    clearSentMarks(data);
    return data;
}

// All other fields keep their defaults, so the comparison also shows that a reply holding only
// fouls touches nothing else.
TXMLData withFouls(int home, int guest) {
    TXMLData data;
    data.TeamHomeFouls = home;
    data.TeamGuestFouls = guest;
    return data;
}

// A row the latest reply did not fill: it keeps its values and its Changed mark.
void notSeen(TPlayer& row) {
    // playerCode, name and score stay; only these three fields tell an unfilled row from a filled
    // one.
    row.Code.clear();
    row.Active = false;
    row.Found = false;
}

// Takes the snapshot by value and returns it, so a case can state its differences inside the
// table.
TXMLData edited(TXMLData data, const std::function<void(TXMLData&)>& edit) {
    edit(data);
    return data;
}

// game.xml with each text replaced by its replacement.
QString gameReplyWith(const std::vector<std::pair<const char*, const char*>>& replacements) {
    QString reply = fixtureReply("game.xml");
    for (const auto& [text, replacement] : replacements) {
        const QString from = QString::fromUtf8(text);
        // A text that is not found would leave the reply unchanged and let a case pass without
        // testing anything; one found twice would change more than intended. The count is taken
        // after the earlier replacements. EXPECT is used because ASSERT cannot leave a function
        // that returns a value.
        EXPECT_EQ(reply.count(from), 1) << text;
        reply.replace(from, QString::fromUtf8(replacement));
    }
    return reply;
}

TEST(ReplySequence, TheSnapshotAndMarksAfterEachSequenceOfReplies) {
    const QString game = fixtureReply("game.xml");
    const SequenceCase cases[] = {
        {"the first poll fills every row and marks it changed",
         {game},
         gameSnapshot(),
         {true, true}},
        {"a repeated reply changes no row and no team count",
         {game, game},
         gameSent(),
         {false, false}},
        {"a STATS element without a player code uses no row",
         {fixtureReply("game_blank_player_code.xml")},
         gameSnapshot(),
         {true, true}},
        {"rows missing from a shorter reply lose code and court and are not marked changed",
         {game, fixtureReply("game_fewer_players.xml")},
         edited(gameSent(), [](TXMLData& d) { notSeen(d.Player[3]); }),
         {false, false}},
        {"a single PARTIALS element empties the guest team and takes its players off court",
         {game, fixtureReply("game_one_partials.xml")},
         edited(gameSent(),
                [](TXMLData& d) {
                    d.TeamGuestName.clear();
                    d.TeamGuestCode.clear();
                    d.TeamGuestScore = 0;
                    d.teamGuestPeriods = {};
                    d.Player[3].Active = false;
                    // This row was read and its Active value dropped, which marks it. Rows that
                    // notSeen describes lose Active too, but without a mark.
                    d.Player[3].Changed = true;
                }),
         {true, false}},
        {"two FOULS elements leave the last count and mark a change at every poll",
         {game, fixtureReply("game_two_fouls.xml"), fixtureReply("game_two_fouls.xml")},
         edited(gameSent(), [](TXMLData& d) { d.TeamHomeFouls = 1; }),
         {false, true}},
        {"a root without children keeps the teams and takes every row off court",
         {game, QStringLiteral("<dsTV></dsTV>")},
         edited(gameSent(),
                [](TXMLData& d) {
                    for (TPlayer& row : d.Player)
                        notSeen(row);
                }),
         {false, false}},
        {"without PARTIALS the teams stay and the players read are off court",
         {game, QStringLiteral("<dsTV><STATS><PLYRCD>A1</PLYRCD><PLYRNM>Mustermann, Max</PLYRNM>"
                               "<PLYEQP>ALB</PLYEQP><PLYDRSL>4</PLYDRSL><PNTS>12</PNTS>"
                               "<CM>2</CM></STATS></dsTV>")},
         edited(gameSent(),
                [](TXMLData& d) {
                    d.Player[0].Active = false;
                    // The name comes without its (*), so the captain's mark goes as well. Changed
                    // below is due to Active: a captain's mark alone marks no row.
                    d.Player[0].captain = false;
                    d.Player[0].Changed = true;
                    // Starts at 1 because the single STATS element fills row 0.
                    for (std::size_t i = 1; i < d.Player.size(); ++i)
                        notSeen(d.Player[i]);
                }),
         {false, false}},
        // The board shows none of these: they are news for the feed only.
        {"a captain's mark that moves marks no row",
         {game, gameReplyWith({{"Mustermann, Max (*)", "Mustermann, Max"},
                               {"Weiß, Jörg", "(*) Weiß, Jörg"}})},
         edited(gameSent(),
                [](TXMLData& d) {
                    // The (*) counts behind a name or in front of it and is not kept in the name,
                    // so both names stay as they were.
                    d.Player[0].captain = false;
                    d.Player[2].captain = true;
                }),
         {false, false}},
        {"a player's new code marks no row",
         {game, gameReplyWith({{"<PLYRCD>B1</PLYRCD>", "<PLYRCD>B9</PLYRCD>"}})},
         edited(gameSent(), [](TXMLData& d) { d.Player[2].playerCode = QStringLiteral("B9"); }),
         {false, false}},
        {"quarters that move and keep their sum are kept without a score change",
         {game, gameReplyWith({{"<Q1>20</Q1>", "<Q1>19</Q1>"}, {"<Q2>18</Q2>", "<Q2>19</Q2>"}})},
         edited(gameSent(),
                [](TXMLData& d) {
                    // 20 + 18 and 19 + 19 both make 38, so the total and scoreChanged stay put
                    // while the quarters are replaced.
                    d.teamHomePeriods = {19, 19, 0, 0};
                }),
         {false, false}},
        {"missing team fouls count 0",
         {fouls("<TEAMAPERIOD>3</TEAMAPERIOD><TEAMBPERIOD>1</TEAMBPERIOD>"),
          fouls("<TEAMBPERIOD>1</TEAMBPERIOD>")},
         withFouls(0, 1),
         {false, true}},
        {"empty team fouls keep the count without a mark",
         {fouls("<TEAMAPERIOD>3</TEAMAPERIOD><TEAMBPERIOD>1</TEAMBPERIOD>"),
          fouls("<TEAMAPERIOD/><TEAMBPERIOD>  </TEAMBPERIOD>")},
         withFouls(3, 1),
         {false, false}},
        {"team fouls that are no number keep the count without a mark",
         {fouls("<TEAMAPERIOD>3</TEAMAPERIOD><TEAMBPERIOD>1</TEAMBPERIOD>"),
          fouls("<TEAMAPERIOD>drei</TEAMAPERIOD><TEAMBPERIOD>1 1</TEAMBPERIOD>")},
         withFouls(3, 1),
         {false, false}},
        {"team fouls written 03 while the count is 3 mark a change",
         {fouls("<TEAMAPERIOD>3</TEAMAPERIOD><TEAMBPERIOD>1</TEAMBPERIOD>"),
          fouls("<TEAMAPERIOD>03</TEAMAPERIOD><TEAMBPERIOD>\n 1\n</TEAMBPERIOD>")},
         withFouls(3, 1),
         {false, true}},
    };
    for (const SequenceCase& c : cases) {
        SCOPED_TRACE(c.what);
        TXMLData data;
        ReplyOutcome outcome;
        for (std::size_t poll = 0; poll < c.replies.size(); ++poll) {
            // Clearing comes before a poll and not after it; otherwise the marks of the last reply
            // would be gone before the comparison.
            if (poll > 0)
                clearSentMarks(data);
            outcome = ApplyReply(data, c.replies[poll]);
            ASSERT_TRUE(outcome.proceed) << "poll " << poll;
        }
        EXPECT_EQ(data, c.expected);
        EXPECT_EQ(outcome.ScoreChanged, c.lastPoll.scoreChanged);
        // Checked apart from the counts because the two can differ: 3 followed by 03 leaves the
        // count at 3 and still sets the flag.
        EXPECT_EQ(outcome.TeamFoulsChanged, c.lastPoll.teamFoulsChanged);
    }
}

TEST(ReplySequence, ARowTheReplyDoesNotFillKeepsAChangedMarkNotYetSent) {
    TXMLData data;
    ApplyReply(data, fixtureReply("game.xml"));
    clearSentMarks(data);
    // Added after clearSentMarks so that its mark is still set, and behind the rows the reply
    // fills so that the second reply does not reach it.
    data.Player.push_back(playerRow("", "ALB", "", 0, 0, MarkChanged)); // a padding row

    ApplyReply(data, fixtureReply("game.xml"));

    // The text ALB is emptied, but the mark stays: a change not yet sent must outlive a reply that
    // skips the row.
    EXPECT_EQ(data.Player.back(), playerRow("", "", "", 0, 0, MarkChanged));
}

TEST(ReplySequence, PointsThatAreNoNumberKeepWhatThePollAppliedBeforeThem) {
    TXMLData data;
    ApplyReply(data, fixtureReply("game.xml"));
    clearSentMarks(data);

    // ApplyReply writes into data as it reads and does not roll back when it throws, so the
    // snapshot ends up partly new.
    EXPECT_THROW(ApplyReply(data, fixtureReply("game_points_not_a_number.xml")), ConversionError);

    TXMLData expected = gameSent();
    expected.TeamHomeScore = 48; // teams and fouls come before the players
    expected.teamHomePeriods = {20, 18, 10, 0};
    expected.TeamHomeFouls = 4;
    // Row 0 was read completely before the failure, so its points move from 12 to 14.
    expected.Player[0].Score = 14;
    expected.Player[0].Changed = true;
    expected.Player[1].Nr = QStringLiteral("8"); // the failing row keeps its texts and marks
    expected.Player[1].Changed = true;
    // Found is already down for rows not reached, while Code is still there: unlike in notSeen,
    // the emptying of unfilled rows did not happen.
    expected.Player[2].Found = false; // later rows are not read, and keep their code
    expected.Player[3].Found = false;
    EXPECT_EQ(data, expected);
}

} // namespace
