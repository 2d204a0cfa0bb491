/*
 * Turns one line into a typed BoardLine, or into an UndecodableLine that carries the bytes and a
 * reason. decodeBoardLine checks ESC, CR and the minimum length, then picks a reader by the
 * leading bytes; the readers slice at fixed offsets and rely on those checks. For a player line,
 * readingsOf lists the splits of the middle part and the rank in Reading decides between them.
 * Numbers go through canonicalInt, whose strictness keeps the list of splits short. No state is
 * kept between lines, and a failed read is a returned value, not an exception.
 */
#include "tools/boardview/board_decoder.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <vector>

#include "records/windows1252.h"
#include "records/visible_bytes.h"

namespace {

constexpr char esc = '\x1B';
constexpr char cr = '\r';
constexpr qsizetype commandLength = 4;
constexpr qsizetype nameLength = 13;
constexpr qsizetype rowLength = 2;
constexpr qsizetype onCourtLength = 1;
// Shortest jersey (" "), fouls ("0") and points (" 0").
constexpr qsizetype shortestMiddle = 4;
// 4 + 4 + 1 + 2 + 13 + 1 = 25 bytes; at that length the on-court mark is at index 8 and the middle
// part has its minimum of 4 bytes.
constexpr qsizetype shortestPlayerLine =
    commandLength + shortestMiddle + onCourtLength + rowLength + nameLength + 1;
// ESC and backtick, two scores of three characters, CR: 9 bytes, so no score line is as long as a
// player line.
constexpr qsizetype scoreLineLength = 2 + 3 + 3 + 1;

/// A decimal as the writer prints it: "-" only before a non-zero value, no leading zeros.
std::optional<int> canonicalInt(QByteArrayView text) {
    const bool negative = text.startsWith('-');
    const QByteArrayView digits = negative ? text.sliced(1) : text;
    // A lone "-" leaves no digits and ends here. Ten digits are enough for every int and cannot
    // overflow the long long below.
    if (digits.isEmpty() || digits.size() > 10)
        return std::nullopt;
    if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    if (digits.size() > 1 && digits.front() == '0')
        return std::nullopt;
    if (negative && digits == "0")
        return std::nullopt;
    long long value = 0;
    for (char c : digits)
        value = value * 10 + (c - '0');
    if (negative)
        value = -value;
    // Ten digits can still exceed an int: "2147483648" is refused, "-2147483648" is kept.
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(value);
}

// Undoes the writer's padding: "12" stays, " 7" gives "7", a lone space gives an empty jersey, and
// " 12" is refused. The result is a view into the line's bytes.
std::optional<QByteArrayView> jerseyFrom(QByteArrayView field) {
    if (field.size() == 2)
        return field.front() == ' ' ? field.sliced(1) : field;
    // Any other length carries the space put in front; a two-character number never does.
    if (field.isEmpty() || field.front() != ' ' || field.size() == 3)
        return std::nullopt;
    return field.sliced(1);
}

// " 7" gives 7 and "12" gives 12, while "7" and " 12" are refused. Only the upper bound is checked
// after a space, so " -3" gives -3.
std::optional<int> pointsFrom(QByteArrayView field) {
    if (field.startsWith(' ')) {
        const auto value = canonicalInt(field.sliced(1));
        return value && *value <= 9 ? value : std::nullopt;
    }
    const auto value = canonicalInt(field);
    return value && *value >= 10 ? value : std::nullopt;
}

struct Reading {
    QByteArrayView jersey;
    int fouls = 0;
    int points = 0;
    qsizetype foulsLength = 0;
    qsizetype pointsLength = 0;

    // Counts the fields outside their usual range, 0 to 3. A blank jersey counts as one, so a
    // blank row is still readable but loses to a split with a usual jersey.
    int implausibility() const {
        const qsizetype shown = jersey.trimmed().size();
        return (shown < 1 || shown > 2 ? 1 : 0) + (fouls < 0 || fouls > 9 ? 1 : 0) +
               (points < 0 || points > 99 ? 1 : 0);
    }
    // Compared left to right. Within one middle part the two lengths also fix the jersey's length,
    // so no two readings share a rank.
    auto rank() const { return std::tuple(implausibility(), foulsLength, pointsLength); }
};

// For "121215" a one-byte jersey fails for want of a space, "12" leaves "1215", which gives fouls
// 1 with points 215 and fouls 12 with points 15, and "121" fails again: two readings.
std::vector<Reading> readingsOf(QByteArrayView middle) {
    std::vector<Reading> readings;
    // The 3 keeps one byte for fouls and two for points, their shortest forms; the inner loop
    // keeps the same two.
    for (qsizetype jerseyLength = 1; jerseyLength + 3 <= middle.size(); ++jerseyLength) {
        const auto jersey = jerseyFrom(middle.first(jerseyLength));
        if (!jersey)
            continue;
        const QByteArrayView rest = middle.sliced(jerseyLength);
        for (qsizetype foulsLength = 1; foulsLength + 2 <= rest.size(); ++foulsLength) {
            const auto fouls = canonicalInt(rest.first(foulsLength));
            const auto points = pointsFrom(rest.sliced(foulsLength));
            if (fouls && points)
                readings.push_back(
                    {*jersey, *fouls, *points, foulsLength, rest.size() - foulsLength});
        }
    }
    return readings;
}

// Expects the two-byte field: " 3" gives 3 and "12" gives 12, while "03" and "-5" are refused.
std::optional<int> rowFrom(QByteArrayView field) {
    if (field.front() == ' ') {
        const auto value = canonicalInt(field.sliced(1));
        return value && *value >= 0 && *value <= 9 ? value : std::nullopt;
    }
    const auto value = canonicalInt(field);
    return value && *value >= 10 ? value : std::nullopt;
}

UndecodableLine undecodable(QByteArrayView line, const char* reason) {
    return {line.toByteArray(), QString::fromUtf8(reason)};
}

BoardLine decodePlayerLine(QByteArrayView line, BoardSide team) {
    if (line.size() < shortestPlayerLine)
        return undecodable(line, "Spielerzeile zu kurz");
    // The offsets count back from the CR, and the length check above keeps them all inside the
    // line.
    const qsizetype nameAt = line.size() - 1 - nameLength;
    const qsizetype rowAt = nameAt - rowLength;
    const qsizetype onCourtAt = rowAt - onCourtLength;
    const char onCourt = line[onCourtAt];
    if (onCourt != '0' && onCourt != '1')
        return undecodable(line, "Feldmarke ist weder 0 noch 1");
    const auto row = rowFrom(line.sliced(rowAt, rowLength));
    if (!row)
        return undecodable(line, "Zeilennummer unlesbar");
    std::vector<Reading> readings =
        readingsOf(line.sliced(commandLength, onCourtAt - commandLength));
    if (readings.empty())
        return undecodable(line, "Nummer, Fouls und Punkte unlesbar");
    std::stable_sort(readings.begin(), readings.end(),
                     [](const Reading& a, const Reading& b) { return a.rank() < b.rank(); });
    const Reading& best = readings.front();
    PlayerRowLine decoded;
    decoded.team = team;
    decoded.nr = decodeWindows1252(best.jersey).trimmed();
    decoded.fouls = best.fouls;
    decoded.points = best.points;
    decoded.onCourt = onCourt == '1';
    decoded.row = *row;
    decoded.name = decodeWindows1252(line.sliced(nameAt, nameLength));
    // After the sort the second reading is the closest rival. For "121215" both readings have one
    // implausible field, so the shorter fouls win with 12/1/215 and the row is marked ambiguous.
    decoded.ambiguous =
        readings.size() > 1 && readings[1].implausibility() == best.implausibility();
    return decoded;
}

BoardLine decodeTeamFoulsLine(QByteArrayView line, BoardSide team) {
    // Drops the three command bytes and the CR. A line of just those four bytes leaves an empty
    // field, which canonicalInt refuses.
    const auto fouls = canonicalInt(line.sliced(3, line.size() - 4));
    if (!fouls)
        return undecodable(line, "Teamfouls unlesbar");
    return TeamFoulsLine{team, *fouls};
}

// Strips the leading blanks: "  7" gives 7, and a field of blanks alone gives nothing.
std::optional<int> scoreFrom(QByteArrayView field) {
    qsizetype blanks = 0;
    while (blanks < field.size() && field[blanks] == ' ')
        ++blanks;
    return canonicalInt(field.sliced(blanks));
}

BoardLine decodeScoreLine(QByteArrayView line) {
    const auto home = scoreFrom(line.sliced(2, 3));
    const auto guest = scoreFrom(line.sliced(5, 3));
    if (!home || !guest)
        return undecodable(line, "Spielstand unlesbar");
    return ScoreLine{*home, *guest};
}

} // namespace

BoardLine decodeBoardLine(QByteArrayView line) {
    if (line.isEmpty() || line.front() != esc)
        return undecodable(line, "beginnt nicht mit ESC");
    if (line.back() != cr)
        return undecodable(line, "endet nicht mit CR");
    // Must come before the comparisons below, since first() needs that many bytes to be there.
    if (line.size() < commandLength)
        return undecodable(line, "unbekannter Befehl");
    // Home player rows and the score line share the backtick, so a line of exactly 9 bytes is left
    // for the score check further down.
    if (line.first(commandLength) == "\x1B` 0" && line.size() != scoreLineLength)
        return decodePlayerLine(line, BoardSide::Home);
    // The literal is split because a hex escape takes every hex digit that follows: "\x1Ba" would
    // be read as one escape.
    if (line.first(commandLength) == "\x1B"
                                     "a 0")
        return decodePlayerLine(line, BoardSide::Guest);
    if (line.first(3) == "\x1B"
                         "b ")
        return decodeTeamFoulsLine(line, BoardSide::Home);
    if (line.first(3) == "\x1B"
                         "c ")
        return decodeTeamFoulsLine(line, BoardSide::Guest);
    if (line[1] == '`' && line.size() == scoreLineLength)
        return decodeScoreLine(line);
    return undecodable(line, "unbekannter Befehl");
}

void PrintTo(const PlayerRowLine& line, std::ostream* os) {
    *os << (line.team == BoardSide::Home ? "home" : "guest") << " row " << line.row << " #"
        << line.nr.toStdString() << " fouls " << line.fouls << " points " << line.points
        << (line.onCourt ? " on court" : " bench") << " '" << line.name.toStdString() << "'"
        << (line.ambiguous ? " (ambiguous)" : "");
}

void PrintTo(const BoardLine& line, std::ostream* os) {
    if (const auto* row = std::get_if<PlayerRowLine>(&line)) {
        PrintTo(*row, os);
    } else if (const auto* fouls = std::get_if<TeamFoulsLine>(&line)) {
        *os << (fouls->team == BoardSide::Home ? "home" : "guest") << " team fouls "
            << fouls->fouls;
    } else if (const auto* score = std::get_if<ScoreLine>(&line)) {
        *os << "score " << score->home << ":" << score->guest;
    } else {
        // The three checks above leave UndecodableLine as the only alternative.
        const auto& bad = std::get<UndecodableLine>(line);
        *os << "undecodable (" << bad.reason.toStdString()
            << "): " << visibleBytes(bad.bytes).toStdString();
    }
}
