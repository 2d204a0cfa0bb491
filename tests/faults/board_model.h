#pragma once

#include <ostream>

#include <QByteArray>

#include "tools/boardview/board_feed.h"

/// What the scoreboard shows, as the virtual board decodes it from the bytes it received:
/// every player row and both team-foul counters. A line cut short by a send that gave up is
/// unreadable and changes nothing, as on the board.
class BoardModel {
public:
    /// Takes in received bytes; a line may be split across calls.
    void feed(const QByteArray& bytes) { feed_.feed(bytes); }
    /// Player rows and counters written so far.
    std::size_t size() const;

    /// Whether both show the same rows and counters, however they came to show them.
    bool operator==(const BoardModel& other) const;

    friend void PrintTo(const BoardModel& board, std::ostream* os);

private:
    BoardFeed feed_;
};
