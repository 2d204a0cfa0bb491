#include <gtest/gtest.h>

#include <signal.h>
#include <sys/types.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <numeric>
#include <string>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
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
// test reads the page's text and measures its boxes while it runs. With MONDREL_OVERLAY_PICTURE
// set to a file name, the test that follows the game also writes a picture of the page there
// (docs/overlay.png).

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

// A player's name as the overlay shows it: the server's captain mark "(*)" is not part of the
// name (the connector takes it off), the overlay puts "(C)" after a captain's name instead.
QString overlayShownName(const SimPlayer& player) {
    QString name = player.name;
    const bool captain = name.contains(QStringLiteral("(*)"));
    name = name.remove(QStringLiteral("(*)")).trimmed();
    return captain ? name + QStringLiteral(" (C)") : name;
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
                         .arg(player.jersey, overlayShownName(player))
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

// The browser source's picture; its title-safe area leaves 5 % of width and height on each side.
constexpr int overlayPictureWidth = 1920;
constexpr int overlayPictureHeight = 1080;
constexpr int titleSafeX = overlayPictureWidth * 5 / 100;
constexpr int titleSafeY = overlayPictureHeight * 5 / 100;

// WCAG's least contrast for text, between its colour and the panel behind it.
constexpr double leastTextContrast = 4.5;

const QString connectorLostText = QStringLiteral("Keine Verbindung zum Connector");

// What the page's layout does wrong, as a list of texts (empty: nothing): a visible element
// outside the title-safe area, a code, score, team name or player's cell whose text overflows its
// box or was shrunk below the page's smallest share of its size.
QString overlayLayoutFaults() {
    return QStringLiteral(R"((() => {
  const faults = [];
  const named = (e) => e.tagName.toLowerCase() + '.' + e.className + ' "' +
      e.textContent.trim().slice(0, 40) + '"';
  for (const e of document.querySelectorAll('#stage *')) {
    if (e.getClientRects().length === 0 || getComputedStyle(e).visibility === 'hidden')
      continue;
    const r = e.getBoundingClientRect();
    if (r.left < %1 || r.top < %2 || r.right > %3 || r.bottom > %4)
      faults.push(named(e) + ' outside the title-safe area: ' +
          [r.left, r.top, r.right, r.bottom].join(', '));
  }
  const smallest = window.overlayRules.smallestTextShare;
  for (const e of document.querySelectorAll('.team-code, .team-score, .court-team, .court td')) {
    if (e.getClientRects().length === 0)
      continue;
    if (e.scrollWidth > e.clientWidth)
      faults.push(named(e) + ' overflows: ' + e.scrollWidth + ' > ' + e.clientWidth);
    const shown = parseFloat(getComputedStyle(e).fontSize);
    const fitted = e.style.fontSize;
    e.style.fontSize = '';
    const normal = parseFloat(getComputedStyle(e).fontSize);
    e.style.fontSize = fitted;
    if (shown + 0.01 < normal * smallest)
      faults.push(named(e) + ' at ' + shown + ' px of ' + normal);
  }
  return faults;
})())")
        .arg(titleSafeX)
        .arg(titleSafeY)
        .arg(overlayPictureWidth - titleSafeX)
        .arg(overlayPictureHeight - titleSafeY);
}

// Every visible text of the page whose contrast to what lies behind it, the page's panels over
// a white or over a black picture, is below the least (WCAG 2's relative luminance). Colours
// are composed from the computed colours of the element and its ancestors; an opacity or a
// filter there would change them, so it is a fault of its own.
QString overlayContrastFaults() {
    return QStringLiteral(R"((() => {
  const rgba = (text) => {
    const v = text.match(/rgba?\(([^)]+)\)/)[1].split(/[ ,\/]+/).filter(Boolean).map(Number);
    return [v[0], v[1], v[2], v.length > 3 ? v[3] : 1];
  };
  const over = (top, below) => below.map((c, i) => top[i] * top[3] + c * (1 - top[3]));
  const luminance = (rgb) => {
    const [r, g, b] = rgb.map((c) => {
      c /= 255;
      return c <= 0.04045 ? c / 12.92 : Math.pow((c + 0.055) / 1.055, 2.4);
    });
    return 0.2126 * r + 0.7152 * g + 0.0722 * b;
  };
  const contrast = (a, b) => {
    const [light, dark] = [luminance(a), luminance(b)].sort((x, y) => y - x);
    return (light + 0.05) / (dark + 0.05);
  };
  const faults = [];
  for (const e of document.querySelectorAll('#stage *')) {
    const ownText = [...e.childNodes].some((n) => n.nodeType === 3 && n.textContent.trim());
    if (!ownText || e.getClientRects().length === 0 ||
        getComputedStyle(e).visibility === 'hidden')
      continue;
    const chain = [];
    for (let a = e; a; a = a.parentElement)
      chain.unshift(a);
    for (const picture of [[255, 255, 255], [0, 0, 0]]) {
      let behind = picture;
      for (const a of chain) {
        const style = getComputedStyle(a);
        if (style.opacity !== '1' || style.filter !== 'none')
          faults.push(a.className + ': opacity ' + style.opacity + ', filter ' + style.filter);
        behind = over(rgba(style.backgroundColor), behind);
      }
      const ratio = contrast(over(rgba(getComputedStyle(e).color), behind), behind);
      if (ratio < %1)
        faults.push(e.className + ' "' + e.textContent.trim() + '" over ' + picture + ': ' +
            ratio.toFixed(2));
    }
  }
  return [...new Set(faults)];
})())")
        .arg(leastTextContrast);
}

// The faults one to a line, as a test's message shows them (empty: none).
std::string overlayFaultList(const QJsonValue& faults) {
    QStringList texts;
    for (const QJsonValue& fault : faults.toArray())
        texts << fault.toString();
    return texts.join(u'\n').toStdString();
}

// Stops the connector's process as a hang does (its feed's thread too: the connections stay
// open, nothing is sent); it goes on when resumed or when this ends.
class HaltedConnector {
public:
    explicit HaltedConnector(const QProcess& process)
        : id_(static_cast<pid_t>(process.processId())) {
        ::kill(id_, SIGSTOP);
    }
    ~HaltedConnector() { resume(); }
    HaltedConnector(const HaltedConnector&) = delete;
    HaltedConnector& operator=(const HaltedConnector&) = delete;

    void resume() {
        if (id_ > 0)
            ::kill(id_, SIGCONT);
        id_ = 0;
    }

private:
    pid_t id_;
};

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
        openPage(QStringLiteral("/overlay") + options);
    }

    void openPage(const QString& path) {
        const QString url = QStringLiteral("http://127.0.0.1:%1%2").arg(feedPort).arg(path);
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
        return waitForPage(
            [&] {
                return std::all_of(texts.begin(), texts.end(),
                                   [&](const QString& text) { return lastText.contains(text); });
            },
            timeoutMs);
    }

    // Reads the page's text into lastText until the condition holds, or the time is up.
    bool waitForPage(const std::function<bool()>& shown, long long timeoutMs) {
        const Clock::time_point end = Clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            board.readAvailable(); // a board nobody reads would stall the connector's writes
            lastText = page->evaluate(shownText).toString();
            const bool done = shown();
            if (done || Clock::now() >= end)
                return done;
            processEventsUntil([] { return false; }, 10);
        }
    }

    // One of the page's window.overlayRules: its times and its smallest text.
    int overlayRule(const char* name) {
        return page->evaluate(QStringLiteral("window.overlayRules.%1").arg(QLatin1String(name)))
            .toInt();
    }

    bool greyed() { return count(QStringLiteral(".stage.stale")) == 1; }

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
    EXPECT_TRUE(greyed());

    // For crews that watch the connector's badge: the same figures greyed, no status line.
    ASSERT_NO_FATAL_FAILURE(openOverlay(QStringLiteral("?status=off")));
    ASSERT_TRUE(
        waitForPage([&] { return lastText.contains(teamTexts(game.home()).front()) && greyed(); },
                    timeOutMarginMs))
        << "the page shows: " << lastText.toStdString();
    EXPECT_FALSE(lastText.contains(QStringLiteral("Statistikserver"))) << lastText.toStdString();
    EXPECT_EQ(count(QStringLiteral("#status:not([hidden])")), 0);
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

TEST_F(OverlayInBrowser, ShowsNamesAsTextAndFitsLongNamesCodesAndScoresInTheTitleSafeArea) {
    GameModel fresh;
    SimTeam home = fresh.home();
    SimTeam guest = fresh.guest();
    home.code = QStringLiteral("OEHRINGEN");
    home.quarterPoints = {30, 30, 30, 28};
    guest.quarterPoints = {27, 27, 27, 27};
    const auto onCourt = [](SimTeam& team, std::size_t slot) -> SimPlayer& {
        return team.players[static_cast<std::size_t>(team.onCourt.at(slot))];
    };
    onCourt(home, 0).name = QStringLiteral("Maximilian Schweinsteiger-Oberhuber");
    onCourt(home, 2).name = QStringLiteral("<b>x</b>");
    onCourt(home, 3).name = QStringLiteral("<img src=x onerror=ran=1>");
    onCourt(guest, 0).name = QStringLiteral("Kleinschmidt-Hohenberger, Maximilian-Alexander");
    onCourt(guest, 1).points = 100;
    serve(home, guest);

    ASSERT_NO_FATAL_FAILURE(openOverlay());
    if (IsSkipped())
        return;
    // A long name may be shortened, never by its surname; markup is text.
    const QStringList shown{QStringLiteral("OEHRINGEN 118"),
                            guest.code + QStringLiteral(" 108"),
                            QStringLiteral("Schweinsteiger-Oberhuber"),
                            QStringLiteral("Kleinschmidt-Hohenberger"),
                            QStringLiteral("<b>x</b>"),
                            QStringLiteral("src=x onerror=ran=1>")};
    ASSERT_TRUE(waitForTexts(shown, pollMs + timeOutMarginMs))
        << "the page shows: " << lastText.toStdString();
    EXPECT_EQ(count(QStringLiteral("#stage b, #stage img")), 0);
    EXPECT_TRUE(page->evaluate(QStringLiteral("typeof window.ran === 'undefined'")).toBool());

    EXPECT_EQ(overlayFaultList(page->evaluate(overlayLayoutFaults())), "");
    EXPECT_EQ(overlayFaultList(page->evaluate(overlayContrastFaults())), "");
}

TEST_F(OverlayInBrowser, MarksTheCaptainAfterTheName) {
    GameModel fresh; // the captains are among the first five, on court
    serve(fresh.home(), fresh.guest());
    ASSERT_NO_FATAL_FAILURE(openOverlay());
    if (IsSkipped())
        return;
    ASSERT_TRUE(waitForTexts(gameTexts(fresh.home(), fresh.guest()), pollMs + timeOutMarginMs))
        << "the page shows: " << lastText.toStdString();
    EXPECT_EQ(lastText.count(QStringLiteral(" (C) ")), 2) << lastText.toStdString();
    EXPECT_FALSE(lastText.contains(QStringLiteral("(*)")));
}

// A connector that hangs keeps its connections open and sends nothing: only the missing
// heartbeats tell the page.
TEST_F(OverlayInBrowser, SaysWhenTheConnectorHangsAndFollowsTheGameAgainWhenItAnswers) {
    GameModel game = gameUnderWay();
    ASSERT_NO_FATAL_FAILURE(openOverlay());
    if (IsSkipped())
        return;
    ASSERT_TRUE(waitForTexts(gameTexts(game.home(), game.guest()), pollMs + timeOutMarginMs))
        << "the page shows: " << lastText.toStdString();
    const int silenceMs = overlayRule("silenceMs");
    const int reconnectMs = overlayRule("reconnectMs");
    ASSERT_GT(silenceMs, 0);
    ASSERT_GT(reconnectMs, 0);

    HaltedConnector halted(connector);
    ASSERT_TRUE(waitForTexts({connectorLostText}, silenceMs + timeOutMarginMs))
        << "the page shows: " << lastText.toStdString();
    EXPECT_TRUE(greyed());
    for (const QString& text : gameTexts(game.home(), game.guest()))
        EXPECT_TRUE(lastText.contains(text)) << "the last figures stay: " << text.toStdString();
    EXPECT_EQ(overlayFaultList(page->evaluate(overlayLayoutFaults())), "");
    EXPECT_EQ(overlayFaultList(page->evaluate(overlayContrastFaults())), "");

    // The connector answers again, and the game has gone on meanwhile.
    for (int step = 0; step < 6; ++step)
        game.step();
    serve(game.home(), game.guest());
    halted.resume();
    const QStringList texts = gameTexts(game.home(), game.guest());
    const bool following = waitForPage(
        [&] {
            return std::all_of(texts.begin(), texts.end(),
                               [&](const QString& text) { return lastText.contains(text); }) &&
                   !lastText.contains(connectorLostText) && !greyed();
        },
        reconnectMs + pollMs + timeOutMarginMs);
    EXPECT_TRUE(following) << "the page shows: " << lastText.toStdString();
}

// Needs the connector's heartbeat: a game where nothing changes sends no documents.
TEST_F(OverlayInBrowser, KeepsAQuietGameLiveWhileTheConnectorAnswers) {
    const GameModel game = gameUnderWay();
    ASSERT_NO_FATAL_FAILURE(openOverlay());
    if (IsSkipped())
        return;
    ASSERT_TRUE(waitForTexts(gameTexts(game.home(), game.guest()), pollMs + timeOutMarginMs))
        << "the page shows: " << lastText.toStdString();
    const int heartbeatMs = overlayRule("heartbeatMs");
    const int silenceMs = overlayRule("silenceMs");
    ASSERT_GT(silenceMs, heartbeatMs);
    page->evaluate(QStringLiteral(
        "const line = document.getElementById('status');"
        "window.statusesShown = [];"
        "new MutationObserver(() => statusesShown.push(line.hidden ? '' : line.textContent))"
        "  .observe(line, {attributes: true, childList: true, subtree: true})"));

    waitForPage([] { return false; }, silenceMs + heartbeatMs);
    const QJsonArray statuses = page->evaluate(QStringLiteral("statusesShown")).toArray();
    EXPECT_FALSE(statuses.contains(connectorLostText))
        << "the page said: " << QJsonDocument(statuses).toJson().toStdString();
    EXPECT_FALSE(greyed());
}

TEST_F(OverlayInBrowser, TheStartPageGivesTheOverlaysAddressAsItWasReached) {
    ASSERT_NO_FATAL_FAILURE(openPage(QStringLiteral("/")));
    if (IsSkipped())
        return;
    const QString address = QStringLiteral("http://127.0.0.1:%1/overlay").arg(feedPort);
    ASSERT_TRUE(waitForTexts({address}, timeOutMarginMs))
        << "the page shows: " << lastText.toStdString();
    EXPECT_EQ(
        page->evaluate(QStringLiteral("document.getElementById('overlay-address').textContent"))
            .toString(),
        address);
}

} // namespace
