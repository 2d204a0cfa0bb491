/*
 * Feeds HealthModel sequences of timed events and checks the link state, the board state, the
 * colour made from both, and the German texts shown to the operator. Every time is passed in, for
 * events as well as for the moment of asking, so nothing here waits or depends on the real clock.
 * Link and board are followed separately: a failing board leaves the link state alone, and the
 * colour brings them together. The last test does the same for PollSummary, which counts polls and
 * lines and hands them out once a minute or at the end.
 */
#include "health/health_model.h"

#include <vector>

#include <gtest/gtest.h>

#include "health/poll_summary.h"

namespace {

// Every case starts at 20:41:00 local time; events carry their second after it.
const QDateTime start(QDate(2024, 5, 4), QTime(20, 41, 0));

// Events are applied in the order they are listed and are not sorted by second. Several may share
// one second, as when a usable reply and the lines it led to both come at second 1; their order in
// the list then decides.
struct Timed {
    int second;
    HealthEvent event;
};

struct HealthCase {
    const char* what;
    std::vector<Timed> events;
    // Counted from start like the events, not from the last event. With the last usable reply at
    // second 1 and nowSecond 15, the text says 14 s, although the latest unusable poll came at
    // second 4.
    int nowSecond;
    // ConnectSucceeded gives Ok and the third unusable reply in a row gives Stale, which a usable
    // reply ends. Down is left by a new ConnectSucceeded, not by a ReplyUsable that still arrives.
    // LinkFoundDown before any connection leaves the link Off.
    LinkHealth link;
    // Idle holds both before the first lines and after a BoardReset; the text tells the two apart.
    // A reset does not lift Failing, but lines sent do. BoardLinesSent with 0 lines changes
    // nothing: after 4 lines at second 0 and 0 lines at second 5, the text at second 7 still says
    // 4 lines, 7 s ago.
    BoardHealth board;
    // The worst finding wins. Red stands for a link that is Down or a board that is Failing,
    // whatever the other one does; amber for a Stale link or a reply copy that cannot be written;
    // green for an Ok link without such trouble; grey for a link that is Off. A good board does
    // not lift grey to green.
    HealthColour colour;
    // Repeated ConnectFailed events keep the first time but show the newest reason: failures at
    // seconds 7 and 10 read as down since 20:41:07 with the second reason. Repeated LinkFoundDown
    // events keep both the first time and the first reason. A failing reply copy adds a second
    // line with its own starting time and does not replace the link's line.
    QString linkText;
    // The same fault reported again keeps its first time: DeviceMissing at seconds 7 and 9 reads
    // since 20:41:07. A different fault starts anew: PortBusy at 2 and then WritesGaveUp at 4
    // reads since 20:41:04. A missing device is named by its port alone, without the device path.
    QString boardText;
};

// The expected texts below spell this out again, so a change here has to be made there too.
const QString server = QStringLiteral("10.0.0.5:1234");
// The texts show the first name with the second in brackets. COM2 in the table has no second name
// and appears without brackets.
const BoardPortName com1{QStringLiteral("COM1"), QStringLiteral("/dev/ttyUSB0")};
// Expected word for word behind the time the link went down.
const QString refused = QStringLiteral("Keine Verbindung zu 10.0.0.5:1234 (Connection refused)");
const QString notXml = QStringLiteral("kein XML");
// Holds only while no lines were ever sent; after a reset the text names the last lines instead.
const QString idleBoard = QStringLiteral("Noch nichts an die Anzeigetafel gesendet");
const QString notWritten =
    QStringLiteral("C:\\Spiel\\Mondrel.xml lässt sich nicht schreiben: Zugriff verweigert");

// Starts from a fresh model, so a case cannot inherit state from the one before. Each event gets
// start plus its second: second 7 becomes 20:41:07, the form in which the texts name a moment.
HealthModel modelAfter(const std::vector<Timed>& events) {
    HealthModel model;
    for (const Timed& timed : events)
        model.apply(timed.event, start.addSecs(timed.second));
    return model;
}

} // namespace

// Staleness goes by the number of unusable replies, its age by the last usable reply or, if there
// was none, by the connection. Connected at second 0 with unusable replies at 1, 2 and 3, the link
// is Stale, and at second 10 the text says 10 s. The reason in brackets is that of the latest
// unusable reply.
TEST(HealthModel, WorksOutLinkAndBoardFromEventSequences) {
    const HealthCase cases[] = {
        {"nothing happened yet",
         {},
         5,
         LinkHealth::Off,
         BoardHealth::Idle,
         HealthColour::Grey,
         QStringLiteral("Noch nicht verbunden"),
         idleBoard},
        {"connected, no poll yet",
         {{0, ConnectSucceeded{server}}},
         1,
         LinkHealth::Ok,
         BoardHealth::Idle,
         HealthColour::Green,
         QStringLiteral("Verbunden mit 10.0.0.5:1234 – noch keine Antwort"),
         idleBoard},
        {"a usable reply and its lines",
         {{0, ConnectSucceeded{server}}, {1, ReplyUsable{}}, {1, BoardLinesSent{com1, 3}}},
         3,
         LinkHealth::Ok,
         BoardHealth::Ok,
         HealthColour::Green,
         QStringLiteral("Verbunden mit 10.0.0.5:1234 – letzte gültige Antwort vor 2 s"),
         QStringLiteral("COM1 (/dev/ttyUSB0): 3 Zeilen vor 2 s gesendet")},
        {"one line, said in the singular",
         {{0, ConnectSucceeded{server}}, {0, ReplyUsable{}}, {0, BoardLinesSent{com1, 1}}},
         1,
         LinkHealth::Ok,
         BoardHealth::Ok,
         HealthColour::Green,
         QStringLiteral("Verbunden mit 10.0.0.5:1234 – letzte gültige Antwort vor 1 s"),
         QStringLiteral("COM1 (/dev/ttyUSB0): 1 Zeile vor 1 s gesendet")},
        {"two unusable polls are not yet stale",
         {{0, ConnectSucceeded{server}},
          {1, ReplyUsable{}},
          {2, ReplyUnusable{notXml}},
          {3, ReplyUnusable{notXml}}},
         4,
         LinkHealth::Ok,
         BoardHealth::Idle,
         HealthColour::Green,
         QStringLiteral("Verbunden mit 10.0.0.5:1234 – letzte gültige Antwort vor 3 s"),
         idleBoard},
        {"three unusable polls in a row make it stale, counted from the last usable reply",
         {{0, ConnectSucceeded{server}},
          {1, ReplyUsable{}},
          {2, ReplyUnusable{QStringLiteral("keine Antwort")}},
          {3, ReplyUnusable{QStringLiteral("keine Antwort")}},
          {4, ReplyUnusable{notXml}}},
         15,
         LinkHealth::Stale,
         BoardHealth::Idle,
         HealthColour::Amber,
         QStringLiteral("Seit 14 s keine verwertbare Antwort (kein XML)"),
         idleBoard},
        {"stale from the connection on when nothing usable ever came",
         {{0, ConnectSucceeded{server}},
          {1, ReplyUnusable{notXml}},
          {2, ReplyUnusable{notXml}},
          {3, ReplyUnusable{QStringLiteral("'x' ist kein gültiger Integerwert")}}},
         10,
         LinkHealth::Stale,
         BoardHealth::Idle,
         HealthColour::Amber,
         QStringLiteral("Seit 10 s keine verwertbare Antwort ('x' ist kein gültiger Integerwert)"),
         idleBoard},
        {"a usable reply ends the staleness",
         {{0, ConnectSucceeded{server}},
          {1, ReplyUnusable{notXml}},
          {2, ReplyUnusable{notXml}},
          {3, ReplyUnusable{notXml}},
          {4, ReplyUsable{}}},
         4,
         LinkHealth::Ok,
         BoardHealth::Idle,
         HealthColour::Green,
         QStringLiteral("Verbunden mit 10.0.0.5:1234 – letzte gültige Antwort vor 0 s"),
         idleBoard},
        {"a failed first attempt is red at once",
         {{7, ConnectFailed{server, refused}}},
         9,
         LinkHealth::Down,
         BoardHealth::Idle,
         HealthColour::Red,
         QStringLiteral("Nicht verbunden seit 20:41:07 – ") + refused,
         idleBoard},
        {"repeated failures keep the moment the link went down",
         {{7, ConnectFailed{server, refused}},
          {10, ConnectFailed{server, QStringLiteral("Der Host x wurde nicht gefunden")}}},
         12,
         LinkHealth::Down,
         BoardHealth::Idle,
         HealthColour::Red,
         QStringLiteral("Nicht verbunden seit 20:41:07 – Der Host x wurde nicht gefunden"),
         idleBoard},
        {"a lost link, found by the polls after it, keeps the first finding",
         {{0, ConnectSucceeded{server}},
          {1, ReplyUsable{}},
          {5, LinkFoundDown{QStringLiteral("Verbindung verloren")}},
          {6, LinkFoundDown{QStringLiteral("noch immer")}}},
         8,
         LinkHealth::Down,
         BoardHealth::Idle,
         HealthColour::Red,
         QStringLiteral("Nicht verbunden seit 20:41:05 – Verbindung verloren"),
         idleBoard},
        {"a refresh before any connection finds nothing new",
         {{3, LinkFoundDown{QStringLiteral("Verbindung verloren")}}},
         4,
         LinkHealth::Off,
         BoardHealth::Idle,
         HealthColour::Grey,
         QStringLiteral("Noch nicht verbunden"),
         idleBoard},
        {"the operator's disconnect is grey, not an alarm",
         {{0, ConnectSucceeded{server}}, {1, ReplyUsable{}}, {9, OperatorDisconnected{}}},
         12,
         LinkHealth::Off,
         BoardHealth::Idle,
         HealthColour::Grey,
         QStringLiteral("Getrennt seit 20:41:09"),
         idleBoard},
        {"reconnected after a loss",
         {{0, ConnectSucceeded{server}},
          {5, LinkFoundDown{QStringLiteral("Verbindung verloren")}},
          {8, ConnectSucceeded{server}},
          {9, ReplyUsable{}}},
         9,
         LinkHealth::Ok,
         BoardHealth::Idle,
         HealthColour::Green,
         QStringLiteral("Verbunden mit 10.0.0.5:1234 – letzte gültige Antwort vor 0 s"),
         idleBoard},
        {"replies after the link went down do not raise it",
         {{0, ConnectSucceeded{server}},
          {5, LinkFoundDown{QStringLiteral("Verbindung verloren")}},
          {6, ReplyUsable{}}},
         6,
         LinkHealth::Down,
         BoardHealth::Idle,
         HealthColour::Red,
         QStringLiteral("Nicht verbunden seit 20:41:05 – Verbindung verloren"),
         idleBoard},
        {"a device that vanished",
         {{0, ConnectSucceeded{server}},
          {1, ReplyUsable{}},
          {1, BoardLinesSent{com1, 30}},
          {7, BoardFailed{BoardFault::DeviceMissing, com1, {}}},
          {9, BoardFailed{BoardFault::DeviceMissing, com1, {}}}},
         10,
         LinkHealth::Ok,
         BoardHealth::Failing,
         HealthColour::Red,
         QStringLiteral("Verbunden mit 10.0.0.5:1234 – letzte gültige Antwort vor 9 s"),
         QStringLiteral("COM1: Gerät fehlt seit 20:41:07")},
        {"a port held by another program",
         {{2, BoardFailed{BoardFault::PortBusy, com1, {}}}},
         3,
         LinkHealth::Off,
         BoardHealth::Failing,
         HealthColour::Red,
         QStringLiteral("Noch nicht verbunden"),
         QStringLiteral("COM1 (/dev/ttyUSB0): von einem anderen Programm belegt seit 20:41:02")},
        {"another fault starts its own time",
         {{2, BoardFailed{BoardFault::PortBusy, com1, {}}},
          {4, BoardFailed{BoardFault::WritesGaveUp, com1, {}}}},
         5,
         LinkHealth::Off,
         BoardHealth::Failing,
         HealthColour::Red,
         QStringLiteral("Noch nicht verbunden"),
         QStringLiteral("COM1 (/dev/ttyUSB0): Anzeigetafel nimmt seit 20:41:04 nichts an, "
                        "Senden abgebrochen")},
        {"no port chosen",
         {{3, BoardFailed{BoardFault::NoPortChosen, {}, {}}}},
         3,
         LinkHealth::Off,
         BoardHealth::Failing,
         HealthColour::Red,
         QStringLiteral("Noch nicht verbunden"),
         QStringLiteral("Kein COM-Port gewählt (seit 20:41:03)")},
        {"a port that cannot be opened for another reason",
         {{3, BoardFailed{BoardFault::OpenFailed,
                          {QStringLiteral("COM2"), {}},
                          QStringLiteral("Input/output error")}}},
         3,
         LinkHealth::Off,
         BoardHealth::Failing,
         HealthColour::Red,
         QStringLiteral("Noch nicht verbunden"),
         QStringLiteral("COM2: lässt sich seit 20:41:03 nicht öffnen (Input/output error)")},
        {"lines getting through again end the failure",
         {{2, BoardFailed{BoardFault::DeviceMissing, com1, {}}}, {6, BoardLinesSent{com1, 30}}},
         7,
         LinkHealth::Off,
         BoardHealth::Ok,
         HealthColour::Grey,
         QStringLiteral("Noch nicht verbunden"),
         QStringLiteral("COM1 (/dev/ttyUSB0): 30 Zeilen vor 1 s gesendet")},
        {"a reset makes a good board idle and keeps the last lines sent in view",
         {{0, BoardLinesSent{com1, 4}}, {2, BoardReset{}}},
         3,
         LinkHealth::Off,
         BoardHealth::Idle,
         HealthColour::Grey,
         QStringLiteral("Noch nicht verbunden"),
         QStringLiteral("COM1 (/dev/ttyUSB0): zuletzt 4 Zeilen vor 3 s gesendet, seither nichts "
                        "fällig")},
        {"a reset does not hide a failing board",
         {{1, BoardFailed{BoardFault::DeviceMissing, com1, {}}}, {2, BoardReset{}}},
         3,
         LinkHealth::Off,
         BoardHealth::Failing,
         HealthColour::Red,
         QStringLiteral("Noch nicht verbunden"),
         QStringLiteral("COM1: Gerät fehlt seit 20:41:01")},
        {"a poll with nothing due leaves the board as it was",
         {{0, BoardLinesSent{com1, 4}}, {5, BoardLinesSent{com1, 0}}},
         7,
         LinkHealth::Off,
         BoardHealth::Ok,
         HealthColour::Grey,
         QStringLiteral("Noch nicht verbunden"),
         QStringLiteral("COM1 (/dev/ttyUSB0): 4 Zeilen vor 7 s gesendet")},
        {"a stale link with a failing board is red",
         {{0, ConnectSucceeded{server}},
          {1, ReplyUnusable{notXml}},
          {2, ReplyUnusable{notXml}},
          {3, ReplyUnusable{notXml}},
          {3, BoardFailed{BoardFault::DeviceMissing, com1, {}}}},
         4,
         LinkHealth::Stale,
         BoardHealth::Failing,
         HealthColour::Red,
         QStringLiteral("Seit 4 s keine verwertbare Antwort (kein XML)"),
         QStringLiteral("COM1: Gerät fehlt seit 20:41:03")},
        {"a copy of the reply that cannot be written makes a good link amber, since when named",
         {{0, ConnectSucceeded{server}},
          {1, ReplyCopyFailed{notWritten}},
          {1, ReplyUsable{}},
          {2, ReplyCopyFailed{notWritten}},
          {2, ReplyUsable{}}},
         3,
         LinkHealth::Ok,
         BoardHealth::Idle,
         HealthColour::Amber,
         QStringLiteral("Verbunden mit 10.0.0.5:1234 – letzte gültige Antwort vor 1 s\n"
                        "Seit 20:41:01: ") +
             notWritten,
         idleBoard},
        {"the copy written again is green again",
         {{0, ConnectSucceeded{server}},
          {1, ReplyCopyFailed{notWritten}},
          {1, ReplyUsable{}},
          {2, ReplyCopyFine{}},
          {2, ReplyUsable{}}},
         3,
         LinkHealth::Ok,
         BoardHealth::Idle,
         HealthColour::Green,
         QStringLiteral("Verbunden mit 10.0.0.5:1234 – letzte gültige Antwort vor 1 s"),
         idleBoard},
        {"a failing copy does not hide a link that is down",
         {{0, ConnectSucceeded{server}},
          {1, ReplyCopyFailed{notWritten}},
          {2, ConnectFailed{server, refused}}},
         3,
         LinkHealth::Down,
         BoardHealth::Idle,
         HealthColour::Red,
         QStringLiteral("Nicht verbunden seit 20:41:02 – ") + refused +
             QStringLiteral("\nSeit 20:41:01: ") + notWritten,
         idleBoard},
    };
    for (const HealthCase& c : cases) {
        SCOPED_TRACE(c.what);
        const HealthModel model = modelAfter(c.events);
        // Goes to the two texts only. link(), board() and colour() take no time, so they change
        // through events and not through time passing: a link without further polls stays as it is
        // while its text grows older.
        const QDateTime now = start.addSecs(c.nowSecond);
        EXPECT_EQ(model.link(), c.link);
        EXPECT_EQ(model.board(), c.board);
        EXPECT_EQ(model.colour(), c.colour);
        // Compared as std::string, which gtest prints as readable text when a case fails.
        EXPECT_EQ(model.linkText(now).toStdString(), c.linkText.toStdString());
        EXPECT_EQ(model.boardText(now).toStdString(), c.boardText.toStdString());
    }
}

// Seconds run up to 119, whole minutes from 120 s and whole hours from 7200 s. Minutes are rounded
// down: 7199 s is 119 min and 59 s and reads 119 min. A moment before the reply, as after the
// clock was set back, reads 0 s and not a negative age.
TEST(HealthModel, SaysHowLongAgoInSecondsThenMinutesThenHours) {
    const struct {
        int seconds;
        const char* text;
    } cases[] = {{0, "0 s"},        {1, "1 s"},    {119, "119 s"}, {120, "2 min"},
                 {7199, "119 min"}, {7200, "2 h"}, {-5, "0 s"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        HealthModel model;
        // The connection supplies the server named in the text; the usable reply at the same
        // moment sets the point from which the age is counted.
        model.apply(ConnectSucceeded{server}, start);
        model.apply(ReplyUsable{}, start);
        // Only the moment of asking differs between the cases, so the age shown is exactly
        // c.seconds.
        EXPECT_EQ(model.linkText(start.addSecs(c.seconds)).toStdString(),
                  "Verbunden mit 10.0.0.5:1234 – letzte gültige Antwort vor " +
                      std::string(c.text));
    }
}

TEST(PollSummary, TakesOneSummaryAMinuteAndTheRestAtClose) {
    PollSummary summary;
    // Time passing is not enough: without a counted poll there is no summary, not even after 100
    // s.
    EXPECT_EQ(summary.takeDue(start.addSecs(100)), std::nullopt) << "nothing counted";
    EXPECT_EQ(summary.takeRest(start), std::nullopt);

    for (int second = 0; second < 60; ++second) {
        // Seconds 0, 10, 20, 30, 40 and 50 count as unusable, which leaves 54 usable polls out of
        // 60.
        summary.countPoll(second % 10 != 0, start.addSecs(second));
        summary.countLines(2);
        // Asking too early must neither hand out nor drop the counts, since the full minute is
        // still expected below.
        EXPECT_EQ(summary.takeDue(start.addSecs(second)), std::nullopt) << second;
    }
    // The period runs from the first poll at second 0 and is due at exactly 60 s. It is given in
    // milliseconds, followed by 60 polls, 54 of them usable, and 60 times 2 lines.
    EXPECT_EQ(summary.takeDue(start.addSecs(60)), (PollCounts{60000, 60, 54, 120}));
    // Taking a summary empties the counts, so nothing is due at second 200 although more than a
    // minute has passed.
    EXPECT_EQ(summary.takeDue(start.addSecs(200)), std::nullopt) << "started over";

    // The new period begins with this poll and not with the summary taken at second 60. Otherwise
    // 270 s would have passed by second 330 and a summary would be due there.
    summary.countPoll(true, start.addSecs(300));
    summary.countLines(5);
    EXPECT_EQ(summary.takeDue(start.addSecs(330)), std::nullopt);
    // takeRest does not wait for the minute: it hands out the 30 s since the poll at second 300,
    // with its one usable poll and 5 lines.
    EXPECT_EQ(summary.takeRest(start.addSecs(330)), (PollCounts{30000, 1, 1, 5}));
    // The rest is handed out once; a second call at closing finds nothing to report.
    EXPECT_EQ(summary.takeRest(start.addSecs(331)), std::nullopt);
}
