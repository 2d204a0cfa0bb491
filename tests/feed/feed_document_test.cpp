/*
 * Plays scripted games through the reply parser and the health model and checks the JSON document
 * that results. replyOf turns a ScriptGame into server text, documentAfter feeds such texts as
 * successive polls into one game and one health model, and at() picks single values out of the
 * document by path. Game and health live on between polls, so the order of the replies matters: a
 * later one meets what the earlier ones left. The remaining tests take the empty document, the
 * captain's mark, the link names and the colour names separately.
 */
#include <gtest/gtest.h>

#include <variant>
#include <vector>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStringList>

#include "feed/feed_document.h"
#include "game/reply_extraction.h"
#include "health/health_model.h"

// The document a scripted game leaves: replies go through ApplyReply and the health model as
// in the window, and the document is read by the paths the stream's graphics use.

namespace {

// Becomes one STATS element. The team has to repeat the code of a PARTIALS block: players with KRW
// are expected under home, those with OES under guest.
struct ScriptPlayer {
    QString code;
    QString team;
    // Text rather than an integer, because "00" must reach the document with both digits.
    QString number;
    QString name;
    int points = 0;
    int fouls = 0;
};

// The defaults are the game the cases start from, so changing a value here moves the expected
// figures of many rows below.
struct ScriptGame {
    // 21 + 17 gives the home score of 38. The guest has a single quarter, so its score is 19 and
    // its other periods are expected as 0.
    QStringList homeQuarters{QStringLiteral("21"), QStringLiteral("17")};
    QStringList guestQuarters{QStringLiteral("19")};
    QString homeFouls = QStringLiteral("3");
    QString guestFouls = QStringLiteral("5");
    // These are player codes, not shirt numbers. g2 is in neither list and so is the one player
    // off the court.
    QStringList homeOnCourt{QStringLiteral("h1"), QStringLiteral("h2")};
    QStringList guestOnCourt{QStringLiteral("g1")};
    // The order counts: rows are numbered from 1 within a team, so h1 and g1 get row 1, h2 and g2
    // row 2.
    std::vector<ScriptPlayer> players{
        {QStringLiteral("h1"), QStringLiteral("KRW"), QStringLiteral("00"),
         QStringLiteral("Mustermann, Max"), 12, 2},
        {QStringLiteral("h2"), QStringLiteral("KRW"), QStringLiteral("7"),
         QStringLiteral("Bäcker, Jörg"), 4, 5},
        {QStringLiteral("g1"), QStringLiteral("OES"), QStringLiteral("23"),
         QStringLiteral("Ölmann, Ändi"), 19, 1},
        {QStringLiteral("g2"), QStringLiteral("OES"), QStringLiteral("4"),
         QStringLiteral("Nowak, Piotr"), 0, 0},
    };
};

// Both texts go into one arg call, which fills the markers in a single pass and does not search
// inserted text for further markers. The value is not escaped, so a script's text must not contain
// "<" or "&".
QString field(const char* name, const QString& value) {
    return QStringLiteral("<%1>%2</%1>").arg(QString::fromLatin1(name), value);
}

QString partials(const QString& name, const QString& code, const QStringList& onCourt,
                 const QStringList& quarters) {
    QString text = QStringLiteral("<PARTIALS>") + field("TEAMNM", name) + field("TEAMCD", code) +
                   field("PLAYING", onCourt.join(u','));
    // Quarters are named from Q1 on, and one that is not in the list gets no element at all rather
    // than a 0. The temporary byte array behind constData lives until the whole statement ends,
    // long enough for field to read it.
    for (int quarter = 0; quarter < quarters.size(); ++quarter)
        text +=
            field(QStringLiteral("Q%1").arg(quarter + 1).toLatin1().constData(), quarters[quarter]);
    return text + QStringLiteral("</PARTIALS>");
}

// Builds a complete reply: the home block, the guest block, the team fouls, then the players in
// script order. TEAMAPERIOD carries the home fouls and TEAMBPERIOD the guest's. Team names and
// codes are fixed here, so a script cannot change them.
QString replyOf(const ScriptGame& game) {
    QString text = QStringLiteral("<dsTV>") +
                   partials(QStringLiteral("Krähenwinkel"), QStringLiteral("KRW"), game.homeOnCourt,
                            game.homeQuarters) +
                   partials(QStringLiteral("Oberes Tal"), QStringLiteral("OES"), game.guestOnCourt,
                            game.guestQuarters) +
                   QStringLiteral("<FOULS>") + field("TEAMAPERIOD", game.homeFouls) +
                   field("TEAMBPERIOD", game.guestFouls) + QStringLiteral("</FOULS>");
    for (const ScriptPlayer& player : game.players)
        text += QStringLiteral("<STATS>") + field("PLYRCD", player.code) +
                field("PLYRNM", player.name) + field("PLYEQP", player.team) +
                field("PLYDRSL", player.number) + field("PNTS", QString::number(player.points)) +
                field("CM", QString::number(player.fouls)) + QStringLiteral("</STATS>");
    return text + QStringLiteral("</dsTV>");
}

// Not XML, so ApplyReply does not let it proceed and documentAfter reports it to the health model
// as unusable.
const QString unavailableReply = QStringLiteral("Service Unavailable");

// The document after the replies, one poll a second, as the window builds it.
QJsonObject documentAfter(const std::vector<QString>& replies, int nameStyle = 0) {
    // Given in UTC because the expected times are read as UTC too. The 123 ms show that the
    // document keeps milliseconds.
    const QDateTime start(QDate(2026, 12, 17), QTime(20, 15, 3, 123), Qt::UTC);
    HealthModel health;
    health.apply(ConnectSucceeded{QStringLiteral("stats:1234")}, start);
    // One game takes all the replies, which lets a case check what an unusable reply keeps and
    // what a shorter list of players removes.
    TXMLData game;
    for (std::size_t poll = 0; poll < replies.size(); ++poll) {
        // The first reply comes at 20:15:03.123 and the fourth at 20:15:06.123. After one usable
        // and three unusable replies the document's time is still 20:15:03.123, that of the last
        // usable one.
        const QDateTime at = start.addSecs(static_cast<qint64>(poll));
        // Changes the game in place; the proceed flag alone decides which of the two events the
        // health model gets.
        const ReplyOutcome outcome = ApplyReply(game, replies[poll]);
        if (outcome.proceed)
            health.apply(ReplyUsable{}, at);
        else
            health.apply(ReplyUnusable{QStringLiteral("kein XML")}, at);
    }
    // The true says that attempts to connect go on, so a link that is down would be named
    // connecting and not disconnected.
    const FeedStatus status{feedLink(health.link(), true), health.colour(), health.lastUsable()};
    // Built once, after the last reply; the states in between are not looked at.
    return feedDocument(game, nameStyle, status);
}

// "home.players.1.points": a value; "home.players#": the array's length.
QJsonValue at(const QJsonObject& document, const QString& path) {
    // Goes one step down per dot: "home.players.1.points" takes the key home, the key players,
    // element 1 and the key points. A key or index that is not there gives an undefined value,
    // which equals no expected figure or text, so a mistyped path fails.
    QJsonValue value = document;
    for (const QString& step : path.split(u'.')) {
        // Ends the walk at once, so it belongs in the last step. A missing array would count as 0,
        // because toArray gives an empty one for it.
        if (step.endsWith(u'#'))
            return value[step.chopped(1)].toArray().size();
        bool index = false;
        // toInt clears the flag for a step that is not a whole number, and that step is then used
        // as a key.
        const int position = step.toInt(&index);
        value = index ? value[position] : value[step];
    }
    return value;
}

using Expected = std::vector<std::pair<const char*, QJsonValue>>;

// One row of the table: the replies are played in order, then the listed paths are compared, and
// the rest of the document is left unchecked. Values are compared with their type, so the number
// 38 does not match the text "38".
struct DocumentCase {
    const char* what;
    std::vector<QString> replies;
    int nameStyle;
    Expected expected;
};

// Starts from a fresh default game at each call, so changes do not add up over the replies of a
// case.
ScriptGame changed(const std::function<void(ScriptGame&)>& change) {
    ScriptGame game;
    change(game);
    return game;
}

TEST(FeedDocument, FollowsTheScriptedGame) {
    const QString first = replyOf({});
    // Rows with one reply check how a new game is read; rows with several check what a later reply
    // changes, keeps or drops. When the code or the whole element of h1 is missing, h2 moves up
    // from row 2 to row 1 and its own code and name must move with it.
    const std::vector<DocumentCase> cases{
        {"the score is the sum of the quarters, the team fouls come from FOULS",
         {first},
         0,
         {{"home.score", 38},
          {"guest.score", 19},
          {"home.fouls", 3},
          {"guest.fouls", 5},
          {"home.name", QJsonValue(QStringLiteral("Krähenwinkel"))},
          {"home.code", QJsonValue(QStringLiteral("KRW"))},
          {"guest.code", QJsonValue(QStringLiteral("OES"))}}},
        {"players are listed per team with the board's rows",
         {first},
         0,
         {{"home.players#", 2},
          {"guest.players#", 2},
          {"home.players.0.row", 1},
          {"home.players.0.number", QJsonValue(QStringLiteral("00"))},
          {"home.players.0.name", QJsonValue(QStringLiteral("Mustermann, Max"))},
          {"home.players.0.points", 12},
          {"home.players.0.fouls", 2},
          {"home.players.0.onCourt", true},
          {"home.players.1.fouls", 5},
          {"guest.players.1.row", 2},
          {"guest.players.1.name", QJsonValue(QStringLiteral("Nowak, Piotr"))},
          {"guest.players.1.onCourt", false}}},
        {"a new score and new team fouls",
         {first, replyOf(changed([](ScriptGame& game) {
              // 21 + 17 + 2 gives the expected 40.
              game.homeQuarters << QStringLiteral("2");
              // Falls from 5 to 0, so a 0 that is sent must replace the older figure.
              game.guestFouls = QStringLiteral("0");
              game.players[0].points = 14;
          }))},
         0,
         {{"home.score", 40}, {"guest.fouls", 0}, {"home.players.0.points", 14}}},
        {"the board's name is cut to its field in the default style",
         {first},
         0,
         {{"home.players.0.boardName", QJsonValue(QStringLiteral("Max Musterman"))},
          {"home.players.1.boardName", QJsonValue(QStringLiteral("Jörg Bäcker"))}}},
        {"the board's name in another style",
         {first},
         3,
         {{"home.players.0.boardName", QJsonValue(QStringLiteral("Mustermann"))},
          {"guest.players.0.boardName", QJsonValue(QStringLiteral("Ölmann"))}}},
        {"a player leaving the court",
         {first, replyOf(changed([](ScriptGame& game) { game.homeOnCourt.removeFirst(); }))},
         0,
         {{"home.players.0.onCourt", false}, {"home.players.1.onCourt", true}}},
        {"a player the server no longer lists is gone",
         {first, replyOf(changed([](ScriptGame& game) { game.players.pop_back(); }))},
         0,
         {{"guest.players#", 1}, {"home.players#", 2}}},
        {"an unusable reply keeps the last figures and the link",
         {first, unavailableReply},
         0,
         {{"home.score", 38},
          {"home.players#", 2},
          {"link", QJsonValue(QStringLiteral("connected"))},
          {"time", QJsonValue(QStringLiteral("2026-12-17T20:15:03.123"))}}},
        {"the periods as the server gives them; one it leaves out is 0",
         {first},
         0,
         {{"home.periods#", 4},
          {"home.periods.0", 21},
          {"home.periods.1", 17},
          {"home.periods.2", 0},
          {"home.periods.3", 0},
          {"guest.periods#", 4},
          {"guest.periods.0", 19},
          {"guest.periods.1", 0}}},
        {"quarters that move keep the score and show in the periods",
         {first, replyOf(changed([](ScriptGame& game) {
              // 20 + 18 is 38 again, as 21 + 17 was: the score cannot show this change, the
              // periods must.
              game.homeQuarters = {QStringLiteral("20"), QStringLiteral("18")};
          }))},
         0,
         {{"home.score", 38}, {"home.periods.0", 20}, {"home.periods.1", 18}}},
        {"each player says the server's code and no captain without the mark",
         {first},
         0,
         {{"home.players.0.code", QJsonValue(QStringLiteral("h1"))},
          {"home.players.1.code", QJsonValue(QStringLiteral("h2"))},
          {"guest.players.0.code", QJsonValue(QStringLiteral("g1"))},
          {"guest.players.1.code", QJsonValue(QStringLiteral("g2"))},
          {"home.players.0.captain", false},
          {"guest.players.1.captain", false}}},
        {"a STATS element without a player code is no player: the next takes its row",
         {replyOf(changed([](ScriptGame& game) { game.players[0].code.clear(); }))},
         0,
         {{"home.players#", 1},
          {"home.players.0.row", 1},
          {"home.players.0.code", QJsonValue(QStringLiteral("h2"))},
          {"home.players.0.name", QJsonValue(QStringLiteral("Bäcker, Jörg"))},
          {"guest.players.0.code", QJsonValue(QStringLiteral("g1"))}}},
        {"a player's code follows the player when the rows move",
         {first,
          replyOf(changed([](ScriptGame& game) { game.players.erase(game.players.begin()); }))},
         0,
         {{"home.players#", 1},
          {"home.players.0.row", 1},
          {"home.players.0.code", QJsonValue(QStringLiteral("h2"))},
          {"home.players.0.points", 4},
          {"guest.players#", 2},
          {"guest.players.1.code", QJsonValue(QStringLiteral("g2"))}}},
        {"the captain's mark that moves to another player",
         {replyOf(changed([](ScriptGame& game) {
              // The first reply marks h1 at the end of the name, the second marks h2 at the front
              // and sends h1 without a mark. The flag must therefore be cleared on one player as
              // well as set on the other.
              game.players[0].name = QStringLiteral("Mustermann, Max (*)");
          })),
          replyOf(changed([](ScriptGame& game) {
              game.players[1].name = QStringLiteral("(*) Bäcker, Jörg");
          }))},
         0,
         {{"home.players.0.captain", false},
          {"home.players.1.captain", true},
          {"home.players.1.name", QJsonValue(QStringLiteral("Bäcker, Jörg"))}}},
        {"three unusable replies in a row: the figures stay, the link is being sought",
         {first, unavailableReply, unavailableReply, unavailableReply},
         0,
         {{"home.score", 38},
          {"guest.players.0.points", 19},
          {"link", QJsonValue(QStringLiteral("connecting"))},
          {"board", QJsonValue(QStringLiteral("amber"))},
          {"time", QJsonValue(QStringLiteral("2026-12-17T20:15:03.123"))}}},
    };
    for (const DocumentCase& test : cases) {
        SCOPED_TRACE(test.what);
        const QJsonObject document = documentAfter(test.replies, test.nameStyle);
        EXPECT_EQ(document[QStringLiteral("version")], 1);
        for (const auto& [path, value] : test.expected) {
            SCOPED_TRACE(path);
            const QJsonValue actual = at(document, QString::fromLatin1(path));
            if (QLatin1String(path) == QLatin1String("time")) {
                // Local time with its offset: the same moment, whatever the machine's zone.
                const QString text = actual.toString();
                // The form is checked apart from the moment, because the parser below would also
                // accept a time ending in Z.
                EXPECT_TRUE(
                    QRegularExpression(
                        QStringLiteral(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}[+-]\d\d:\d\d$)"))
                        .match(text)
                        .hasMatch())
                    << text.toStdString();
                // The expected text gets its Z here, and QDateTime compares moments:
                // 21:15:03.123+01:00 equals 20:15:03.123Z.
                EXPECT_EQ(QDateTime::fromString(text, Qt::ISODateWithMs),
                          QDateTime::fromString(value.toString() + u'Z', Qt::ISODateWithMs));
                // The plain comparison below would fail on the time, as the expected text has no
                // offset.
                continue;
            }
            EXPECT_EQ(actual, value) << QJsonDocument(document).toJson().toStdString();
        }
    }
}

TEST(FeedDocument, HasEveryKeyBeforeTheFirstPoll) {
    // Default game and default status. Whole objects are compared, so a missing key fails and so
    // does an added one; the time must be present as null.
    const QJsonObject document = feedDocument({}, 0, {});
    EXPECT_EQ(document, QJsonDocument::fromJson(R"({
        "version": 1, "time": null, "link": "disconnected", "board": "grey",
        "home": {"name": "", "code": "", "score": 0, "periods": [0, 0, 0, 0], "fouls": 0,
                 "players": []},
        "guest": {"name": "", "code": "", "score": 0, "periods": [0, 0, 0, 0], "fouls": 0,
                  "players": []}})")
                            .object());
}

TEST(FeedDocument, GivesTheCaptainAndTheNameWithoutTheMark) {
    const struct {
        const char* sent;
        const char* name;
        // First name first, then cut to 13 characters: "Max Mustermann" has 14 and loses its last
        // letter. A lone "*" is no mark and stays, so "Max * Mustermann" is cut to "Max *
        // Musterm".
        const char* boardName;
        bool captain;
    } cases[] = {
        {"Mustermann, Max (*)", "Mustermann, Max", "Max Musterman", true},
        {"(*)Mustermann, Max", "Mustermann, Max", "Max Musterman", true},
        {"Mustermann (*), Max", "Mustermann , Max", "Max Musterman", true},
        {"Mustermann, Max", "Mustermann, Max", "Max Musterman", false},
        {"Mustermann, Max *", "Mustermann, Max *", "Max * Musterm", false},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.sent);
        const QJsonObject document = documentAfter({replyOf(changed(
            [&](ScriptGame& game) { game.players[0].name = QString::fromUtf8(test.sent); }))});
        const QJsonObject player = at(document, QStringLiteral("home.players.0")).toObject();
        EXPECT_EQ(player[QStringLiteral("name")].toString(), QString::fromUtf8(test.name));
        EXPECT_EQ(player[QStringLiteral("boardName")].toString(),
                  QString::fromUtf8(test.boardName));
        EXPECT_EQ(player[QStringLiteral("captain")], test.captain);
        // The second home player has no mark in these replies, so the flag must not spread to a
        // teammate.
        EXPECT_EQ(at(document, QStringLiteral("home.players.1.captain")), false);
    }
}

TEST(FeedDocument, NamesTheLinkAsTheStreamShouldSeeIt) {
    // Down is tried with both values of retrying and is the state where it decides: connecting
    // while attempts go on, disconnected otherwise. Off stays disconnected even with retrying set,
    // and Stale is connecting even without it.
    const struct {
        LinkHealth health;
        bool retrying;
        FeedLink link;
    } cases[] = {
        {LinkHealth::Off, true, FeedLink::Disconnected},
        {LinkHealth::Ok, false, FeedLink::Connected},
        {LinkHealth::Stale, false, FeedLink::Connecting},
        {LinkHealth::Down, true, FeedLink::Connecting},
        {LinkHealth::Down, false, FeedLink::Disconnected},
    };
    for (const auto& test : cases) {
        // Packs both inputs into one number for the failure message: an odd one means retrying was
        // set.
        SCOPED_TRACE(static_cast<int>(test.health) * 2 + (test.retrying ? 1 : 0));
        EXPECT_EQ(feedLink(test.health, test.retrying), test.link);
    }
}

TEST(FeedDocument, NamesTheBadgesColour) {
    const std::pair<HealthColour, QString> cases[] = {
        {HealthColour::Grey, QStringLiteral("grey")},
        {HealthColour::Green, QStringLiteral("green")},
        {HealthColour::Amber, QStringLiteral("amber")},
        {HealthColour::Red, QStringLiteral("red")},
    };
    for (const auto& [colour, name] : cases) {
        FeedStatus status;
        // The rest of the status keeps its defaults, so the name can come from this colour alone.
        status.board = colour;
        EXPECT_EQ(feedDocument({}, 0, status)[QStringLiteral("board")].toString(), name);
    }
}

} // namespace
