/*
 * Follows bytes through the feed into the board's state and on into its text form. The feed splits
 * and decodes what it is given and applies each line to a state that lasts between calls; one test
 * skips the feed and applies decoded lines directly. Rows, team fouls and score each change their
 * own part of the state, while unreadable lines go to a separate, bounded list.
 */
#include <gtest/gtest.h>

#include "tools/boardview/board_feed.h"
#include "tools/boardview/board_text.h"

namespace {

// Jersey 7, 2 fouls, 15 points, on court, row 3. Rows count from zero, so row 14 in the next
// constant is the fifteenth.
const QByteArray homeRow3 = "\x1B` 0 72151 3Max Musterman\r";
const QByteArray guestRow14 = "\x1B"
                              "a 0124 8014Kai S\xFC\xDF      \r";

TEST(BoardState, PutsEachLineWhereItBelongsAndRemembersTheLastRow) {
    BoardFeed feed;
    feed.feed(homeRow3 +
              "\x1B"
              "b 3\r\x1B"
              "c 10\r" +
              guestRow14 + "\x1B` 78102\r");
    const BoardState& board = feed.board();

    const BoardRow& home = board.team(BoardSide::Home).rows.at(3);
    EXPECT_EQ(home, (BoardRow{QStringLiteral("7"), 2, 15, true, QStringLiteral("Max Musterman"),
                              false, true}));
    // A row that no line has reached exists all the same and is told apart by its written flag,
    // not by being absent.
    EXPECT_FALSE(board.team(BoardSide::Home).rows.at(2).written);
    EXPECT_EQ(board.team(BoardSide::Home).teamFouls, 3);
    EXPECT_EQ(board.team(BoardSide::Guest).teamFouls, 10);
    EXPECT_EQ(board.score(), (ScoreLine{78, 102}));

    // A row past the board's fourteen is kept, not dropped.
    ASSERT_EQ(board.team(BoardSide::Guest).rows.size(), 15u);
    EXPECT_EQ(board.team(BoardSide::Guest).rows[14].name, QStringLiteral("Kai Süß      "));
    EXPECT_EQ(board.lastUpdated(), (BoardRowRef{BoardSide::Guest, 14}));
    EXPECT_EQ(board.linesApplied(), 5);
}

TEST(BoardState, KeepsTheLatestUnreadableLinesAndCountsAll) {
    BoardState board;
    // Five more than the list keeps, so the oldest entries must give way while the total goes on
    // counting. A bare number has no escape in front and therefore can't be decoded.
    const int total = static_cast<int>(BoardState::keptUndecodable) + 5;
    for (int n = 0; n < total; ++n)
        board.apply(decodeBoardLine(QByteArray::number(n) + "\r"));
    EXPECT_EQ(board.undecodableCount(), total);
    ASSERT_EQ(board.undecodable().size(), BoardState::keptUndecodable);
    EXPECT_EQ(board.undecodable().back().bytes, QByteArray::number(total - 1) + "\r");
    EXPECT_EQ(board.lastUpdated(), std::nullopt);
}

TEST(BoardText, ShowsRowsTeamFoulsAndUnreadableBytesInTheTerminal) {
    BoardFeed feed;
    feed.feed(homeRow3 +
              "\x1B"
              "b 3\r" +
              "\x1Bq\r");
    const QString text = renderBoardText(feed.board());
    EXPECT_TRUE(text.contains(QStringLiteral("HEIM  Teamfouls 3"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("GAST  Teamfouls -"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("<ESC>q<CR>"))) << text.toStdString();
    // The > marks the row changed last and the * a player on court. The team fouls and the
    // unreadable line that came afterwards must not move the > away.
    EXPECT_TRUE(text.contains(QStringLiteral(">  3 *   7 Max Musterman  2  15")))
        << text.toStdString();
}

} // namespace
