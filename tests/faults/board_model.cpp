#include "board_model.h"

#include <cstdio>

namespace {

constexpr char esc = '\x1b';
constexpr char cr = '\r';
constexpr std::size_t nameBytes = 13;
constexpr std::size_t rowBytes = 2;

// A player line ends with the board row, the 13-byte name and CR, whatever the widths of
// the numbers before them; a team-foul line is addressed by its command letter alone.
std::string placeOf(const std::string& line) {
    const char command = line.size() > 1 ? line[1] : '?';
    if ((command == '`' || command == 'a') && line.size() >= 4 + rowBytes + nameBytes + 1)
        return std::string(1, command) + line.substr(line.size() - 1 - nameBytes - rowBytes, 2);
    if (command == 'b' || command == 'c')
        return std::string(1, command);
    return "unknown " + line;
}

std::string visible(const std::string& line) {
    std::string text;
    for (const char c : line) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == esc) {
            text += "<ESC>";
        } else if (c == cr) {
            text += "<CR>";
        } else if (byte < 0x20 || byte > 0x7E) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "<%02X>", byte);
            text += hex;
        } else {
            text += c;
        }
    }
    return text;
}

} // namespace

void BoardModel::Feed(const QByteArray& bytes) {
    for (const char c : bytes) {
        if (c == esc)
            pending_.assign(1, esc); // whatever was pending never got its CR
        else if (!pending_.empty())
            pending_ += c;
        if (c == cr && !pending_.empty()) {
            take(pending_);
            pending_.clear();
        }
    }
}

void BoardModel::take(const std::string& line) {
    shown_[placeOf(line)] = line;
}

void PrintTo(const BoardModel& board, std::ostream* os) {
    *os << board.shown_.size() << " places shown";
    for (const auto& [place, line] : board.shown_)
        *os << "\n  " << visible(line);
}
