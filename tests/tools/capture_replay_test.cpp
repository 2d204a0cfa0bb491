/*
 * Runs the real connector window against a fake statistics server and a pseudo-terminal, with
 * capture switched on, and checks that replaying the capture file rebuilds the same board. The
 * test supplies the connector's clock, so each poll has its own known second to look up later.
 * Separate tests work on handmade records to fix how a time of day selects a prefix of the capture
 * and how the heading describes it.
 */
#include <gtest/gtest.h>

#include <memory>

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include "app/tfr_main.h"
#include "records/capture_format.h"
#include "support/fake_stats_server.h"
#include "tools/boardview/board_pseudo_terminal.h"
#include "tools/boardview/board_feed.h"
#include "tools/boardview/board_text.h"
#include "tools/boardview/capture_replay.h"
#include "tools/statsim/game_model.h"

namespace {

const QDateTime start(QDate(2024, 5, 4), QTime(20, 40, 55));

CaptureRecord record(const QDateTime& at, const QByteArray& bytes) {
    return {at, bytes, 0};
}

// The connector in a game with the board capture on, driven one poll a second by the test.
class CapturedGame : public ::testing::Test {
protected:
    void SetUp() override {
        // The port setting names this link, not the terminal's own path, so the link has to exist
        // before the window connects.
        ASSERT_TRUE(QFile::link(board.devicePath(), link));
        QFile settings(folder.filePath(QStringLiteral("Lisquor.ini")));
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
        settings.write("[ports]\nCOM1=" + link.toUtf8() +
                       "\n[connections]\ncom=0\n[support]\ncapture=1\n");
        settings.close();
        server.setDocument(game.document());
        // The clock callback reads the fixture's current time on each call, so moving that member
        // on is all it takes to change the time the connector sees.
        window = std::make_unique<Tfr_main>(ConnectorEnvironment{
            settings.fileName(), [](const QString&) {}, {}, [this] { return now; }});
        window->Edit_Server->setText(QStringLiteral("127.0.0.1"));
        window->Edit_Port->setText(QString::number(server.port()));
        window->Button_ConnectClick();
        ASSERT_EQ(window->Button_Connect->text(), QStringLiteral("Trennen"));
    }

    // One poll a second after the last (after a refresh in the same second when asked),
    // then what the board shows.
    QString pollAndShow(bool refreshFirst = false) {
        // The clock moves before anything is written, so poll 0 is stamped one second after the
        // start. The live feed is never reset and thus holds the sum of all polls so far.
        now = now.addSecs(1);
        if (refreshFirst)
            window->Button_RefreshClick();
        window->Timer_DataTimer();
        live.feed(board.readUntilQuiet(50, 5000));
        return renderBoardText(live.board());
    }

    QTemporaryDir folder;
    // Built from the folder, which must therefore be declared first. The window is declared last
    // so that it is destroyed before the terminal, server and clock it uses.
    QString link = folder.filePath(QStringLiteral("scoreboard"));
    BoardPseudoTerminal board;
    FakeStatsServer server;
    GameModel game{GameSettings{}};
    QDateTime now = start;
    BoardFeed live;
    std::unique_ptr<Tfr_main> window;
};

} // namespace

TEST_F(CapturedGame, ReplayedThroughTheDecoderGivesTheBoardOfTheLiveRunAtEveryMoment) {
    std::vector<QString> shown; // the live board after each poll
    for (int poll = 0; poll < 40; ++poll) {
        for (int step = 0; step < 3; ++step)
            game.step();
        server.setDocument(game.document());
        shown.push_back(pollAndShow(poll == 20));
    }
    // The connector is closed and destroyed before its capture file is read, so no more records
    // can be added.
    window->close();
    window.reset();

    QFile file(folder.filePath(QStringLiteral("Mondrel.capture")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const CaptureContents capture = readCapture(file.readAll());
    EXPECT_TRUE(capture.problems.empty());
    ASSERT_FALSE(capture.records.empty());

    const BoardFeed replayed = feedRecords(capture.records, capture.records.size());
    EXPECT_EQ(renderBoardText(replayed.board()).toStdString(), shown.back().toStdString());
    EXPECT_EQ(replayed.board().linesApplied(), live.board().linesApplied());

    // "--at" the second of each poll shows the board as that poll left it.
    for (const int poll : {0, 1, 19, 20, 39}) {
        SCOPED_TRACE(poll);
        // Poll 19, for example, was stamped 20 seconds after the start, at 20:41:15. Poll 20 holds
        // a refresh and a poll in the same second, and the replay must include the writes of both.
        const QTime at = start.addSecs(poll + 1).time();
        const BoardFeed then = feedRecords(capture.records, recordsUntil(capture.records, at));
        EXPECT_EQ(renderBoardText(then.board()).toStdString(), shown[poll].toStdString());
    }
}

TEST(CaptureMoment, TakesTheWholeSecondOnTheCapturesFirstDayOrTheNext) {
    const std::vector<CaptureRecord> records = {
        record(start, "a"),                        // 20:40:55.000 day 1
        record(start.addMSecs(999), "b"),          // 20:40:55.999
        record(start.addSecs(1), "c"),             // 20:40:56.000
        record(start.addSecs(3 * 3600), "d"),      // 23:40:55
        record(start.addSecs(5 * 3600), "e"),      // 01:40:55 day 2
        record(start.addSecs(24 * 3600 + 5), "f"), // 20:41:00 day 2
    };
    // A time not earlier than the first record's falls on the first day: 20:41:00 gives 3,
    // although the last record has that very time a day later. 20:40:54 is one second too early,
    // so it means the next day and takes in the first five.
    const struct {
        const char* at;
        std::size_t count;
    } cases[] = {
        {"20:40:55", 2}, {"20:40:56", 3}, {"23:59:59", 4},
        {"01:40:54", 4}, // before the first record's time: the next day
        {"01:40:55", 5}, {"20:40:54", 5}, {"20:41:00", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.at);
        EXPECT_EQ(recordsUntil(records, QTime::fromString(QString::fromLatin1(c.at))), c.count);
    }
    // With no records there is no first day to start from, and the answer must still be zero.
    EXPECT_EQ(recordsUntil({}, QTime(12, 0)), 0u);
}

TEST(CaptureMoment, AHeadingSaysWhatTheBoardWasBuiltFrom) {
    const std::vector<CaptureRecord> records = {record(start.addMSecs(123), "x")};
    // The count is passed in, and the record just before it supplies the date and milliseconds. A
    // count of zero has no such record and needs a wording of its own.
    EXPECT_EQ(momentHeading(QStringLiteral("f.capture"), records, 1, QTime(20, 41)).toStdString(),
              "Mitschnitt f.capture, Stand 20:41:00: 1 Schreibvorgang, der letzte am "
              "04.05.2024 20:40:55.123");
    EXPECT_EQ(momentHeading(QStringLiteral("f.capture"), records, 0, QTime(20, 0)).toStdString(),
              "Mitschnitt f.capture, Stand 20:00:00: noch nichts geschrieben");
}
