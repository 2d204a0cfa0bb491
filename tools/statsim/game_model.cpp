/*
 * Simulates a basketball game as a chain of random events drawn from one seeded generator. Each
 * step picks a team, then an event, then its details, and finally counts towards the end of the
 * quarter. Since all choices share the one generator, adding, dropping or reordering a draw
 * changes the rest of the game for a given seed.
 */
#include "tools/statsim/game_model.h"

#include <algorithm>

#include "tools/statsim/dstv_document.h"
#include "tools/statsim/game_roster.h"

namespace {

// Out of 20: points 9, personal foul 6, substitution 5.
constexpr int eventWeights = 20;
constexpr int pointsWeight = 9;
constexpr int foulWeight = 6;

bool isOnCourt(const SimTeam& team, int player) {
    return std::find(team.onCourt.begin(), team.onCourt.end(), player) != team.onCourt.end();
}

// Players at the foul limit are left out, so nobody who has fouled out comes back on court.
std::vector<int> benchPlayers(const SimTeam& team) {
    std::vector<int> bench;
    for (int player = 0; player < static_cast<int>(team.players.size()); ++player)
        if (!isOnCourt(team, player) && team.players[player].fouls < GameModel::foulLimit)
            bench.push_back(player);
    return bench;
}

} // namespace

GameModel::GameModel(GameSettings settings)
    : settings_(settings), random_(settings.seed), home_(homeRoster()), guest_(guestRoster()) {
    // endQuarter() is triggered by an exact match after counting up, so a length of zero would not
    // be matched at the first step and the quarter would run on.
    settings_.stepsPerQuarter = std::max(settings_.stepsPerQuarter, 1);
}

// std::mt19937's sequence is fixed by the standard; the distributions are not, so the
// choices are made from the raw numbers to keep a seed's game the same everywhere.
int GameModel::pick(int count) {
    // The count must be above zero. A raw number of 23 with a count of 5 gives 3.
    return static_cast<int>(random_() % static_cast<unsigned>(count));
}

SimTeam& GameModel::randomTeam() {
    return pick(2) == 0 ? home_ : guest_;
}

GameModel::Event GameModel::nextEvent() {
    const int roll = pick(eventWeights);
    // Rolls 0 to 8 give points, 9 to 14 a foul and 15 to 19 a substitution.
    if (roll < pointsWeight)
        return Event::Points;
    if (roll < pointsWeight + foulWeight)
        return Event::Foul;
    return Event::Substitution;
}

bool GameModel::step() {
    if (finished_)
        return false;
    SimTeam& team = randomTeam();
    switch (nextEvent()) {
    case Event::Points:
        score(team);
        break;
    case Event::Foul:
        foul(team);
        break;
    case Event::Substitution:
        substitute(team, pick(playersOnCourt));
        break;
    }
    ++stepsTaken_;
    if (++stepsInQuarter_ == settings_.stepsPerQuarter)
        endQuarter();
    return true;
}

void GameModel::score(SimTeam& team) {
    const int roll = pick(10);
    // Roll 0 is worth one point, 1 to 7 two points, 8 and 9 three points.
    const int points = roll < 1 ? 1 : roll < 8 ? 2 : 3;
    team.players[team.onCourt[pick(playersOnCourt)]].points += points;
    // Quarters count from 1, the array from 0. Adding the same points to player and team keeps the
    // two sums equal.
    team.quarterPoints[quarter_ - 1] += points;
}

void GameModel::foul(SimTeam& team) {
    const int slot = pick(playersOnCourt);
    SimPlayer& player = team.players[team.onCourt[slot]];
    ++player.fouls;
    ++team.periodFouls;
    // With an empty bench the player stays on and can go beyond the limit; each further foul then
    // tries the substitution again.
    if (player.fouls >= foulLimit)
        substitute(team, slot);
}

void GameModel::substitute(SimTeam& team, int courtSlot) {
    // Listed while the outgoing player still counts as on court, so he cannot be picked to replace
    // himself. An empty list must return early, as pick(0) would divide by zero.
    const std::vector<int> bench = benchPlayers(team);
    if (bench.empty())
        return;
    // The player coming in joins the end of the list, as a new entry on court would.
    team.onCourt.erase(team.onCourt.begin() + courtSlot);
    team.onCourt.push_back(bench[pick(static_cast<int>(bench.size()))]);
}

void GameModel::endQuarter() {
    stepsInQuarter_ = 0;
    if (quarter_ == quarters) {
        // quarter_ stays at the last quarter, which keeps it a valid position for quarterPoints.
        finished_ = true;
        return;
    }
    ++quarter_;
    home_.periodFouls = 0;
    guest_.periodFouls = 0;
}

QString GameModel::document() const {
    return dstvDocument(home_, guest_);
}
