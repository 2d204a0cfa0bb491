#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <mutex>
#include <numeric>

#include <QFile>
#include <QProcess>
#include <QTcpSocket>
#include <QTemporaryDir>

#include "link/server_link.h"
#include "overlay/headless_page.h"
#include "settings/connector_settings.h"
#include "support/event_waits.h"
#include "support/fake_stats_server.h"
#include "tools/boardview/board_pseudo_terminal.h"
#include "tools/statsim/dstv_document.h"
#include "tools/statsim/game_model.h"

// The overlay page in a real browser: the connector, started as an operator starts it with the
// feed switched on, polls the simulator's server; headless Chromium shows /overlay, and the
// test reads the page's text while it runs. With MONDREL_OVERLAY_PICTURE set to a file name,
// the test that follows the game also writes a picture of the page there (docs/overlay.png).

namespace {

using Clock = std::chrono::steady_clock;

// "interval=0" in the settings below: a poll every second.
const int pollMs = pollIntervalMs(0);

// The page's text as a viewer reads it, every run of blanks and line breaks as one blank
// (nothing while the page is still loading).
const QString shownText =
    QStringLiteral("document.body ? document.body.innerText.replace(/\\s+/g, ' ').trim() : ''");

int teamScore(const SimTeam& team) {
    return std::accumulate(team.quarterPoints.begin(), team.quarterPoints.end(), 0);
}

struct Parts {
    bool score = true;
    bool fouls = true;
    bool court = true;
};

// What the overlay shows of a team, in its text: the box with the code, the score and the
// team fouls, and a row per player on court with the name as the server spells it.
QStringList teamTexts(const SimTeam& team, Parts parts = {}) {
    QStringList texts;
    QString box = team.code;
    if (parts.score)
        box += u' ' + QString::number(teamScore(team));
    if (parts.fouls)
        box += QStringLiteral(" Teamfouls ") + QString::number(team.periodFouls);
    if (parts.score || parts.fouls)
        texts << box;
    if (parts.court) {
        for (int index : team.onCourt) {
            const SimPlayer& player = team.players[static_cast<std::size_t>(index)];
            texts << QStringLiteral("%1 %2 %3 %4")
                         .arg(player.jersey, player.name)
                         .arg(player.points)
                         .arg(player.fouls);
        }
    }
    return texts;
}

QStringList gameTexts(const SimTeam& home, const SimTeam& guest) {
    return teamTexts(home) + teamTexts(guest);
}

// The simulator's game a quarter in.
GameModel gameUnderWay() {
    GameModel game;
    for (int step = 0; step < 40; ++step)
        game.step();
    return game;
}

QString documentOf(const GameModel& game) {
    return dstvDocument(game.home(), game.guest());
}

class OverlayInBrowser : public ::testing::Test {
protected:
    void SetUp() override {
        server.setScript([this](const QString& message, int) { return answer(message); });
        ASSERT_TRUE(QFile::copy(QStringLiteral(MONDREL_CONNECTOR), program));
        QFile settings(folder.filePath(QStringLiteral("Lisquor.ini")));
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
        settings.write(QStringLiteral("[connections]\nhub=127.0.0.1\nport=%1\ncom=0\ninterval=0\n"
                                      "xml=0\nautoconnect=1\n[ports]\nCOM1=%2\n[feed]\nport=%3\n")
                           .arg(server.port())
                           .arg(board.devicePath())
                           .arg(feedPort)
                           .toUtf8());
        settings.close();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        connector.setProcessEnvironment(environment);
        connector.setWorkingDirectory(folder.path());
        connector.start(program, {});
        ASSERT_TRUE(connector.waitForStarted(static_cast<int>(timeOutMarginMs)));
        const bool feedUp = waitUntil(
            [&] {
                QTcpSocket probe;
                probe.connectToHost(QHostAddress::LocalHost, feedPort);
                return probe.waitForConnected(100);
            },
            static_cast<int>(timeOutMarginMs));
        ASSERT_TRUE(feedUp) << "the connector's feed listens on 127.0.0.1:" << feedPort;
    }

    void TearDown() override {
        page.reset();
        if (connector.state() != QProcess::NotRunning) {
            connector.terminate();
            if (!connector.waitForFinished(static_cast<int>(timeOutMarginMs)))
                connector.kill();
            connector.waitForFinished(static_cast<int>(timeOutMarginMs));
        }
    }

    // The simulator's answers, noting when a data reply first carried the document last set.
    PlannedReply answer(const QString& message) {
        RequestKind kind = RequestKind::Unknown;
        if (message == ServerMessages::connect)
            kind = RequestKind::Connect;
        else if (message == ServerMessages::disconnect)
            kind = RequestKind::Disconnect;
        else if (message == ServerMessages::data)
            kind = RequestKind::Data;
        std::lock_guard lock(mutex);
        if (kind == RequestKind::Data && !documentServed) {
            documentServed = true;
            servedAt = Clock::now();
        }
        return planReply(kind, 1, FaultPlan{}, document);
    }

    void serve(const SimTeam& home, const SimTeam& guest) {
        std::lock_guard lock(mutex);
        document = dstvDocument(home, guest);
        documentServed = false;
    }

    Clock::time_point firstServedAt() {
        std::lock_guard lock(mutex);
        return servedAt;
    }

    // Opens the overlay with the URL's options, in the test's browser once it runs (starting it
    // costs seconds, opening a page little); skips the test where there is no browser.
    void openOverlay(const QString& options = {}) {
        const QString url =
            QStringLiteral("http://127.0.0.1:%1/overlay%2").arg(feedPort).arg(options);
        if (page) {
            page->open(url);
            return;
        }
        try {
            page = std::make_unique<HeadlessPage>(url);
        } catch (const BrowserUnavailable& reason) {
            GTEST_SKIP() << reason.what();
        }
    }

    // Reads the page until its text holds every one of the texts, or the time is up.
    bool waitForTexts(const QStringList& texts, long long timeoutMs) {
        const Clock::time_point end = Clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            board.readAvailable(); // a board nobody reads would stall the connector's writes
            lastText = page->evaluate(shownText).toString();
            const bool all = std::all_of(texts.begin(), texts.end(), [&](const QString& text) {
                return lastText.contains(text);
            });
            if (all || Clock::now() >= end)
                return all;
            processEventsUntil([] { return false; }, 10);
        }
    }

    int count(const QString& selector) {
        return page
            ->evaluate(QStringLiteral("document.querySelectorAll('%1').length").arg(selector))
            .toInt();
    }

    // What the server's thread answers with; outlives the server.
    std::mutex mutex;
    QString document = documentOf(gameUnderWay());
    bool documentServed = false;
    Clock::time_point servedAt;

    QTemporaryDir folder;
    QString program = folder.filePath(QStringLiteral("mondrel-connector"));
    FakeStatsServer server;
    BoardPseudoTerminal board;
    quint16 feedPort = closedLoopbackPort();
    QProcess connector;
    std::unique_ptr<HeadlessPage> page;
    QString lastText;
};

TEST_F(OverlayInBrowser, ShowsTheGameAndEachChangeWithinAPollWithoutReloading) {
    GameModel game = gameUnderWay();
    ASSERT_NO_FATAL_FAILURE(openOverlay());
    if (IsSkipped())
        return;
    ASSERT_TRUE(waitForTexts(gameTexts(game.home(), game.guest()), pollMs + timeOutMarginMs))
        << "the page shows: " << lastText.toStdString();
    EXPECT_EQ(count(QStringLiteral(".limit, .foul-limit")), 0) << "nothing at a limit yet";
    page->evaluate(QStringLiteral("window.sameVisit = 'yes'"));

    // The game goes on; the home team reaches its fifth team foul, a guest on court his fifth.
    for (int step = 0; step < 6; ++step)
        game.step();
    SimTeam home = game.home();
    SimTeam guest = game.guest();
    home.periodFouls = GameModel::foulLimit;
    guest.players[static_cast<std::size_t>(guest.onCourt.front())].fouls = GameModel::foulLimit;
    const Clock::time_point changedAt = Clock::now();
    serve(home, guest);
    ASSERT_TRUE(waitForTexts(gameTexts(home, guest), pollMs + timeOutMarginMs))
        << "the page shows: " << lastText.toStdString();
    const Clock::time_point shownAt = Clock::now();
    EXPECT_EQ(page->evaluate(QStringLiteral("window.sameVisit")).toString(), u"yes")
        << "the page was not reloaded";
    EXPECT_EQ(count(QStringLiteral(".team.home .team-fouls.limit")), 1);
    EXPECT_EQ(count(QStringLiteral(".team.guest .team-fouls.limit")), 0);
    EXPECT_EQ(count(QStringLiteral(".court.guest tr.foul-limit")), 1);
    EXPECT_EQ(count(QStringLiteral(".court.home tr.foul-limit")), 0);

    using std::chrono::duration_cast;
    using std::chrono::milliseconds;
    const auto fromReply = duration_cast<milliseconds>(shownAt - firstServedAt()).count();
    const auto fromChange = duration_cast<milliseconds>(shownAt - changedAt).count();
    RecordProperty("changed_reply_to_page_ms", static_cast<int>(fromReply));
    RecordProperty("changed_game_to_page_ms", static_cast<int>(fromChange));
    std::printf("[ overlay  ] changed reply to changed page: %lld ms (game changed to page: %lld "
                "ms, poll interval %d ms)\n",
                static_cast<long long>(fromReply), static_cast<long long>(fromChange), pollMs);

    if (const QString picture = qEnvironmentVariable("MONDREL_OVERLAY_PICTURE");
        !picture.isEmpty()) {
        QFile file(picture);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << picture.toStdString();
        file.write(page->screenshot(1920, 1080));
    }
}

TEST_F(OverlayInBrowser, SaysWhenTheConnectorHasLostTheServerAndKeepsTheLastFigures) {
    const GameModel game = gameUnderWay();
    ASSERT_NO_FATAL_FAILURE(openOverlay());
    if (IsSkipped())
        return;
    ASSERT_TRUE(waitForTexts(gameTexts(game.home(), game.guest()), pollMs + timeOutMarginMs))
        << "the page shows: " << lastText.toStdString();

    server.setCloseOnAccept(true);
    server.dropConnection();
    ASSERT_TRUE(waitForTexts({QStringLiteral("Statistikserver")}, pollMs + timeOutMarginMs))
        << "the page shows: " << lastText.toStdString();
    EXPECT_TRUE(lastText.contains(QStringLiteral("Keine Verbindung zum Statistikserver")) ||
                lastText.contains(QStringLiteral("Keine aktuellen Daten vom Statistikserver")))
        << lastText.toStdString();
    for (const QString& text : gameTexts(game.home(), game.guest()))
        EXPECT_TRUE(lastText.contains(text)) << text.toStdString();
}

TEST_F(OverlayInBrowser, ShowsOnlyTheTeamsAndPartsTheAddressChooses) {
    struct Case {
        const char* options;
        bool home;
        bool guest;
        Parts parts;
    };
    const Case cases[] = {
        {"?team=guest", false, true, {}},
        {"?parts=score", true, true, {true, false, false}},
        {"?team=home&parts=fouls,court", true, false, {false, true, true}},
        {"?team=all&parts=none", true, true, {}}, // unknown values: everything
    };
    const GameModel game = gameUnderWay();
    for (const Case& chosen : cases) {
        SCOPED_TRACE(chosen.options);
        ASSERT_NO_FATAL_FAILURE(openOverlay(QString::fromUtf8(chosen.options)));
        if (IsSkipped())
            return;
        QStringList shown;
        if (chosen.home)
            shown << teamTexts(game.home(), chosen.parts);
        if (chosen.guest)
            shown << teamTexts(game.guest(), chosen.parts);
        ASSERT_TRUE(waitForTexts(shown, pollMs + timeOutMarginMs))
            << "the page shows: " << lastText.toStdString();

        const auto absent = [&](const QString& text) {
            EXPECT_FALSE(lastText.contains(text))
                << text.toStdString() << " in " << lastText.toStdString();
        };
        for (const auto& [chosenTeam, team] :
             {std::pair{chosen.home, game.home()}, std::pair{chosen.guest, game.guest()}}) {
            if (!chosenTeam) {
                absent(team.name);
                absent(team.code);
            }
        }
        if (!chosen.parts.score)
            absent(game.home().code + u' ' + QString::number(teamScore(game.home())));
        if (!chosen.parts.fouls)
            absent(QStringLiteral("Teamfouls"));
        if (!chosen.parts.court)
            absent(QStringLiteral("Punkte"));
    }
}

} // namespace
