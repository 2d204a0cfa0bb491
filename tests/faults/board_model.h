#pragma once

#include <map>
#include <ostream>
#include <string>

#include <QByteArray>

/// What the scoreboard shows, rebuilt from the bytes it received: the last line written to
/// each player row of each team and to each team-foul counter. A line cut short by a send
/// that gave up is dropped when the next line's ESC arrives, as the board would drop it.
class BoardModel {
public:
    /// Takes in received bytes; a line may be split across calls.
    void Feed(const QByteArray& bytes);
    /// Player rows and counters shown.
    std::size_t size() const { return shown_.size(); }

    bool operator==(const BoardModel& other) const { return shown_ == other.shown_; }

    friend void PrintTo(const BoardModel& board, std::ostream* os);

private:
    void take(const std::string& line);

    std::map<std::string, std::string> shown_; // where on the board -> the line shown there
    std::string pending_;
};
