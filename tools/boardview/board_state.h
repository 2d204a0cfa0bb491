#pragma once

#include <deque>
#include <optional>
#include <vector>

#include "tools/boardview/board_decoder.h"

/// One player row as the board shows it.
struct BoardRow {
    QString nr;
    int fouls = 0;
    int points = 0;
    bool onCourt = false;
    QString name;
    bool ambiguous = false;
    bool written = false; ///< false until a line addressed the row

    bool operator==(const BoardRow&) const = default;
};

void PrintTo(const BoardRow& row, std::ostream* os);

/// One side of the board.
struct TeamBoard {
    std::vector<BoardRow> rows;
    std::optional<int> teamFouls;
};

/// Which row a line changed last.
struct BoardRowRef {
    BoardSide team = BoardSide::Home;
    int row = 0;

    bool operator==(const BoardRowRef&) const = default;
};

/// What the scoreboard shows after the lines it received: 14 rows a team (more when a
/// line addresses a higher row), the team-foul counters, the score and what was unreadable.
class BoardState {
public:
    static constexpr int rowsPerTeam = 14;
    static constexpr std::size_t keptUndecodable = 200;

    BoardState();

    /// Applies one decoded line.
    void apply(const BoardLine& line);

    const TeamBoard& team(BoardSide team) const;
    std::optional<ScoreLine> score() const { return score_; }
    std::optional<BoardRowRef> lastUpdated() const { return lastUpdated_; }
    /// The most recent undecodable lines, oldest first.
    const std::deque<UndecodableLine>& undecodable() const { return undecodable_; }
    int undecodableCount() const { return undecodableCount_; }
    int linesApplied() const { return linesApplied_; }

private:
    void applyRow(const PlayerRowLine& line);
    TeamBoard& side(BoardSide team);

    TeamBoard home_;
    TeamBoard guest_;
    std::optional<ScoreLine> score_;
    std::optional<BoardRowRef> lastUpdated_;
    std::deque<UndecodableLine> undecodable_;
    int undecodableCount_ = 0;
    int linesApplied_ = 0;
};
