/*
 * Runs the connector window from the server's reply to the bytes on the board. A test hands a
 * reply document to the in-memory link, GetData turns it into board lines, and the pseudo-terminal
 * behind COM1 gives back what was written. The window remembers the previous poll, so an
 * expectation depends on the polls made before it in the same test. start has to come first, since
 * it creates the window and sets the server pointer that poll uses.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include "app/tfr_main.h"
#include "support/scripted_replies.h"
#include "support/loopback_link.h"
#include "support/qt_printing.h"
#include "tools/boardview/board_pseudo_terminal.h"
#include "records/visible_bytes.h"
#include "ui/choice_box.h"

namespace {

// Points come before fouls here, while the board line has fouls before points.
struct Player {
    const char* code;
    const char* name;
    const char* team;
    const char* nr;
    int points;
    int fouls;
};

// The two-argument arg fills both places in one pass, so a percent sign in a value is not taken
// for a place. Values go in unescaped and must not hold "<" or "&".
QString element(const char* name, const char* value) {
    return QStringLiteral("<%1>%2</%1>").arg(QString::fromUtf8(name), QString::fromUtf8(value));
}

// Home is ALB and guest is BAE. The PLAYING lists hold player codes separated by commas and decide
// the active digit: with "B2" Tom's line gets a 1 and Jörg's a 0.
QString replyDocument(const char* homePlaying, const char* guestPlaying,
                      std::initializer_list<Player> players, int homeFouls, int guestFouls) {
    QString document = QStringLiteral("<dsTV><PARTIALS>") + element("TEAMCD", "ALB") +
                       element("PLAYING", homePlaying) + QStringLiteral("</PARTIALS><PARTIALS>") +
                       element("TEAMCD", "BAE") + element("PLAYING", guestPlaying) +
                       QStringLiteral("</PARTIALS>");
    for (const Player& p : players)
        document +=
            QStringLiteral("<STATS>") + element("PLYRCD", p.code) + element("PLYRNM", p.name) +
            element("PLYEQP", p.team) + element("PLYDRSL", p.nr) +
            element("PNTS", QByteArray::number(p.points).constData()) +
            element("CM", QByteArray::number(p.fouls).constData()) + QStringLiteral("</STATS>");
    return document + QStringLiteral("<FOULS>") +
           element("TEAMAPERIOD", QByteArray::number(homeFouls).constData()) +
           element("TEAMBPERIOD", QByteArray::number(guestFouls).constData()) +
           QStringLiteral("</FOULS></dsTV>");
}

// Board rows that no player fills, as the board receives them.
QString blankRows(const char* command, int from, int to) {
    QString lines;
    // Home row 2 becomes "<ESC>` 0  0 00 2" and 13 spaces: two spaces for the number, 0 fouls, "
    // 0" points, 0 for not active, then " 2".
    for (int row = from; row <= to; ++row)
        lines += QStringLiteral("<ESC>%1  0 00%2%3<CR>")
                     .arg(QString::fromUtf8(command))
                     .arg(row, 2)
                     .arg(QString(13, u' '));
    return lines;
}

int lineCount(const QByteArray& bytes) {
    return static_cast<int>(bytes.count('\r'));
}

// The connector as the operator runs it, with a pseudo-terminal behind COM1's stable path;
// the statistics server is the in-memory link.
class ConnectorBoard : public ::testing::Test {
protected:
    void TearDown() override {
        if (window)
            window->close();
    }

    void start(const QString& portsSection) {
        QFile settings(folder.filePath(QStringLiteral("Lisquor.ini")));
        // The file is written before the window exists, because the window is given its name on
        // construction. Opening it for writing empties it, so a second start in one test replaces
        // the earlier ports.
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
        settings.write(portsSection.toUtf8());
        settings.close();
        auto serverLink = std::make_unique<LoopbackStatsLink>();
        // Taken before the link moves into the window, and valid only as long as that window
        // lives.
        server = serverLink.get();
        window = std::make_unique<Tfr_main>(
            ConnectorEnvironment{settings.fileName(), {}, std::move(serverLink)});
        window->Edit_Server->setText(QStringLiteral("127.0.0.1"));
        window->Edit_Port->setText(QStringLiteral("1234"));
        window->Button_ConnectClick();
        // The button reads "Trennen" (disconnect) once the connection stands.
        ASSERT_EQ(window->Button_Connect->text(), QStringLiteral("Trennen"));
    }

    void startWithBoardAsCom1() {
        pointLinkAt(board->devicePath());
        start(QStringLiteral("[ports]\nCOM1=%1\n").arg(link));
    }

    void pointLinkAt(const QString& device) {
        // QFile::link does not replace an existing link, so the old one has to go first; on the
        // first call there is none to remove.
        QFile::remove(link);
        ASSERT_TRUE(QFile::link(device, link));
    }

    QByteArray poll(const QString& document) {
        server->setDocument(document);
        window->GetData();
        return takeAll();
    }

    // What the board received: the connector writes synchronously, so it is all there.
    QByteArray takeAll() { return board->readUntilQuiet(50, 2000); }

    QTemporaryDir folder;
    QString link = folder.filePath(QStringLiteral("scoreboard"));
    std::unique_ptr<BoardPseudoTerminal> board = std::make_unique<BoardPseudoTerminal>();
    LoopbackStatsLink* server = nullptr; // owned by the window
    // Declared last and so destroyed first, while the board and the folder still exist.
    std::unique_ptr<Tfr_main> window;
};

// Fourteen players on each side leave no blank rows, which would be written at every poll; only so
// can an unchanged poll give no bytes at all.
QString fullRoster(int tick) {
    return gameReply(QStringLiteral("HOM"), 14, QStringLiteral("GST"), 14, tick);
}

} // namespace

// The first poll writes everything. In Max's line " 42121 0" reads as number 4, 2 fouls, 12
// points, active, row 0, and his name of 14 characters loses the last one.
TEST_F(ConnectorBoard, WritesEachPollsChangesToTheBoardByteForByte) {
    startWithBoardAsCom1();
    const Player max{"A1", "Mustermann, Max", "ALB", "4", 12, 2};
    const Player oemer{"A2", "Özil, Ömer", "ALB", "7", 9, 1};
    const Player joerg{"B1", "Weiß, Jörg", "BAE", "10", 0, 0};
    const Player tom{"B2", "Schulz, Tom", "BAE", "15", 20, 3};

    EXPECT_EQ(visibleBytes(poll(replyDocument("A1,A2", "B2", {max, oemer, joerg, tom}, 3, 1))),
              QStringLiteral("<ESC>` 0 42121 0Max Musterman<CR>"
                             "<ESC>` 0 71 91 1Ömer Özil    <CR>"
                             "<ESC>a 0100 00 0Jörg Weiß    <CR>"
                             "<ESC>a 0153201 1Tom Schulz   <CR>") +
                  blankRows("` 0", 2, 13) + blankRows("a 0", 2, 13) +
                  QStringLiteral("<ESC>b 3<CR><ESC>c 1<CR>"));

    // Two players' rows change: Max's points and, with B1 now playing, Jörg's active digit. The
    // home count alone changes, yet both foul lines are written.
    Player maxScored = max;
    maxScored.points = 14;
    EXPECT_EQ(
        visibleBytes(poll(replyDocument("A1,A2", "B1,B2", {maxScored, oemer, joerg, tom}, 4, 1))),
        QStringLiteral("<ESC>` 0 42141 0Max Musterman<CR>"
                       "<ESC>a 0100 01 0Jörg Weiß    <CR>") +
            blankRows("` 0", 2, 13) + blankRows("a 0", 2, 13) +
            QStringLiteral("<ESC>b 4<CR><ESC>c 1<CR>"));

    // Rows that no player fills are written again at every poll; nothing else changed.
    EXPECT_EQ(
        visibleBytes(poll(replyDocument("A1,A2", "B1,B2", {maxScored, oemer, joerg, tom}, 4, 1))),
        blankRows("` 0", 2, 13) + blankRows("a 0", 2, 13));
}

TEST_F(ConnectorBoard, OffersTheOnlyPortAsComOneWithItsPathAndSpellsNamesInTheChosenStyle) {
    startWithBoardAsCom1();
    ASSERT_EQ(window->ComboBox_COM->count(), 1);
    EXPECT_EQ(window->ComboBox_COM->itemText(0), QStringLiteral("COM1"));
    EXPECT_EQ(window->ComboBox_COM->itemData(0, Qt::ToolTipRole).toString(), link);
    // A single port is selected without the operator's doing; with two ports a choice is needed.
    EXPECT_EQ(window->ComboBox_COM->itemIndex(), 0);

    // This style shortens the first name, and "M. Mustermann" fills the 13 bytes exactly.
    window->CFG_Names = 1;
    const QByteArray lines =
        poll(replyDocument("A1", "", {{"A1", "Mustermann, Max", "ALB", "4", 12, 2}}, 0, 0));
    // Keeps only the first line, since the blank rows follow it.
    EXPECT_EQ(visibleBytes(lines.left(lines.indexOf('\r') + 1)),
              QStringLiteral("<ESC>` 0 42121 0M. Mustermann<CR>"));
}

TEST_F(ConnectorBoard, WritesNothingWhenNothingChangedAndTheWholeBoardOnRefresh) {
    startWithBoardAsCom1();
    const QByteArray wholeBoard = poll(fullRoster(7));
    ASSERT_EQ(lineCount(wholeBoard), 14 + 14 + 2);

    EXPECT_EQ(visibleBytes(poll(fullRoster(7))), QString());

    // Refresh fetches the reply again by itself. The reply is the same, so the board must get the
    // same bytes as at the first poll, foul lines included.
    window->Button_RefreshClick();
    EXPECT_EQ(visibleBytes(takeAll()), visibleBytes(wholeBoard));
}

TEST_F(ConnectorBoard, WritesTheTeamFoulCountersAfterAResetEvenWhenTheyAreZero) {
    startWithBoardAsCom1();
    ASSERT_TRUE(visibleBytes(poll(replyDocument("A1", "", {}, 3, 1)))
                    .endsWith(QStringLiteral("<ESC>b 3<CR><ESC>c 1<CR>")));
    // A new quarter: both counts went back to 0 while the board still shows 3 and 1.
    server->setDocument(replyDocument("A1", "", {}, 0, 0));
    window->Button_RefreshClick();
    EXPECT_TRUE(visibleBytes(takeAll()).endsWith(QStringLiteral("<ESC>b 0<CR><ESC>c 0<CR>")));
    // Looks for the foul command only, because the blank rows are still written at this poll.
    EXPECT_FALSE(
        visibleBytes(poll(replyDocument("A1", "", {}, 0, 0))).contains(QStringLiteral("<ESC>b")))
        << "without a reset an unchanged count is not written again";
}

TEST_F(ConnectorBoard, MakesTheBoardWholeAgainWithTheFirstPollAfterItsDeviceCameBack) {
    startWithBoardAsCom1();
    ASSERT_EQ(lineCount(poll(fullRoster(7))), 30);

    QFile::remove(link); // a freed pty number may go to a test running alongside
    board.reset();       // the device is gone, and its by-id link with it
    server->setDocument(fullRoster(8));
    // The lines of this poll are lost with the device, and no exception may come out, as COM1 is
    // still selected. poll would not do here: it reads from board, which is null.
    window->GetData();

    board = std::make_unique<BoardPseudoTerminal>();
    pointLinkAt(board->devicePath());
    const QByteArray afterReturn = poll(fullRoster(9));
    EXPECT_EQ(lineCount(afterReturn), 30);
    EXPECT_EQ(visibleBytes(poll(fullRoster(9))), QString()) << "whole once, then only what changes";
    // Refresh supplies the yardstick: a whole board for the same reply, tick 9.
    window->Button_RefreshClick();
    EXPECT_EQ(visibleBytes(afterReturn), visibleBytes(takeAll()));
}

TEST_F(ConnectorBoard, EndsThePollWithAnErrorAtTheTeamFoulsWhenNoPortIsSelected) {
    // In the first case the only entry leads to no device. In the second COM1 is the test's own
    // terminal, so a line sent without a choice would show up in takeAll.
    const struct {
        const char* what;
        QString portsSection;
    } cases[] = {
        {"no serial port present", QStringLiteral("[ports]\nCOM1=/nonexistent/ttyUSB0\n")},
        {"two ports, none chosen",
         QStringLiteral("[ports]\nCOM1=%1\nCOM2=/dev/null\n").arg(board->devicePath())},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        start(c.portsSection);
        server->setDocument(fullRoster(7));
        EXPECT_THROW(window->GetData(), std::runtime_error);
        EXPECT_EQ(visibleBytes(takeAll()), QString());
        // Each case gets a window of its own, so the old one is closed and released before start
        // builds the next; after the last case TearDown finds none.
        window->close();
        window.reset();
    }
}
