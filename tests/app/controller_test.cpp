#include <gtest/gtest.h>

#include <memory>

#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include "app/tfr_main.h"
#include "link/frame_codec.h"
#include "link/server_link.h"
#include "support/fake_stats_server.h"
#include "ui/choice_box.h"
#include "support/event_waits.h"

namespace {

const QString verbinden = QStringLiteral("Verbinden");
const QString trennen = QStringLiteral("Trennen");
// Added to a specified time wherever a test waits for what that time brings: room for a
// loaded machine and the sanitizers. The waits end as soon as the condition holds.
constexpr int timeSlackMs = 5000;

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
        environment.showError = [this](const QString& message) { errors << message; };
        window = std::make_unique<Tfr_main>(environment);
    }

    void TearDown() override {
        // Closing runs the goodbye and writes the settings into the temporary folder.
        window->close();
    }

    void setServer(const QString& host, const QString& port, bool autoConnect = false) {
        window->Edit_Server->setText(host);
        window->Edit_Port->setText(port);
        window->CheckBox_AutoConnect->setChecked(autoConnect);
    }

    void connectToServer(bool autoConnect = false) {
        setServer(QStringLiteral("127.0.0.1"), QString::number(server.port()), autoConnect);
        window->Button_ConnectClick();
        ASSERT_EQ(window->Button_Connect->text(), trennen);
    }

    QTemporaryDir folder;
    FakeStatsServer server;
    QStringList errors;
    std::unique_ptr<Tfr_main> window;
};

TEST_F(ControllerTest, FailedConnectAttemptsAreSilentAndRetriedOnlyWithAutoConnect) {
    FakeStatsServer closingServer;
    closingServer.setCloseOnAccept(true);
    struct Case {
        const char* name;
        QString host;
        QString port;
    };
    const Case cases[] = {
        {"port text that is no number", QStringLiteral("127.0.0.1"), QStringLiteral("abc")},
        {"port 0", QStringLiteral("127.0.0.1"), QStringLiteral("0")},
        {"empty host", QString(), QString::number(server.port())},
        {"host that does not resolve", QStringLiteral("no such host!"),
         QString::number(server.port())},
        {"refused connection", QStringLiteral("127.0.0.1"), QString::number(ClosedLoopbackPort())},
        {"server that accepts and closes", QStringLiteral("127.0.0.1"),
         QString::number(closingServer.port())},
    };
    for (const Case& c : cases) {
        for (bool autoConnect : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (autoConnect ? ", auto-connect" : ""));
            setServer(c.host, c.port, autoConnect);
            window->Button_ConnectClick();
            EXPECT_EQ(window->Button_Connect->text(), verbinden);
            EXPECT_EQ(window->Timer_Connect.Enabled(), autoConnect);
            EXPECT_FALSE(window->Timer_Data.Enabled());
            window->Timer_Connect.SetEnabled(false);
        }
    }
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(ControllerTest, ConnectUsesTheLow16BitsOfThePortAndExchangesTheConnectMessage) {
    setServer(QStringLiteral("127.0.0.1"),
              QStringLiteral("$%1").arg(0x10000 + server.port(), 0, 16));
    window->Button_ConnectClick();
    EXPECT_EQ(window->Button_Connect->text(), trennen);
    EXPECT_TRUE(window->Timer_Data.Enabled());
    EXPECT_FALSE(window->Timer_Connect.Enabled());
    ASSERT_TRUE(server.waitForMessages(1, 1000));
    EXPECT_EQ(server.rawReceived(), RequestFrame(ServerMessages::Connect));
}

TEST_F(ControllerTest, AServerThatNeverAnswersStillGivesAConnection) {
    server.setScript([](const QString&, int) { return FakeReply{}; });
    QElapsedTimer clock;
    clock.start();
    connectToServer();
    EXPECT_GE(clock.elapsed(), 900) << "the connect exchange waits its read time-out";
    EXPECT_EQ(window->TCP.ReadTimeout, 1000);
}

TEST_F(ControllerTest, APollFailureReachesTheErrorBoxOnlyFromTheRefreshButton) {
    server.setScript([](const QString& message, int) {
        if (message == ServerMessages::Data)
            return FakeReply{QByteArray("\xff\xfe").toBase64() + "#"};
        return FakeReply{FakeStatsServer::Frame(QStringLiteral("<ok/>"))};
    });
    connectToServer();
    EXPECT_THROW(window->GetData(), ReplyDecodingError);

    window->Timer_DataTimer(); // the poll timer drops the failure and runs on
    EXPECT_TRUE(window->Timer_Data.Enabled());
    EXPECT_TRUE(errors.isEmpty());

    window->Button_Refresh->click();
    ASSERT_EQ(errors.size(), 1);
    EXPECT_FALSE(errors.first().isEmpty());
    EXPECT_EQ(window->Button_Connect->text(), trennen);
}

TEST_F(ControllerTest, EachTickTakesTheIntervalFromTheChoice) {
    const std::pair<int, int> cases[] = {{0, 1000}, {1, 2000}, {2, 5000}, {-1, 1000}, {7, 1000}};
    for (const auto& [index, interval] : cases) {
        SCOPED_TRACE(index);
        window->ComboBox_Interval->SetItemIndex(index);
        window->Timer_DataTimer();
        EXPECT_EQ(window->Timer_Data.Interval(), interval);
        EXPECT_TRUE(window->Timer_Data.Enabled());
        window->Timer_Data.SetEnabled(false);
    }
}

TEST_F(ControllerTest, ALostLinkIsNoticedByTheNextTickAndRetriedWithAutoConnect) {
    connectToServer(true);
    server.dropConnection();
    ASSERT_TRUE(WaitUntilLinkClosed(window->TCP, timeSlackMs));
    window->Timer_DataTimer();
    EXPECT_EQ(window->Button_Connect->text(), verbinden);
    EXPECT_TRUE(window->Timer_Connect.Enabled());
    EXPECT_TRUE(window->Timer_Data.Enabled()) << "the ticks go on while the link is lost";

    window->Timer_ConnectTimer();
    EXPECT_EQ(window->Button_Connect->text(), trennen);
    EXPECT_FALSE(window->Timer_Connect.Enabled());
    EXPECT_EQ(server.connectionCount(), 2);
    window->GetData();
    EXPECT_EQ(server.messages().last(), ServerMessages::Data);
}

TEST_F(ControllerTest, ALostLinkWithoutAutoConnectWaitsForTheOperator) {
    connectToServer(false);
    server.dropConnection();
    ASSERT_TRUE(WaitUntilLinkClosed(window->TCP, timeSlackMs));
    window->Timer_DataTimer();
    EXPECT_EQ(window->Button_Connect->text(), verbinden);
    EXPECT_FALSE(window->Timer_Connect.Enabled());
    EXPECT_TRUE(window->Timer_Data.Enabled());
}

TEST_F(ControllerTest, TheOperatorsDisconnectSaysGoodbyeAndStopsBothTimers) {
    connectToServer(true);
    window->Button_ConnectClick();
    EXPECT_EQ(window->Button_Connect->text(), verbinden);
    EXPECT_FALSE(window->Timer_Data.Enabled());
    EXPECT_FALSE(window->Timer_Connect.Enabled()) << "no automatic reconnection after a disconnect";
    ASSERT_TRUE(server.waitForMessages(2, 1000));
    EXPECT_EQ(server.messages().last(), ServerMessages::Disconnect);
    EXPECT_TRUE(server.rawReceived().endsWith(RequestFrame(ServerMessages::Disconnect)));
    EXPECT_FALSE(window->TCP.Connected());
}

TEST_F(ControllerTest, AGarbledAnswerToTheGoodbyeStillLeavesTheLinkClosed) {
    server.setScript([](const QString& message, int) {
        if (message == ServerMessages::Disconnect)
            return FakeReply{QByteArray("\xff\xfe").toBase64() + "#"};
        return FakeReply{FakeStatsServer::Frame(QStringLiteral("<ok/>"))};
    });
    connectToServer();
    window->Button_ConnectClick(); // the goodbye fails at its reply
    EXPECT_EQ(window->Button_Connect->text(), verbinden);
    EXPECT_FALSE(window->TCP.Connected());
    window->Button_ConnectClick();
    EXPECT_EQ(window->Button_Connect->text(), trennen) << "the operator can connect again";
    EXPECT_EQ(server.connectionCount(), 2);
}

TEST_F(ControllerTest, ClosingTheWindowWhileConnectedSaysGoodbye) {
    connectToServer();
    window->close();
    ASSERT_TRUE(server.waitForMessages(2, 1000));
    EXPECT_EQ(server.messages().last(), ServerMessages::Disconnect);
}

TEST_F(ControllerTest, AGoodbyeThatTheServerDropsIsIgnored) {
    server.setScript([](const QString& message, int) {
        if (message == ServerMessages::Disconnect)
            return FakeReply{{}, 0, 0, 0, true};
        return FakeReply{FakeStatsServer::Frame(QStringLiteral("<ok/>"))};
    });
    connectToServer();
    window->close();
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(ControllerTest, ARefreshWhileDisconnectedArmsTheRetryOnlyWithAutoConnect) {
    for (bool autoConnect : {false, true}) {
        SCOPED_TRACE(autoConnect);
        window->CheckBox_AutoConnect->setChecked(autoConnect);
        window->Button_Refresh->click();
        EXPECT_EQ(window->Button_Connect->text(), verbinden);
        EXPECT_EQ(window->Timer_Connect.Enabled(), autoConnect);
    }
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(ControllerTest, AnEmptyOrBlankReplyEndsThePollQuietly) {
    server.setScript([](const QString& message, int) {
        if (message == ServerMessages::Data)
            return FakeReply{QByteArray("  \r\n #")};
        return FakeReply{FakeStatsServer::Frame(QStringLiteral("<ok/>"))};
    });
    connectToServer();
    EXPECT_NO_THROW(window->GetData());
    EXPECT_EQ(window->TCP.MaxLineLength(), 99999999) << "the poll raises the reply limit";
}

QString teamDocument(const QString& homeName) {
    return QStringLiteral("<dsTV><PARTIALS><TEAMNM>%1</TEAMNM><TEAMCD>H</TEAMCD></PARTIALS>"
                          "<PARTIALS><TEAMCD>G</TEAMCD></PARTIALS><STATS><PLYRCD>1</PLYRCD>"
                          "<PLYEQP>H</PLYEQP><PNTS>2</PNTS><CM>0</CM></STATS></dsTV>")
        .arg(homeName);
}

TEST_F(ControllerTest, ALateConnectReplyIsTakenByTheFirstPoll) {
    server.setScript([](const QString& message, int) {
        if (message == ServerMessages::Connect)
            return FakeReply{FakeStatsServer::Frame(teamDocument(QStringLiteral("late"))), 1500};
        return FakeReply{FakeStatsServer::Frame(teamDocument(QStringLiteral("now")))};
    });
    connectToServer();
    ASSERT_TRUE(WaitForArrivedBytes(window->TCP, 1500 + timeSlackMs));
    window->GetData();
    EXPECT_EQ(window->Snapshot().TeamHomeName, QStringLiteral("late"));
    window->GetData();
    EXPECT_EQ(window->Snapshot().TeamHomeName, QStringLiteral("now"));
}

TEST_F(ControllerTest, EveryConnectAttemptEmptiesTheSnapshot) {
    server.setDocument(teamDocument(QStringLiteral("home")));
    connectToServer();
    window->GetData();
    ASSERT_FALSE(window->Snapshot().Player.empty());
    window->Button_ConnectClick(); // disconnect
    setServer(QStringLiteral("127.0.0.1"), QStringLiteral("abc"));
    window->Button_ConnectClick(); // an attempt that fails at the port text
    EXPECT_EQ(window->Snapshot(), TXMLData{});
}

// The timers for real: polls follow the interval, a dropped link is retried 2500 ms later,
// and the polls go on after the reconnection.
TEST_F(ControllerTest, TimersPollRetryAndResumeAfterADroppedLink) {
    connectToServer(true);
    ASSERT_TRUE(server.waitForMessages(1, 1000));
    EXPECT_TRUE(
        ProcessEventsUntil([&] { return server.messages().size() >= 3; }, 2000 + timeSlackMs))
        << "two polls within about two seconds";
    EXPECT_EQ(server.messages().last(), ServerMessages::Data);

    server.dropConnection();
    ASSERT_TRUE(ProcessEventsUntil([&] { return window->Button_Connect->text() == verbinden; },
                                   1000 + timeSlackMs));
    QElapsedTimer sinceLoss;
    sinceLoss.start();
    ASSERT_TRUE(
        ProcessEventsUntil([&] { return server.connectionCount() == 2; }, 2500 + timeSlackMs));
    EXPECT_GE(sinceLoss.elapsed(), 2000) << "the retry waits its 2500 ms";
    ASSERT_TRUE(
        ProcessEventsUntil([&] { return window->Button_Connect->text() == trennen; }, timeSlackMs));
    const qsizetype before = server.messages().size();
    EXPECT_TRUE(
        ProcessEventsUntil([&] { return server.messages().size() > before; }, 1000 + timeSlackMs));
    EXPECT_EQ(server.messages().last(), ServerMessages::Data);
}

TEST_F(ControllerTest, AnUnreachableServerIsTriedAgainEvery2500Milliseconds) {
    FakeStatsServer closingServer;
    closingServer.setCloseOnAccept(true);
    setServer(QStringLiteral("127.0.0.1"), QString::number(closingServer.port()), true);
    window->Button_ConnectClick();
    ASSERT_EQ(closingServer.connectionCount(), 1);
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(ProcessEventsUntil([&] { return closingServer.connectionCount() == 2; },
                                   2500 + timeSlackMs));
    EXPECT_GE(clock.elapsed(), 2000);
    EXPECT_EQ(window->Button_Connect->text(), verbinden);
    EXPECT_FALSE(window->Timer_Data.Enabled());
    EXPECT_TRUE(errors.isEmpty());
}

} // namespace
