/*
 * Feeds four lines through the decoder and hands the window both the resulting state and the lines
 * themselves, then reads the widgets back. Cells are addressed by row number and column: 1 is the
 * on-court mark, 2 the jersey, 3 the name, 4 the fouls and 5 the points.
 */
#include <gtest/gtest.h>

#include <QListWidget>
#include <QTableWidget>

#include "tools/boardview/board_feed.h"
#include "tools/boardview/board_window.h"

namespace {

TEST(BoardWindow, ShowsEveryRowWithItsMarksAndListsUnreadableLines) {
    BoardWindow window(QStringLiteral("/dev/pts/9"));
    BoardFeed feed;
    const std::vector<BoardLine> lines = feed.feed("\x1B` 0 72151 3Max Musterman\r\x1B"
                                                   "a 0124 8010M. Mustermann\r\x1B"
                                                   "c 4\r\x1Bq\r");
    window.showBoard(feed.board(), lines);

    const auto tables = window.findChildren<QTableWidget*>();
    ASSERT_EQ(tables.size(), 2);
    // Home and guest are told apart only by the order in which the search returns the tables, so
    // creating them in another order would break the test.
    QTableWidget* home = tables[0];
    QTableWidget* guest = tables[1];
    EXPECT_EQ(home->rowCount(), 14);
    EXPECT_EQ(home->item(3, 2)->text(), QStringLiteral("7"));
    EXPECT_EQ(home->item(3, 3)->text(), QStringLiteral("Max Musterman"));
    EXPECT_EQ(home->item(3, 4)->text(), QStringLiteral("2"));
    EXPECT_EQ(home->item(3, 5)->text(), QStringLiteral("15"));
    EXPECT_FALSE(home->item(3, 1)->text().isEmpty()) << "on-court mark";
    EXPECT_TRUE(guest->item(10, 1)->text().isEmpty());
    EXPECT_EQ(guest->item(10, 3)->text(), QStringLiteral("M. Mustermann"));
    // Guest row 10 was the last row written; the team fouls and the unreadable line after it
    // change no row.
    EXPECT_NE(guest->item(10, 3)->background(), home->item(3, 3)->background())
        << "the row changed last stands out";

    const auto lists = window.findChildren<QListWidget*>();
    ASSERT_EQ(lists.size(), 1);
    ASSERT_EQ(lists[0]->count(), 1);
    EXPECT_TRUE(lists[0]->item(0)->text().startsWith(QStringLiteral("<ESC>q<CR>")));
}

} // namespace
