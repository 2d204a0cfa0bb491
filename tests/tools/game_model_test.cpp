/*
 * Plays simulated games step by step and checks the model against its own XML document and against
 * the rules of basketball. A small reader here parses the document back into the model's types
 * without using the writer's code, so an error in writing shows up as a difference. Other tests
 * compare models built from seeds, or each state with a copy of the one before. A model is built
 * from a seed and the number of steps per quarter.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include <QStringList>
#include <pugixml.hpp>

#include "tools/statsim/dstv_document.h"
#include "tools/statsim/game_model.h"

namespace {

QString textOf(pugi::xml_node node, const char* child) {
    // A missing element reads as empty text, not as an error, so a missing name shows up only when
    // the teams are compared.
    return QString::fromUtf8(node.child(child).text().get());
}

int numberOf(pugi::xml_node node, const char* child) {
    bool ok = false;
    // Missing or malformed text fails the test but still returns 0, and the reading goes on.
    const int value = textOf(node, child).toInt(&ok);
    EXPECT_TRUE(ok) << child << " is not a number";
    return value;
}

// Reads a document back, independently of the writer, into the model's own shape.
std::pair<SimTeam, SimTeam> readDocument(const QString& text) {
    pugi::xml_document document;
    const QByteArray bytes = text.toUtf8();
    EXPECT_TRUE(document.load_buffer(bytes.constData(), bytes.size()));
    const pugi::xml_node root = document.child("dsTV");
    EXPECT_TRUE(root) << "root is not dsTV";
    SimTeam teams[2];
    QStringList playing[2];
    int at = 0;
    for (pugi::xml_node partials : root.children("PARTIALS")) {
        // The first PARTIALS element is taken as home and the second as guest. The counter has
        // already moved on when the line-up is stored below, hence the minus one there.
        SimTeam& team = teams[at++];
        team.name = textOf(partials, "TEAMNM");
        team.code = textOf(partials, "TEAMCD");
        const char* quarters[] = {"Q1", "Q2", "Q3", "Q4"};
        for (int q = 0; q < 4; ++q)
            team.quarterPoints[q] = numberOf(partials, quarters[q]);
        playing[at - 1] = textOf(partials, "PLAYING").split(u',');
    }
    EXPECT_EQ(at, 2);
    // One shared element carries the period fouls of both teams, A for home and B for guest.
    EXPECT_EQ(std::distance(root.children("FOULS").begin(), root.children("FOULS").end()), 1);
    teams[0].periodFouls = numberOf(root.child("FOULS"), "TEAMAPERIOD");
    teams[1].periodFouls = numberOf(root.child("FOULS"), "TEAMBPERIOD");
    for (pugi::xml_node stats : root.children("STATS")) {
        // Players are assigned by team code, and any code other than the home team's lands with
        // the guests. A wrong code therefore shows up as a roster difference.
        SimTeam& team = textOf(stats, "PLYEQP") == teams[0].code ? teams[0] : teams[1];
        // The braces fill the player by position, so this order has to follow the struct's fields.
        team.players.push_back({textOf(stats, "PLYRCD"), textOf(stats, "PLYRNM"),
                                textOf(stats, "PLYDRSL"), numberOf(stats, "PNTS"),
                                numberOf(stats, "CM")});
    }
    // Runs after all players are read, because it turns codes into positions in the roster. With
    // players a, b, c the list "c,a" becomes 2, 0, keeping its order. An unknown code, or the
    // single empty one that an empty list splits into, becomes -1, which is no valid position and
    // so can't pass for a player.
    for (int t = 0; t < 2; ++t)
        for (const QString& code : playing[t]) {
            const auto& players = teams[t].players;
            const auto it = std::find_if(players.begin(), players.end(),
                                         [&](const SimPlayer& p) { return p.code == code; });
            teams[t].onCourt.push_back(it == players.end() ? -1 : int(it - players.begin()));
        }
    return {teams[0], teams[1]};
}

int total(const SimTeam& team) {
    int sum = 0;
    for (int points : team.quarterPoints)
        sum += points;
    return sum;
}

TEST(GameModel, PlaysTheSameGameForTheSameSeed) {
    GameModel first({7, 10});
    GameModel second({7, 10});
    GameModel other({8, 10});
    bool differs = false;
    // All three models advance together. The equal seeds must agree after each step, while the
    // other seed needs to differ just once.
    while (first.step()) {
        second.step();
        other.step();
        ASSERT_EQ(first.document(), second.document()) << "step " << first.stepsTaken();
        differs = differs || first.document() != other.document();
    }
    EXPECT_TRUE(differs) << "another seed should give another game";
}

TEST(GameModel, EveryDocumentSaysWhatTheModelHolds) {
    GameModel game({3, 12});
    // The loop tests its condition last, so the document from before the first step is checked as
    // well.
    do {
        SCOPED_TRACE(game.stepsTaken());
        const auto [home, guest] = readDocument(game.document());
        EXPECT_EQ(home, game.home());
        EXPECT_EQ(guest, game.guest());
        EXPECT_TRUE(isDstvDocument(game.document()));
    } while (game.step());
}

TEST(GameModel, RunsFourQuartersWithTheRulesOfTheGame) {
    constexpr int stepsPerQuarter = 25;
    GameModel game({11, stepsPerQuarter});
    // A full copy of the model, renewed at the end of each round, so every check compares two
    // neighbouring steps.
    GameModel before = game;
    std::set<std::vector<int>> lineups;
    int quarterChanges = 0;
    while (game.step()) {
        SCOPED_TRACE(game.stepsTaken());
        // With 25 steps to a quarter, step 24 is still in quarter 1 and step 25 opens quarter 2.
        // Step 100 would give 5, which the minimum holds at 4.
        EXPECT_EQ(game.quarter(), std::min(game.stepsTaken() / stepsPerQuarter + 1, 4));
        const bool newQuarter = game.quarter() != before.quarter();
        quarterChanges += newQuarter ? 1 : 0;
        for (const bool isHome : {true, false}) {
            const SimTeam& team = isHome ? game.home() : game.guest();
            const SimTeam& was = isHome ? before.home() : before.guest();
            int playerPoints = 0;
            for (std::size_t p = 0; p < team.players.size(); ++p) {
                EXPECT_GE(team.players[p].points, was.players[p].points);
                EXPECT_GE(team.players[p].fouls, was.players[p].fouls);
                EXPECT_LE(team.players[p].fouls, GameModel::foulLimit);
                playerPoints += team.players[p].points;
            }
            EXPECT_EQ(playerPoints, total(team));
            // The set drops duplicates, so its size also proves that no player is on court twice.
            const std::set<int> onCourt(team.onCourt.begin(), team.onCourt.end());
            EXPECT_EQ(onCourt.size(), static_cast<std::size_t>(GameModel::playersOnCourt));
            // Whoever reaches the limit must be replaced within the same step, since this is
            // checked after each one.
            for (int player : team.onCourt)
                EXPECT_LT(team.players[player].fouls, GameModel::foulLimit);
            if (newQuarter) {
                // The step that opens a quarter must itself leave the count at zero; fouls from it
                // may not carry into the new period.
                EXPECT_EQ(team.periodFouls, 0) << "team fouls start again each quarter";
            } else {
                EXPECT_GE(team.periodFouls, was.periodFouls);
            }
            // Line-ups of both teams go into one set, and the same players in another order count
            // as a new entry.
            lineups.insert(team.onCourt);
        }
        before = game;
    }
    EXPECT_TRUE(game.finished());
    EXPECT_EQ(game.stepsTaken(), 4 * stepsPerQuarter);
    EXPECT_EQ(quarterChanges, 3);
    EXPECT_GT(lineups.size(), 10u) << "substitutions should change who is on court";
    EXPECT_GT(total(game.home()) + total(game.guest()), 50);
    const QString finalDocument = game.document();
    // Stepping a finished game must report false and leave the document as it was, so a caller may
    // go on asking.
    EXPECT_FALSE(game.step());
    EXPECT_EQ(game.document(), finalDocument);
}

TEST(GameModel, RostersCarryTheNamesTheBoardMustCopeWith) {
    const GameModel game;
    QStringList names;
    for (const SimTeam* team : {&game.home(), &game.guest()}) {
        EXPECT_EQ(team->players.size(), static_cast<std::size_t>(GameModel::playersPerTeam));
        for (const SimPlayer& player : team->players)
            names << player.name;
    }
    // One fitting name in either roster is enough for each check.
    const auto any = [&](auto predicate) {
        return std::any_of(names.begin(), names.end(), predicate);
    };
    EXPECT_TRUE(any(
        [](const QString& n) { return n.contains(u'ä') || n.contains(u'ö') || n.contains(u'ü'); }));
    EXPECT_TRUE(any([](const QString& n) { return n.contains(u'ß'); }));
    EXPECT_TRUE(any([](const QString& n) { return n.contains(QStringLiteral("(*)")); }));
    EXPECT_TRUE(any([](const QString& n) { return n.contains(QStringLiteral(", ")); }));
    // The board's name field holds 13 characters, so at least one name has to be too long for it.
    EXPECT_TRUE(any([](const QString& n) { return n.size() > 13; }));
}

} // namespace
