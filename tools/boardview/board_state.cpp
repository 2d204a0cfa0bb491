/*
 * Builds up what the board shows by applying decoded lines one after the other. A line's type
 * decides which part it replaces: a player row, a foul counter or the score. What fits none of
 * these goes into a bounded list of unreadable lines.
 */
#include "tools/boardview/board_state.h"

namespace {

// A row index comes as two characters, so no line can address more rows than this.
constexpr int rowLimit = 100;

} // namespace

BoardState::BoardState() {
    home_.rows.resize(rowsPerTeam);
    guest_.rows.resize(rowsPerTeam);
}

const TeamBoard& BoardState::team(BoardSide team) const {
    return team == BoardSide::Home ? home_ : guest_;
}

TeamBoard& BoardState::side(BoardSide team) {
    return team == BoardSide::Home ? home_ : guest_;
}

void BoardState::apply(const BoardLine& line) {
    // Counted before the type is known, so unreadable lines and rows out of range are included.
    ++linesApplied_;
    if (const auto* row = std::get_if<PlayerRowLine>(&line)) {
        applyRow(*row);
    } else if (const auto* fouls = std::get_if<TeamFoulsLine>(&line)) {
        side(fouls->team).teamFouls = fouls->fouls;
    } else if (const auto* score = std::get_if<ScoreLine>(&line)) {
        score_ = *score;
    } else {
        ++undecodableCount_;
        undecodable_.push_back(std::get<UndecodableLine>(line));
        // Only the list is cut at 200 entries; undecodableCount_ goes on counting.
        if (undecodable_.size() > keptUndecodable)
            undecodable_.pop_front();
    }
}

void BoardState::applyRow(const PlayerRowLine& line) {
    if (line.row < 0 || line.row >= rowLimit)
        return;
    TeamBoard& board = side(line.team);
    // Row 20 on a board of 14 grows it to 21 rows, with 14 to 19 left unwritten.
    if (line.row >= static_cast<int>(board.rows.size()))
        board.rows.resize(line.row + 1);
    board.rows[line.row] = {line.nr,   line.fouls,     line.points, line.onCourt,
                            line.name, line.ambiguous, true};
    lastUpdated_ = BoardRowRef{line.team, line.row};
}

void PrintTo(const BoardRow& row, std::ostream* os) {
    if (!row.written) {
        *os << "(never written)";
        return;
    }
    *os << "#" << row.nr.toStdString() << " fouls " << row.fouls << " points " << row.points
        << (row.onCourt ? " on court" : " bench") << " '" << row.name.toStdString() << "'"
        << (row.ambiguous ? " (ambiguous)" : "");
}
