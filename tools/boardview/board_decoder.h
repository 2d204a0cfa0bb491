#pragma once

#include <ostream>
#include <variant>

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// The scoreboard's command lines, read back from the bytes the connector writes.
//
// A player line is: command (4 bytes), jersey, personal fouls, points, on-court mark (1),
// board row (2), name (13), CR. Jersey, fouls and points have no fixed width, so the line
// is read from both ends: the name is the 13 bytes before the CR, the row the 2 before it,
// the on-court mark the byte before that. What remains between the command and the mark is
// split into jersey, fouls and points by trying every split the writer could have made:
//   jersey: two characters as they are, or a space followed by a text of any other length;
//   fouls:  a plain decimal ("-" allowed, no leading zeros);
//   points: a space and a decimal of 9 or less, or a plain decimal of 10 or more.
// Several splits can fit the same bytes ("121215" is 12/1/215 or 12/12/15). The decoder
// then takes the most plausible one: fewest of {jersey not 1 or 2 characters, fouls outside
// 0..9, points outside 0..99}, then the shortest fouls, then the shortest points; and it
// marks the row ambiguous when another split was just as plausible. Rows of 100 or more
// (three characters) are not expected: the board has 14 rows a team.

/// Which side of the board a line addresses.
enum class BoardSide { Home, Guest };

/// One player row as a line sets it.
struct PlayerRowLine {
    BoardSide team = BoardSide::Home;
    QString nr; ///< jersey number without surrounding blanks (blank rows have none)
    int fouls = 0;
    int points = 0;
    bool onCourt = false;
    int row = 0;
    QString name; ///< the 13-character name field, trailing blanks included
    bool ambiguous = false;

    bool operator==(const PlayerRowLine&) const = default;
};

/// One team-foul counter.
struct TeamFoulsLine {
    BoardSide team = BoardSide::Home;
    int fouls = 0;

    bool operator==(const TeamFoulsLine&) const = default;
};

/// The score line (both scores, three characters each on the wire).
struct ScoreLine {
    int home = 0;
    int guest = 0;

    bool operator==(const ScoreLine&) const = default;
};

/// Bytes that are no command line the board knows, with the reason.
struct UndecodableLine {
    QByteArray bytes;
    QString reason;

    bool operator==(const UndecodableLine&) const = default;
};

using BoardLine = std::variant<PlayerRowLine, TeamFoulsLine, ScoreLine, UndecodableLine>;

/// Decodes one command line, its CR included; never throws.
BoardLine decodeBoardLine(QByteArrayView line);

void PrintTo(const PlayerRowLine& line, std::ostream* os);
void PrintTo(const BoardLine& line, std::ostream* os);
