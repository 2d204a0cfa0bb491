/*
 * Counts, compares and prints what the decoded board shows, walking the home side first and then
 * the guest side each time. All three work on the state the feed has reached by then, so bytes
 * still unread in a device don't show up here. PrintTo lets a failed comparison list both boards
 * row by row.
 */
#include "board_model.h"

namespace {

constexpr BoardSide sides[] = {BoardSide::Home, BoardSide::Guest};

} // namespace

std::size_t BoardModel::size() const {
    std::size_t shown = 0;
    for (const BoardSide side : sides) {
        const TeamBoard& team = feed_.board().team(side);
        for (const BoardRow& row : team.rows)
            shown += row.written ? 1 : 0;
        // Presence counts, not the value: a counter written as 0 adds one. With 14 written rows on
        // each side and both counters the sum is 2 * 14 + 2 = 30.
        shown += team.teamFouls ? 1 : 0;
    }
    return shown;
}

bool BoardModel::operator==(const BoardModel& other) const {
    for (const BoardSide side : sides) {
        const TeamBoard& mine = feed_.board().team(side);
        const TeamBoard& theirs = other.feed_.board().team(side);
        if (mine.rows != theirs.rows || mine.teamFouls != theirs.teamFouls)
            return false;
    }
    return true;
}

void PrintTo(const BoardModel& board, std::ostream* os) {
    *os << board.size() << " rows and counters shown";
    for (const BoardSide side : sides) {
        const TeamBoard& team = board.feed_.board().team(side);
        const char* name = side == BoardSide::Home ? "home" : "guest";
        for (std::size_t row = 0; row < team.rows.size(); ++row) {
            *os << "\n  " << name << " row " << row << ": ";
            PrintTo(team.rows[row], os);
        }
        *os << "\n  " << name << " team fouls: "
            << (team.teamFouls ? std::to_string(*team.teamFouls) : std::string("(never written)"));
    }
}
