/*
 * Drives the main window through its buttons, fields and timer handlers and checks what an
 * operator or the server would notice: captions, tooltips, timer states, messages sent, files
 * written and error boxes. The fixture gives the window a scripted link, a settings file in a
 * temporary folder and a list that collects errors; a test typically scripts the link, connects
 * and polls with GetData. Tests that need a tick call the timer's handler, so no time passes; only
 * the last two let the timers run in the event loop. A derived fixture adds the saved reply and
 * the log.
 */
#include <gtest/gtest.h>

#include <memory>

#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include "app/tfr_main.h"
#include "health/health_model.h"
#include "link/frame_codec.h"
#include "link/server_link.h"
#include "support/event_waits.h"
#include "support/fake_stats_server.h"
#include "support/held_file.h"
#include "support/loopback_link.h"
#include "support/qt_printing.h"
#include "ui/choice_box.h"
#include "support/test_ports.h"

// The controller against the in-memory link: the server's answers, its silence, late answers
// and drops are scripted, and nothing waits for a network time-out. One table runs the
// connect attempts that fail over the real TCP client.

namespace {

// The caption of Button_Connect is how these tests read the state: "Verbinden" offers a connection
// while there is none, "Trennen" shows that one is up.
const QString verbinden = QStringLiteral("Verbinden");
const QString trennen = QStringLiteral("Trennen");

LoopbackAnswer frame(const QString& text) {
    return {encodeFrame(text.toUtf8())};
}

// Bytes that decode to no UTF-8 text: the exchange fails with a decoding error.
LoopbackAnswer notUtf8() {
    // The frame itself is well formed and only its content is wrong, as 0xFF and 0xFE occur
    // nowhere in UTF-8; the failure thus comes from decoding, not from framing.
    return {encodeFrame("\xff\xfe")};
}

// The server answers one message with this, every other one as usual.
LoopbackStatsLink::Script answering(const QString& message, LoopbackAnswer answer) {
    // Captured by value, because the link runs the script after this function has returned.
    return [message, answer](const QString& sent, int) {
        if (sent == message)
            return answer;
        return frame(QStringLiteral("<ok/>"));
    };
}

// Two teams, of which only the home team has a name, and one STATS entry. The name goes in
// unescaped, so it must not hold "<" or "&".
QString teamDocument(const QString& homeName) {
    return QStringLiteral("<dsTV><PARTIALS><TEAMNM>%1</TEAMNM><TEAMCD>H</TEAMCD></PARTIALS>"
                          "<PARTIALS><TEAMCD>G</TEAMCD></PARTIALS><STATS><PLYRCD>1</PLYRCD>"
                          "<PLYEQP>H</PLYEQP><PNTS>2</PNTS><CM>0</CM></STATS></dsTV>")
        .arg(homeName);
}

class ControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ConnectorEnvironment environment;
        environment.settingsPath = folder.filePath(QStringLiteral("Lisquor.ini"));
        // The board's port is a device that never opens as a serial port: these tests must
        // never write to a serial device of the machine.
        QFile settings(environment.settingsPath);
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
        settings.write("[ports]\r\nCOM1=/dev/null\r\n");
        settings.close();
        // Error messages are collected instead of shown, so a test can prove that a failure stayed
        // silent, and no box waits for a click.
        environment.showError = [this](const QString& message) { errors << message; };
        environment.listPorts = testPortLister();
        // The system's steps, which on Linux refuse as Windows' do while a HeldFile holds a file.
        environment.fileReplace = HeldFile::replace();
        auto serverLink = std::make_unique<LoopbackStatsLink>();
        // Taken before the move, which leaves serverLink empty; the tests script and question the
        // link through this pointer.
        link = serverLink.get();
        environment.statsLink = std::move(serverLink);
        window = std::make_unique<Tfr_main>(std::move(environment));
    }

    void TearDown() override {
        // Closing runs the goodbye and writes the settings into the temporary folder.
        window->close();
    }

    void setServer(const QString& port, bool autoConnect = false) {
        window->Edit_Server->setText(QStringLiteral("stats.example"));
        window->Edit_Port->setText(port);
        window->CheckBox_AutoConnect->setChecked(autoConnect);
    }

    // For tests that start from a standing connection. The server must accept but need not answer:
    // the caption is checked, not the reply.
    void connectToServer(bool autoConnect = false) {
        setServer(QStringLiteral("4711"), autoConnect);
        window->Button_ConnectClick();
        ASSERT_EQ(window->Button_Connect->text(), trennen);
    }

    QTemporaryDir folder;
    QStringList errors;
    LoopbackStatsLink* link = nullptr; // owned by the window
    // Declared last and so destroyed first, while the folder and `errors`, which its showError
    // callback writes to, still exist.
    std::unique_ptr<Tfr_main> window;
};

TEST_F(ControllerTest, FailedConnectAttemptsAreSilentAndRetriedOnlyWithAutoConnect) {
    struct Case {
        const char* name;
        QString port;
        bool refuse;
        bool closeOnAccept;
        int connections; // openings that reach the server
    };
    const Case cases[] = {
        {"port text that is no number", QStringLiteral("abc"), false, false, 0},
        {"server that is not there", QStringLiteral("4711"), true, false, 0},
        {"server that accepts and closes", QStringLiteral("4711"), false, true, 1},
    };
    for (const Case& c : cases) {
        for (bool autoConnect : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (autoConnect ? ", auto-connect" : ""));
            const int before = link->connections();
            link->refuseConnections(c.refuse);
            link->setCloseOnAccept(c.closeOnAccept);
            setServer(c.port, autoConnect);
            window->Button_ConnectClick();
            EXPECT_EQ(window->Button_Connect->text(), verbinden);
            EXPECT_EQ(window->Timer_Connect.enabled(), autoConnect);
            EXPECT_FALSE(window->Timer_Data.enabled());
            EXPECT_EQ(link->connections() - before, c.connections);
            // A retry armed in this round would otherwise still be on in the next one, where
            // auto-connect is off.
            window->Timer_Connect.setEnabled(false);
        }
    }
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(ControllerTest, ConnectUsesTheLow16BitsOfThePortAndExchangesTheConnectMessage) {
    // 65536 + 4711 is 70247 or 0x11267, so the field reads "$11267", with "$" marking hexadecimal;
    // the low 16 bits, 0x1267, are 4711 again.
    setServer(QStringLiteral("$%1").arg(0x10000 + 4711, 0, 16));
    window->Button_ConnectClick();
    EXPECT_EQ(window->Button_Connect->text(), trennen);
    EXPECT_TRUE(window->Timer_Data.enabled());
    EXPECT_FALSE(window->Timer_Connect.enabled());
    EXPECT_EQ(link->lastAddress().host, QStringLiteral("stats.example"));
    EXPECT_EQ(link->lastAddress().port, 4711);
    EXPECT_EQ(link->lastAddress().connectTimeoutMs, 250);
    EXPECT_EQ(link->lastAddress().readTimeoutMs, 1000);
    EXPECT_EQ(link->messages(), QStringList{ServerMessages::connect});
}

TEST_F(ControllerTest, AServerThatNeverAnswersStillGivesAConnection) {
    // An answer without bytes stands for silence. The attempt still counts as connected, and the
    // message is sent just once.
    link->setScript([](const QString&, int) { return LoopbackAnswer{}; });
    connectToServer();
    EXPECT_EQ(link->messages(), QStringList{ServerMessages::connect});
}

TEST_F(ControllerTest, APollFailureReachesTheErrorBoxOnlyFromTheRefreshButton) {
    link->setScript(answering(ServerMessages::data, notUtf8()));
    connectToServer();
    // Called directly, GetData lets the exception out; what becomes of it is up to the caller, as
    // the timer and the button below show.
    EXPECT_THROW(window->GetData(), ReplyDecodingError);

    window->Timer_DataTimer(); // the poll timer drops the failure and runs on
    EXPECT_TRUE(window->Timer_Data.enabled());
    EXPECT_TRUE(errors.isEmpty());

    window->Button_Refresh->click();
    ASSERT_EQ(errors.size(), 1);
    EXPECT_FALSE(errors.first().isEmpty());
    EXPECT_EQ(window->Button_Connect->text(), trennen);
}

TEST_F(ControllerTest, EachTickTakesTheIntervalFromTheChoice) {
    // Index -1 means nothing is chosen and 7 lies past the known choices; both fall back to 1000
    // ms.
    const std::pair<int, int> cases[] = {{0, 1000}, {1, 2000}, {2, 5000}, {-1, 1000}, {7, 1000}};
    for (const auto& [index, interval] : cases) {
        SCOPED_TRACE(index);
        window->ComboBox_Interval->setItemIndex(index);
        window->Timer_DataTimer();
        EXPECT_EQ(window->Timer_Data.interval(), interval);
        EXPECT_TRUE(window->Timer_Data.enabled());
        // Switched off so that the next round proves again that the tick itself turns the timer
        // on.
        window->Timer_Data.setEnabled(false);
    }
}

// The tick that finds the link gone sets the caption back and arms Timer_Connect, whose handler is
// then called directly instead of waiting 2500 ms. Success must switch that timer off again, or
// retries would go on over a working link.
TEST_F(ControllerTest, ALostLinkIsNoticedByTheNextTickAndRetriedWithAutoConnect) {
    connectToServer(true);
    link->dropConnection();
    window->Timer_DataTimer();
    EXPECT_EQ(window->Button_Connect->text(), verbinden);
    EXPECT_TRUE(window->Timer_Connect.enabled());
    EXPECT_TRUE(window->Timer_Data.enabled()) << "the ticks go on while the link is lost";

    window->Timer_ConnectTimer();
    EXPECT_EQ(window->Button_Connect->text(), trennen);
    EXPECT_FALSE(window->Timer_Connect.enabled());
    EXPECT_EQ(link->connections(), 2);
    window->GetData();
    EXPECT_EQ(link->messages().last(), ServerMessages::data);
}

TEST_F(ControllerTest, ALostLinkWithoutAutoConnectWaitsForTheOperator) {
    connectToServer(false);
    link->dropConnection();
    window->Timer_DataTimer();
    EXPECT_EQ(window->Button_Connect->text(), verbinden);
    EXPECT_FALSE(window->Timer_Connect.enabled());
    // The polls tick on even here, unlike after the operator's own disconnect, which stops them.
    EXPECT_TRUE(window->Timer_Data.enabled());
}

// Auto-connect is on here on purpose: a lost link would arm the retry, the operator's click must
// not.
TEST_F(ControllerTest, TheOperatorsDisconnectSaysGoodbyeAndStopsBothTimers) {
    connectToServer(true);
    window->Button_ConnectClick();
    EXPECT_EQ(window->Button_Connect->text(), verbinden);
    EXPECT_FALSE(window->Timer_Data.enabled());
    EXPECT_FALSE(window->Timer_Connect.enabled()) << "no automatic reconnection after a disconnect";
    EXPECT_EQ(link->messages(), (QStringList{ServerMessages::connect, ServerMessages::disconnect}));
    EXPECT_FALSE(link->Connected());
}

TEST_F(ControllerTest, AGarbledAnswerToTheGoodbyeStillLeavesTheLinkClosed) {
    link->setScript(answering(ServerMessages::disconnect, notUtf8()));
    connectToServer();
    window->Button_ConnectClick(); // the goodbye fails at its reply
    EXPECT_EQ(window->Button_Connect->text(), verbinden);
    EXPECT_FALSE(link->Connected());
    window->Button_ConnectClick();
    EXPECT_EQ(window->Button_Connect->text(), trennen) << "the operator can connect again";
    EXPECT_EQ(link->connections(), 2);
}

TEST_F(ControllerTest, ClosingTheWindowWhileConnectedSaysGoodbye) {
    connectToServer();
    window->close();
    EXPECT_EQ(link->messages().last(), ServerMessages::disconnect);
}

TEST_F(ControllerTest, AGoodbyeThatTheServerDropsIsIgnored) {
    // No reply bytes and a closed link: the goodbye is sent, but its answer cannot come.
    link->setScript(answering(ServerMessages::disconnect, {.bytes = {}, .closeAfter = true}));
    connectToServer();
    window->close();
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(ControllerTest, ARefreshWhileDisconnectedArmsTheRetryOnlyWithAutoConnect) {
    // False comes first: nothing in the loop stops the retry timer, so once armed it would spoil
    // the check for false.
    for (bool autoConnect : {false, true}) {
        SCOPED_TRACE(autoConnect);
        window->CheckBox_AutoConnect->setChecked(autoConnect);
        window->Button_Refresh->click();
        EXPECT_EQ(window->Button_Connect->text(), verbinden);
        EXPECT_EQ(window->Timer_Connect.enabled(), autoConnect);
    }
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(ControllerTest, AnEmptyOrBlankReplyEndsThePollQuietly) {
    link->setScript(answering(ServerMessages::data, {"  \r\n #"}));
    connectToServer();
    EXPECT_NO_THROW(window->GetData());
    EXPECT_EQ(link->maxLineLength(), 99999999) << "the poll raises the reply limit";
    EXPECT_EQ(window->snapshot(), TXMLData{});
}

TEST_F(ControllerTest, ALateConnectReplyIsTakenByTheFirstPoll) {
    // The connect message is answered with a document of its own, so the team name tells which
    // reply a poll has read: "late" was left over from connecting, "now" answers a poll. The
    // leftover is used, not dropped.
    link->setScript([](const QString& message, int) {
        if (message == ServerMessages::connect)
            return LoopbackAnswer{encodeFrame(teamDocument(QStringLiteral("late")).toUtf8()), true};
        return frame(teamDocument(QStringLiteral("now")));
    });
    connectToServer();
    window->GetData();
    EXPECT_EQ(window->snapshot().TeamHomeName, QStringLiteral("late"));
    window->GetData();
    EXPECT_EQ(window->snapshot().TeamHomeName, QStringLiteral("now"));
}

TEST_F(ControllerTest, EveryConnectAttemptEmptiesTheSnapshot) {
    link->setDocument(teamDocument(QStringLiteral("home")));
    connectToServer();
    window->GetData();
    // Without this check the last comparison would also hold for a snapshot that was never filled.
    ASSERT_FALSE(window->snapshot().Player.empty());
    window->Button_ConnectClick(); // disconnect
    setServer(QStringLiteral("abc"));
    window->Button_ConnectClick(); // an attempt that fails at the port text
    EXPECT_EQ(window->snapshot(), TXMLData{});
}

// The saved reply, "Mondrel.xml" in the working folder, with "XML speichern" checked.
class SavedReplyPoll : public ControllerTest {
protected:
    // The window must exist before its box is checked, and the working folder must change before
    // the first poll, because the copy goes there.
    void SetUp() override {
        ControllerTest::SetUp();
        QDir::setCurrent(folder.path());
        window->CheckBox_XML->setChecked(true);
    }
    void TearDown() override {
        // The window is closed first, while the working folder is still the temporary one. Going
        // back afterwards matters too: Windows does not delete a folder that is a process's
        // current one.
        ControllerTest::TearDown();
        QDir::setCurrent(startFolder);
    }

    QByteArray saved() const {
        QFile file(folder.filePath(QStringLiteral("Mondrel.xml")));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(none)");
    }

    /// Puts a folder in the file's place, which not even root can write to, or takes it away.
    void letSavingFail(bool fail) {
        QDir dir(folder.path());
        const QString name = QStringLiteral("Mondrel.xml");
        if (fail) {
            // mkpath cannot make a folder where a file stands. A repeated call works too: the
            // removal then fails unnoticed, and mkpath accepts the folder that is already there.
            QFile::remove(dir.filePath(name));
            ASSERT_TRUE(dir.mkpath(name));
        } else {
            // The result is ignored, since there is no folder to remove when saving was not made
            // to fail before.
            dir.rmdir(name);
        }
    }

    /// The whole event log "Mondrel.log".
    QString logged() const {
        QFile file(folder.filePath(QStringLiteral("Mondrel.log")));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    /// What "Mondrel.log" gave as the reason of the last reply not used.
    QString lastReasonLogged() const {
        QFile file(folder.filePath(QStringLiteral("Mondrel.log")));
        if (!file.open(QIODevice::ReadOnly))
            return QStringLiteral("(no log)");
        const QString marker = QStringLiteral("Antwort nicht verwertbar: ");
        QString reason = QStringLiteral("(none)");
        // Later matches overwrite earlier ones, so the reason of the last entry is left: the text
        // from behind the marker to the end of its line.
        for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n')) {
            if (const qsizetype at = line.indexOf(marker); at >= 0)
                reason = line.mid(at + marker.size());
        }
        return reason;
    }

    // Set when the fixture is constructed, before SetUp changes the working folder.
    QString startFolder = QDir::currentPath();
};

TEST_F(SavedReplyPoll, KeepsEachReplyUntrimmedEvenOneThatIsNoXml) {
    connectToServer();
    // The line break in front and the blank behind must be in the copy byte for byte, yet must not
    // keep the document from being read.
    link->setDocument(QStringLiteral("\r\n") + teamDocument(QStringLiteral("Bären")) + u' ');
    window->GetData();
    EXPECT_EQ(saved(),
              (QStringLiteral("\r\n") + teamDocument(QStringLiteral("Bären")) + u' ').toUtf8());
    EXPECT_EQ(window->snapshot().TeamHomeName, QStringLiteral("Bären"));

    // A reply that cannot be used still replaces the copy, so the file shows what the server last
    // sent.
    link->setDocument(QStringLiteral("kein XML"));
    window->GetData();
    EXPECT_EQ(saved(), QByteArray("kein XML"));
}

TEST_F(SavedReplyPoll, IsNotWrittenWhenTheBoxIsUnchecked) {
    // The box governs the file only; the snapshot is filled all the same.
    window->CheckBox_XML->setChecked(false);
    link->setDocument(teamDocument(QStringLiteral("Heim")));
    connectToServer();
    window->GetData();
    EXPECT_EQ(saved(), QByteArray("(none)"));
    EXPECT_EQ(window->snapshot().TeamHomeName, QStringLiteral("Heim"));
}

// A copy that cannot be written never stops the board: the snapshot takes the reply and the
// board stage runs (its port, /dev/null, shows on the board's tooltip as failing to open).
// The failure is logged once and shown on the link's tooltip until the copy is written again.
TEST_F(SavedReplyPoll, ThatCannotBeWrittenNeverStopsTheBoardAndIsShownUntilWrittenAgain) {
    const QString notSaved =
        QDir::toNativeSeparators(folder.filePath(QStringLiteral("Mondrel.xml"))) +
        QStringLiteral(" lässt sich nicht schreiben");
    connectToServer();
    letSavingFail(true);
    // Two failing polls in a row: the second must take its new name and must add no second entry
    // to the log.
    for (const QString& name : {QStringLiteral("Heim"), QStringLiteral("Gast")}) {
        link->setDocument(teamDocument(name));
        EXPECT_NO_THROW(window->GetData());
        EXPECT_EQ(window->snapshot().TeamHomeName, name);
    }
    EXPECT_TRUE(window->ComboBox_COM->toolTip().startsWith(QStringLiteral("COM1")))
        << "lines were due for the board: " << window->ComboBox_COM->toolTip().toStdString();
    EXPECT_TRUE(window->Button_Connect->toolTip().contains(notSaved))
        << window->Button_Connect->toolTip().toStdString();
    EXPECT_EQ(lastReasonLogged(), QStringLiteral("(none)")) << "every reply was usable";
    EXPECT_EQ(logged().count(notSaved), 1);
    EXPECT_TRUE(errors.isEmpty());

    letSavingFail(false);
    link->setDocument(teamDocument(QStringLiteral("Wieder")));
    window->GetData();
    EXPECT_EQ(saved(), teamDocument(QStringLiteral("Wieder")).toUtf8());
    EXPECT_FALSE(window->Button_Connect->toolTip().contains(notSaved));
    EXPECT_TRUE(logged().contains(QStringLiteral("Mondrel.xml wird wieder geschrieben")));
}

// The reason comes from extraction's outcome, whether or not the copy could be kept. The log
// and the link's tooltip both show it.
TEST_F(SavedReplyPoll, NamesWhyAReplyWasNotUsedFromWhereThatWasFound) {
    // Neighbouring cases differ in their reason, so an entry left by the case before cannot pass
    // for the new one. Both reasons occur with and without a failing copy.
    const struct {
        const char* what;
        QString reply;
        bool savingFails;
        QString why;
    } cases[] = {
        {"no XML, kept", QStringLiteral("kein XML"), false, QStringLiteral("kein XML")},
        {"another root that cannot be kept", QStringLiteral("<error>busy</error>"), true,
         QStringLiteral("Wurzel <error> statt <dsTV>")},
        {"no XML that cannot be kept", QStringLiteral("kein XML"), true,
         QStringLiteral("kein XML")},
        {"another root, kept", QStringLiteral("<error>busy</error>"), false,
         QStringLiteral("Wurzel <error> statt <dsTV>")},
    };
    connectToServer();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        letSavingFail(c.savingFails);
        link->setDocument(c.reply);
        // Enough polls in a row for the link to count as stale, so the tooltip names it too.
        for (int poll = 0; poll < HealthModel::stalePolls; ++poll)
            window->GetData();
        EXPECT_EQ(lastReasonLogged(), c.why);
        EXPECT_TRUE(window->Button_Connect->toolTip().contains(u'(' + c.why + u')'))
            << window->Button_Connect->toolTip().toStdString();
    }
    letSavingFail(false);
}

// Another program's reader holds "Mondrel.xml" open, sharing reading and writing but not its
// deletion (on Windows a real handle; on Linux replace steps that refuse as Windows then does).
TEST_F(SavedReplyPoll, FollowsTheGameInPlaceForAReaderThatHoldsIt) {
    connectToServer();
    link->setDocument(teamDocument(QStringLiteral("Heim")));
    window->GetData();
    const HeldFile reader(folder.filePath(QStringLiteral("Mondrel.xml")));
    ASSERT_TRUE(reader.isHeld());
    // First longer, then shorter than the text before: an in-place write that did not cut the file
    // would leave the tail of the long document behind the short one.
    for (const QString& name :
         {QStringLiteral("Gast mit einem langen Namen"), QStringLiteral("G")}) {
        link->setDocument(teamDocument(name));
        window->GetData();
        EXPECT_EQ(reader.read(), teamDocument(name).toUtf8());
        EXPECT_EQ(window->snapshot().TeamHomeName, name);
    }
    EXPECT_EQ(logged().count(QStringLiteral("an Ort und Stelle")), 1);
    EXPECT_FALSE(window->Button_Connect->toolTip().contains(QStringLiteral("nicht schreiben")));
}

// The program's own link, the TCP client, with the inputs and servers that fail an attempt.
TEST(ControllerOnTheRealLink, FailedConnectAttemptsAreSilentAndRetriedOnlyWithAutoConnect) {
    QTemporaryDir folder;
    QFile settings(folder.filePath(QStringLiteral("Lisquor.ini")));
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    settings.write("[ports]\r\nCOM1=/dev/null\r\n");
    settings.close();
    QStringList errors;
    Tfr_main window(ConnectorEnvironment{settings.fileName(),
                                         [&errors](const QString& message) { errors << message; },
                                         {},
                                         {},
                                         testPortLister()});
    // This server accepts connections, and its port goes with the empty and the unresolvable host.
    // Were either taken for the local machine, the attempt would succeed and its message would
    // show up in server.messages().
    FakeStatsServer server;
    FakeStatsServer closingServer;
    closingServer.setCloseOnAccept(true);
    const struct {
        const char* name;
        QString host;
        QString port;
    } cases[] = {
        {"port 0", QStringLiteral("127.0.0.1"), QStringLiteral("0")},
        {"empty host", QString(), QString::number(server.port())},
        {"host that does not resolve", QStringLiteral("no such host!"),
         QString::number(server.port())},
        {"refused connection", QStringLiteral("127.0.0.1"), QString::number(closedLoopbackPort())},
        {"server that accepts and closes", QStringLiteral("127.0.0.1"),
         QString::number(closingServer.port())},
    };
    for (const auto& c : cases) {
        for (bool autoConnect : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (autoConnect ? ", auto-connect" : ""));
            window.Edit_Server->setText(c.host);
            window.Edit_Port->setText(c.port);
            window.CheckBox_AutoConnect->setChecked(autoConnect);
            window.Button_ConnectClick();
            EXPECT_EQ(window.Button_Connect->text(), verbinden);
            EXPECT_EQ(window.Timer_Connect.enabled(), autoConnect);
            EXPECT_FALSE(window.Timer_Data.enabled());
            window.Timer_Connect.setEnabled(false);
        }
    }
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_TRUE(server.messages().isEmpty());
    // There is no TearDown here, so the test closes the window itself, while the folder and the
    // servers still exist.
    window.close();
}

// The timers for real: polls follow the interval, a dropped link is retried 2500 ms later,
// and the polls go on after the reconnection.
TEST_F(ControllerTest, TimersPollRetryAndResumeAfterADroppedLink) {
    connectToServer(true);
    // The connect message counts as one, and two polls at 1000 ms make up the 2000 ms; the margin
    // allows for a slow machine.
    EXPECT_TRUE(
        processEventsUntil([&] { return link->messages().size() >= 3; }, 2000 + timeOutMarginMs))
        << "two polls after the connect message, within about two seconds";
    EXPECT_EQ(link->messages().last(), ServerMessages::data);

    link->dropConnection();
    ASSERT_TRUE(processEventsUntil([&] { return window->Button_Connect->text() == verbinden; },
                                   1000 + timeOutMarginMs));
    // The clock starts only once the caption has been seen to change, after the retry was armed,
    // so it can read a little under 2500 ms; hence the lower bound of 2000 below.
    QElapsedTimer sinceLoss;
    sinceLoss.start();
    ASSERT_TRUE(
        processEventsUntil([&] { return link->connections() == 2; }, 2500 + timeOutMarginMs));
    EXPECT_GE(sinceLoss.elapsed(), 2000) << "the retry waits its 2500 ms";
    EXPECT_EQ(window->Button_Connect->text(), trennen);
    // Counted after the reconnection, whose connect message is thus included, so growth means a
    // poll.
    const qsizetype before = link->messages().size();
    EXPECT_TRUE(processEventsUntil([&] { return link->messages().size() > before; },
                                   1000 + timeOutMarginMs));
    EXPECT_EQ(link->messages().last(), ServerMessages::data);
}

TEST_F(ControllerTest, AnUnreachableServerIsTriedAgainEvery2500Milliseconds) {
    // Accepting and closing makes each try count in connections() although no connection comes
    // about, so the retries can be counted.
    link->setCloseOnAccept(true);
    setServer(QStringLiteral("4711"), true);
    window->Button_ConnectClick();
    ASSERT_EQ(link->connections(), 1);
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(
        processEventsUntil([&] { return link->connections() == 2; }, 2500 + timeOutMarginMs));
    EXPECT_GE(clock.elapsed(), 2000);
    EXPECT_EQ(window->Button_Connect->text(), verbinden);
    EXPECT_FALSE(window->Timer_Data.enabled());
    EXPECT_TRUE(errors.isEmpty());
}

} // namespace
