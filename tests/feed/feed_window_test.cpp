/*
 * Drives the main window through its button and timer handlers, with a scripted server link, and
 * reads the feed's JSON document after the steps. The fixture writes a temporary settings file,
 * opens the window and keeps a bare pointer to the link. A test then sets the next reply, calls
 * the timer handler as one poll and looks at the document, so nothing here waits for a real timer
 * or server.
 */
#include <gtest/gtest.h>

#include <memory>

#include <QCheckBox>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QTcpServer>

#include "app/tfr_main.h"
#include "feed/feed_server.h"
#include "link/frame_codec.h"
#include "support/loopback_link.h"
#include "support/temp_ini.h"
#include "support/test_ports.h"

// The window and its feed: what the feed holds after the window's polls, connects, refreshes
// and disconnects, and a feed that cannot start.

namespace {

// The home figure lands in two places, Q1 and the points of p1, because arg replaces each %1. With
// one quarter it is the whole home score as well.
QString game(int homeQ1, int guestQ1) {
    return QStringLiteral(
               "<dsTV><PARTIALS><TEAMNM>Heim</TEAMNM><TEAMCD>H</TEAMCD><PLAYING>p1</PLAYING>"
               "<Q1>%1</Q1></PARTIALS><PARTIALS><TEAMNM>Gast</TEAMNM><TEAMCD>G</TEAMCD>"
               "<Q1>%2</Q1></PARTIALS><STATS><PLYRCD>p1</PLYRCD><PLYRNM>Meier, Eva</PLYRNM>"
               "<PLYEQP>H</PLYEQP><PLYDRSL>9</PLYDRSL><PNTS>%1</PNTS><CM>1</CM></STATS></dsTV>")
        .arg(homeQ1)
        .arg(guestQ1);
}

// A port nobody listens on now; the window's feed takes it a moment later.
quint16 freePort() {
    QTcpServer probe;
    // Port 0 lets the system choose. The number is read before the probe is destroyed, which
    // closes its socket and frees the port.
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

class FeedWindow : public ::testing::Test {
protected:
    void open(std::optional<FeedSettings> feed, const QByteArray& settings = "") {
        // The extra settings follow the [ports] section, so they must start with a section line of
        // their own or their keys would belong to [ports].
        ini.write("[ports]\nCOM1=/dev/null\n" + settings);
        ConnectorEnvironment environment;
        environment.settingsPath = ini.path();
        environment.showError = [](const QString&) {};
        environment.listPorts = testPortLister();
        environment.feed = std::move(feed);
        auto serverLink = std::make_unique<LoopbackStatsLink>();
        // Taken before the link is moved into the environment; afterwards this pointer is the
        // test's way to script replies.
        link = serverLink.get();
        environment.statsLink = std::move(serverLink);
        window = std::make_unique<Tfr_main>(std::move(environment));
    }

    void TearDown() override {
        // The settings test has destroyed its window by the time this runs.
        if (window)
            window->close();
    }

    QJsonObject document() const {
        // Needs a running feed, as feed() is null when the feed is off or failed to start. The
        // result is a copy of that moment; call again after a step.
        return QJsonDocument::fromJson(window->feed()->document()).object();
    }

    void connectToServer() {
        window->Edit_Server->setText(QStringLiteral("stats.example"));
        window->Edit_Port->setText(QStringLiteral("4711"));
        // The same handler disconnects a connected window, so this is for a window not yet
        // connected.
        window->Button_ConnectClick();
    }

    TempIni ini;
    // Dangles once the window is destroyed, until open sets it again.
    LoopbackStatsLink* link = nullptr; // owned by the window
    // Declared after ini and so destroyed before it.
    std::unique_ptr<Tfr_main> window;
};

// A missing key gives 0 too, so the test compares scores other than 0.
int homeScore(const QJsonObject& document) {
    return document[QStringLiteral("home")][QStringLiteral("score")].toInt();
}

TEST_F(FeedWindow, HoldsTheLastUsablePollThroughBadRepliesRefreshesAndDisconnects) {
    open(FeedSettings{QStringLiteral("127.0.0.1"), freePort()});
    ASSERT_NE(window->feed(), nullptr);
    EXPECT_EQ(document()[QStringLiteral("link")], QStringLiteral("disconnected"));

    link->setDocument(game(11, 4));
    connectToServer();
    window->Timer_DataTimer();
    QJsonObject shown = document();
    EXPECT_EQ(homeScore(shown), 11);
    EXPECT_EQ(shown[QStringLiteral("link")], QStringLiteral("connected"));
    EXPECT_EQ(shown[QStringLiteral("home")][QStringLiteral("players")][0][QStringLiteral("name")],
              QStringLiteral("Meier, Eva"));
    // Kept to show that the time belongs to the last usable poll and not to the last attempt.
    const QJsonValue firstTime = shown[QStringLiteral("time")];
    EXPECT_TRUE(firstTime.isString());

    link->setDocument(QStringLiteral("<kaputt"));
    window->Timer_DataTimer();
    EXPECT_EQ(homeScore(document()), 11) << "an unusable reply keeps the figures";
    EXPECT_EQ(document()[QStringLiteral("time")], firstTime);

    // A refresh empties the snapshot; the feed keeps the figures until a poll brings new ones.
    window->runShowingErrors([this] { window->Button_RefreshClick(); });
    EXPECT_EQ(homeScore(document()), 11);
    link->setDocument(game(13, 4));
    window->Timer_DataTimer();
    EXPECT_EQ(homeScore(document()), 13);

    window->Button_ConnectClick(); // the operator disconnects
    shown = document();
    EXPECT_EQ(shown[QStringLiteral("link")], QStringLiteral("disconnected"));
    EXPECT_EQ(homeScore(shown), 13);
}

TEST_F(FeedWindow, SpellsTheBoardsNamesInTheStyleChosen) {
    open(FeedSettings{QStringLiteral("127.0.0.1"), freePort()});
    link->setDocument(game(2, 0));
    connectToServer();
    window->Timer_DataTimer();
    const auto boardName = [this] {
        return document()[QStringLiteral("home")][QStringLiteral("players")][0]
                         [QStringLiteral("boardName")]
                             .toString();
    };
    EXPECT_EQ(boardName(), QStringLiteral("Eva Meier"));
    // No poll follows, so the change of style must renew the document by itself.
    window->setNameStyle(3);
    EXPECT_EQ(boardName(), QStringLiteral("Meier"));
}

TEST_F(FeedWindow, IsOffUnlessSwitchedOnAndTakesTheSettingsSection) {
    open(std::nullopt);
    EXPECT_EQ(window->feed(), nullptr);
    window->close();
    // The first window is gone before the settings are written anew, so its closing write cannot
    // land on top of them.
    window.reset();

    const quint16 port = freePort();
    // No feed is passed in here either, so the port can come only from the section.
    open(std::nullopt, QStringLiteral("[feed]\nport=%1\nlater=kept\n").arg(port).toUtf8());
    ASSERT_NE(window->feed(), nullptr);
    EXPECT_EQ(window->feed()->port(), port);
    window->close(); // writes the settings
    window.reset();
    // Read after the window has closed, so its last write is included; the section must still have
    // the same lines in the same order.
    EXPECT_TRUE(
        ini.read().contains(QStringLiteral("[feed]\nport=%1\nlater=kept\n").arg(port).toUtf8()))
        << "the connector never writes the section: " << ini.read().toStdString();
}

TEST_F(FeedWindow, APortInUseIsToldAndTheBoardIsServedAllTheSame) {
    // Lives to the end of the test and keeps the port taken.
    QTcpServer holder;
    ASSERT_TRUE(holder.listen(QHostAddress::LocalHost, 0));
    open(FeedSettings{QStringLiteral("127.0.0.1"), holder.serverPort()});
    EXPECT_EQ(window->feed(), nullptr);
    const QString why =
        QStringLiteral(
            "Feed für den Stream nicht gestartet: Port %1 auf 127.0.0.1 ist schon belegt")
            .arg(holder.serverPort());
    EXPECT_TRUE(window->Button_Connect->toolTip().contains(why))
        << window->Button_Connect->toolTip().toStdString();
    QFile log(ini.folder() + QStringLiteral("/Mondrel.log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(log.readAll()).contains(why));

    link->setDocument(game(5, 0));
    connectToServer();
    window->Timer_DataTimer();
    // Read from the snapshot, since document() would go through a null feed here.
    EXPECT_EQ(window->snapshot().TeamHomeScore, 5) << "the poll goes on";
}

} // namespace
