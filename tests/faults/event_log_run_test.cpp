/*
 * Drives the connector through faults and reads back the log it leaves, checking which events
 * appear, in what order and with how much of the data. LoggedRun gives the window a clock moved by
 * hand, so the timestamps follow the steps of the test, and parse takes each line apart for the
 * checks. PlainRun is a fixture used as an ordinary object, since one test holds the board output
 * of two runs against each other. The log is read after the window has been closed or destroyed,
 * so that the closing lines are in it.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPushButton>
#include <QRegularExpression>

#include "connector_run.h"
#include "records/visible_bytes.h"
#include "support/game_moments.h"
#include "support/event_waits.h"
#include "support/fake_stats_server.h"
#include "ui/choice_box.h"
#include "watch_support.h"

namespace {

// One line of "Mondrel.log", taken apart.
struct LogLine {
    QString time;
    QString level;
    QString area;
    QString text;
};

// Gives nothing for a line that doesn't fit the pattern from start to end. The padding between the
// columns is dropped: "2024-05-04 20:41:00.000 INFO  ui       Start" yields the level "INFO", the
// area "ui" and the text "Start".
std::optional<LogLine> parse(const QString& line) {
    static const QRegularExpression pattern(QStringLiteral(
        R"(^(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}\.\d{3}) (DEBUG|INFO|WARN|ERROR) +(\S+) +(.*)$)"));
    const QRegularExpressionMatch match = pattern.match(line);
    if (!match.hasMatch())
        return std::nullopt;
    return LogLine{match.captured(1), match.captured(2), match.captured(3), match.captured(4)};
}

struct Expected {
    const char* level;
    const char* area;
    QString text; // the line's text starts with it
};

class LoggedRun : public ConnectorRun {
protected:
    LoggedRun() {
        clock = [this] { return testClock.now; };
    }
    // Filter rules hold for the whole process; without the reset, debug output switched on by one
    // test would carry over into the next.
    ~LoggedRun() override { QLoggingCategory::setFilterRules({}); }

    // One poll a second later on the test clock. The moment is set before the tick, so the poll of
    // this tick already gets it.
    void pollAt(int tick) {
        serveMoment(tick);
        testClock.advance(1);
        tickTimers();
    }

    QString logPath() const { return folder.filePath(QStringLiteral("Mondrel.log")); }

    TestClock testClock;
};

// The connector driven through a short game by the test; in a separate object so that one
// test can compare two runs.
struct PlainRun : ConnectorRun {
    // TestBody is pure virtual in the base class; without this empty one a PlainRun could not be
    // created as a local object.
    void TestBody() override {}

    /// What the board received, readable.
    std::string play(const QByteArray& extraSettings) {
        openWindow(writeSettings(extraSettings));
        serveMoment(1);
        Connect();
        QByteArray bytes;
        for (int tick = 1; tick <= 4; ++tick) {
            serveMoment(tick);
            tickTimers();
            // Collected after every tick, so the result holds the lines in the order the board got
            // them, followed by those of the refresh.
            bytes += takeBoardBytes();
        }
        window->Button_RefreshClick();
        bytes += board->readUntilQuiet(200, 5000);
        window->close();
        // Each carriage return also ends a text line. A difference between two runs then shows up
        // at a single board line, and counting '\n' counts board lines.
        return visibleBytes(bytes)
            .replace(QStringLiteral("<CR>"), QStringLiteral("<CR>\n"))
            .toStdString();
    }
};

} // namespace

TEST_F(LoggedRun, AFaultRunLeavesItsEventsInOrderWithTimestampsAndNoReplyContent) {
    const QString settingsPath = writeSettings();
    openWindow(settingsPath);
    // Nothing listens on this port, so the first attempt is refused and leaves the warning that
    // the expected list has ahead of the successful connection.
    const quint16 closed = closedLoopbackPort();
    window->Edit_Server->setText(QStringLiteral("127.0.0.1"));
    window->Edit_Port->setText(QString::number(closed));
    window->Button_ConnectClick();

    serveMoment(1);
    Connect();
    // A refresh before the port was ever opened, with no port chosen, reaches the error box.
    window->ComboBox_COM->setItemIndex(-1);
    window->runShowingErrors([this] { window->Button_RefreshClick(); });
    window->ComboBox_COM->setItemIndex(0);
    pollAt(1);
    // Data requests get text that is not XML, other messages a plain confirmation. The word
    // GEHEIMER marks the reply, so the loop over the log can tell whether any of its content got
    // in.
    server->setScript([](const QString& message, int) {
        if (message.startsWith(QStringLiteral("<data>")))
            return PlannedReply{textFrame(QStringLiteral("GEHEIMER INHALT <dsTV"))};
        return PlannedReply{textFrame(QStringLiteral("<ok/>"))};
    });
    pollAt(2);
    server->setScript({});
    // Still well-formed XML, but a score of 2 now reads "#2" and fails as an integer. This is the
    // second kind of unusable reply, with a log message of its own.
    server->setDocument(gameMoment(3).replace(QStringLiteral("<PNTS>"), QStringLiteral("<PNTS>#")));
    testClock.advance(1);
    tickTimers();
    // With the steps around it the clock moves 1 + 1 + 1 + 60 + 1 = 64 seconds from the start to
    // the next poll, which is the period named in the expected summary. Its 5 polls with 3 usable
    // ones leave out the two bad replies above.
    testClock.advance(60);
    pollAt(4);

    // Two polls without the device cover both the loss and a failed attempt to reopen it, which
    // are separate entries in the list. The polls after the new board is plugged in cover the
    // reopening and the rewrite of the whole board.
    unplugBoard();
    pollAt(5);
    pollAt(6);
    plugInNewBoard();
    pollAt(7);
    pollAt(8);

    server->dropConnection();
    // The loss need not show at the first poll, so this goes on until the button changes, for 20
    // polls at most. A link that never goes down ends the loop too, and then the expected loss
    // entry is missing.
    for (int i = 0; i < 20 && window->Button_Connect->text() == QStringLiteral("Trennen"); ++i)
        pollAt(9);
    recover();

    window->setNameStyle(3);
    window->ClearData();
    window->GetData();
    window->close();
    window.reset();

    // This local hides the fixture's member of the same name, hence the this-> for the port. From
    // here on, server is the address text used in the expected lines.
    const QString server = QStringLiteral("127.0.0.1:%1").arg(this->server->port());
    const QString com1 = QStringLiteral("COM1 (%1)").arg(boardPath);
    // The order matters: each entry is searched for after the line that matched the one before. An
    // event that occurs twice, such as the rewrite after lost lines, therefore needs two entries.
    const std::vector<Expected> expected = {
        {"INFO", "ui",
         QStringLiteral("Start: Mondrel Connector ohne Version, Einstellungen %1, Anschlüsse "
                        "COM1=%2")
             .arg(settingsPath, boardPath)},
        {"WARN", "link",
         QStringLiteral("Verbindung zu 127.0.0.1:%1 fehlgeschlagen: Keine Verbindung zu "
                        "127.0.0.1:%1 (Connection refused)")
             .arg(closed)},
        {"INFO", "link", QStringLiteral("Verbunden mit %1").arg(server)},
        {"INFO", "board", QStringLiteral("Die ganze Tafel wird neu geschrieben (neue Verbindung)")},
        {"INFO", "board", QStringLiteral("Die ganze Tafel wird neu geschrieben (Aktualisieren)")},
        {"WARN", "board", QStringLiteral("Kein COM-Port gewählt")},
        {"WARN", "ui", QStringLiteral("Fehlermeldung: Kein Eintrag der Liste ist ausgewählt.")},
        {"INFO", "board", QStringLiteral("%1 geöffnet").arg(com1)},
        {"INFO", "board",
         QStringLiteral(
             "Die ganze Tafel wird neu geschrieben (Zeilen verloren, Anschluss wieder bereit)")},
        {"WARN", "link", QStringLiteral("Antwort nicht verwertbar: kein XML")},
        {"WARN", "link",
         QStringLiteral("Antwort nicht verwertbar: '#2' ist kein gültiger Integerwert")},
        {"INFO", "link", QStringLiteral("Letzte 64 s: 5 Abfragen, 3 verwertbar, ")},
        {"WARN", "board",
         QStringLiteral("%1: Gerät verschwunden, Anschluss geschlossen").arg(com1)},
        {"WARN", "board", QStringLiteral("%1 lässt sich nicht öffnen: Gerät fehlt").arg(com1)},
        {"INFO", "board", QStringLiteral("%1 wieder da und geöffnet").arg(com1)},
        {"INFO", "board",
         QStringLiteral(
             "Die ganze Tafel wird neu geschrieben (Zeilen verloren, Anschluss wieder bereit)")},
        {"WARN", "link", QStringLiteral("Verbindung zu %1 verloren").arg(server)},
        {"INFO", "link", QStringLiteral("Verbunden mit %1").arg(server)},
        {"INFO", "ui", QStringLiteral("Namensschreibweise 3 statt 0")},
        {"INFO", "board",
         QStringLiteral("Die ganze Tafel wird neu geschrieben (Namensschreibweise)")},
        {"INFO", "ui", QStringLiteral("Fenster wird geschlossen")},
        {"INFO", "link", QStringLiteral("Abmeldung beim Server gesendet")},
        {"INFO", "settings", QStringLiteral("Einstellungen geschrieben: %1").arg(settingsPath)},
        {"INFO", "ui", QStringLiteral("Ende")},
    };

    const QStringList lines = fileLines(logPath());
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(
        lines.front().startsWith(QStringLiteral("2024-05-04 20:41:00.000 INFO  ui       Start")))
        << lines.front().toStdString();
    // Index of the first entry not found yet. Lines that don't match it are passed over, so other
    // events may stand in between: for the entries A, B the log A, X, B gives 2, but B, A gives 1.
    std::size_t next = 0;
    QString previousTime;
    for (const QString& line : lines) {
        SCOPED_TRACE(line.toStdString());
        const std::optional<LogLine> parsed = parse(line);
        ASSERT_TRUE(parsed) << "not a log line";
        // Comparing text is enough, as the fixed-width timestamps run from year to millisecond and
        // sort like the times themselves. Equal times pass, since several events can fall on one
        // clock reading.
        EXPECT_GE(parsed->time, previousTime) << "times never go back";
        previousTime = parsed->time;
        EXPECT_FALSE(line.contains(QStringLiteral("GEHEIM"))) << "reply content at info level";
        if (next < expected.size() && parsed->level == QLatin1String(expected[next].level) &&
            parsed->area == QLatin1String(expected[next].area) &&
            parsed->text.startsWith(expected[next].text))
            ++next;
    }
    EXPECT_EQ(next, expected.size())
        << "missing or out of order: "
        << expected[std::min(next, expected.size() - 1)].text.toStdString() << "\nin\n"
        << lines.join(u'\n').toStdString();
    // An exact match for the whole list: the refused connection, the bad replies and the lost
    // board are logged but must open no error box.
    EXPECT_EQ(errors.join(u'|').toStdString(), "Kein Eintrag der Liste ist ausgewählt");
}

TEST_F(LoggedRun, TheDebugLevelAddsEachBoardLineInVisibleFormAndTheReplyContent) {
    QLoggingCategory::setFilterRules(QStringLiteral("mondrel.*.debug=true"));
    startConnected();
    pollAt(1);
    // Read before the unusable reply is served. The count of carriage returns thus covers
    // connecting and the first poll, and a board line logged later would upset the comparison
    // below.
    const QByteArray written = takeBoardBytes();
    server->setDocument(QStringLiteral("GEHEIMER INHALT"));
    testClock.advance(1);
    tickTimers();
    window.reset();

    QStringList boardLines;
    bool replyShown = false;
    for (const QString& line : fileLines(logPath())) {
        const std::optional<LogLine> parsed = parse(line);
        ASSERT_TRUE(parsed) << line.toStdString();
        if (parsed->level == QLatin1String("DEBUG") && parsed->area == QLatin1String("board"))
            boardLines << parsed->text;
        if (parsed->level == QLatin1String("DEBUG") &&
            parsed->text.contains(QStringLiteral("GEHEIM")))
            replyShown = true;
    }
    // One debug line for each carriage return the board received, no matter how many writes
    // carried them.
    ASSERT_EQ(boardLines.size(), written.count('\r'));
    EXPECT_EQ(boardLines.front().toStdString(), "COM1: <ESC>` 0 40 21 0Jörg Bäcker  <CR>")
        << "the first home row, in visible form";
    EXPECT_TRUE(replyShown);
}

TEST_F(LoggedRun, ASettingsFileThatCannotBeWrittenIsLoggedWithTheErrorBoxShown) {
    const QString settingsPath = folder.filePath(QStringLiteral("Lisquor.ini"));
    ASSERT_TRUE(
        QDir(folder.path()).mkdir(QStringLiteral("Lisquor.ini"))); // unwritable, for root too
    openWindow(settingsPath);
    window->close();
    window.reset();
    ASSERT_EQ(errors.size(), 1);

    QStringList texts;
    for (const QString& line : fileLines(logPath()))
        if (const std::optional<LogLine> parsed = parse(line))
            texts << parsed->level + u' ' + parsed->area + u' ' + parsed->text;
    // The texts were put together again with single spaces, so the column padding of the file
    // doesn't matter here. Unlike in the fault run, the whole line has to match, not just its
    // beginning.
    const QString failed =
        QStringLiteral("ERROR settings Einstellungen nicht geschrieben: ") + errors.front();
    // The log ends the message with a full stop that the text passed to the error box lacks.
    const QString shown = QStringLiteral("WARN ui Fehlermeldung: ") + errors.front() + u'.';
    EXPECT_TRUE(texts.contains(failed)) << texts.join(u'\n').toStdString();
    EXPECT_TRUE(texts.contains(shown)) << texts.join(u'\n').toStdString();
    // indexOf gives -1 for a missing entry, which would pass as the earlier one; the two contains
    // checks above catch that case.
    EXPECT_LT(texts.indexOf(failed), texts.indexOf(shown));
    EXPECT_EQ(texts.back(), QStringLiteral("INFO ui Ende"));
}

// Both runs exist side by side, each with its own folder, server and board. In one of them
// directories take the names of the log and the capture, so neither can be opened as a file there,
// whatever rights the user has.
TEST(LoggedRunFolders, AnUnwritableLogAndCaptureChangeNothingElse) {
    PlainRun writable;
    PlainRun unwritable;
    ASSERT_TRUE(QDir(unwritable.folder.path()).mkdir(QStringLiteral("Mondrel.log")));
    ASSERT_TRUE(QDir(unwritable.folder.path()).mkdir(QStringLiteral("Mondrel.capture")));

    const std::string expected = writable.play("[support]\ncapture=1\n");
    EXPECT_EQ(unwritable.play("[support]\ncapture=1\n"), expected);
    // Guards against two empty outputs passing as equal. A whole board is 2 * 14 + 2 = 30 lines,
    // so more than 30 also means that the refresh alone was not everything.
    EXPECT_GT(std::count(expected.begin(), expected.end(), '\n'), 30);
    EXPECT_TRUE(writable.errors.isEmpty());
    EXPECT_TRUE(unwritable.errors.isEmpty());
    EXPECT_FALSE(fileLines(writable.folder.filePath(QStringLiteral("Mondrel.log"))).isEmpty());
    EXPECT_TRUE(fileLines(unwritable.folder.filePath(QStringLiteral("Lisquor.ini")))
                    .contains(QStringLiteral("hub=127.0.0.1")))
        << "the settings are written as ever";
}
