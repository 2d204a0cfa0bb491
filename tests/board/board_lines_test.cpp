/*
 * Pins down the bytes of a player's row and of a team's foul counter, the lines the connector
 * sends to the board. A table of player rows goes through playerLine with each Windows-1252
 * converter that windows1252Texts offers, so a case holds only if they all give the same bytes.
 * The foul counters need no converter and have a table of their own. Both tests compare through
 * visibleBytes, so that a mismatch shows its control bytes in readable form.
 */
#include <gtest/gtest.h>

#include "board/board_lines.h"
#include "board/windows1252_texts.h"
#include "support/qt_printing.h"
#include "records/visible_bytes.h"

namespace {

// One call of playerLine and the bytes it must give. Board row and spelled name stand apart from
// the player's data because playerLine takes them as arguments of their own.
struct PlayerLineCase {
    const char* what;
    BoardTeam team;
    const char* nr;
    int fouls;
    int score;
    bool active;
    int boardRow;
    QString spelledName;
    QByteArray expected;
};

// Leaves Name and Code at their defaults; the name in the line comes from spelledName alone.
TPlayer rowOf(const PlayerLineCase& c) {
    TPlayer row;
    row.Nr = QString::fromUtf8(c.nr);
    row.Fouls = c.fouls;
    row.Score = c.score;
    row.Active = c.active;
    return row;
}

QString utf8(const char* text) {
    return QString::fromUtf8(text);
}

const QByteArray home("\x1B` 0");
// The literal is split because a hex escape takes in every hex digit that follows, and "a" is one.
// The grave accent in the home prefix is not, so that literal stays whole.
const QByteArray guest("\x1B"
                       "a 0");

} // namespace

// The names below are Windows-1252's: on Windows also where the ANSI code page is UTF-8 or
// Japanese, whose letters would otherwise take two bytes or more and be cut in half.
TEST(PlayerLine, SpellsEveryFieldByteForByte) {
    // After the four-byte prefix come jersey number, fouls, score, active digit, board row, a
    // 13-byte name and CR. The first case gives " 7", "2", "15", "1", " 3", "Max Musterman" and
    // CR, 26 bytes in all. A number shorter than two characters and a score or row below 10 get
    // one space in front, and none of them is cut: an empty number leaves 25 bytes, score 100
    // makes 27 and -3 becomes " -3". Fouls get no space, so 10 fouls shift the rest by one byte.
    const PlayerLineCase cases[] = {
        {"home row, worked example", BoardTeam::Home, "7", 2, 15, true, 3, utf8("Max Mustermann"),
         QByteArray::fromHex("1B602030"
                             "2037"
                             "32"
                             "3135"
                             "31"
                             "2033"
                             "4D6178204D75737465726D616E"
                             "0D")},
        {"guest row, worked example", BoardTeam::Guest, "12", 4, 8, false, 10,
         utf8("M. Mustermann"),
         QByteArray::fromHex("1B612030"
                             "3132"
                             "34"
                             "2038"
                             "30"
                             "3130"
                             "4D2E204D75737465726D616E6E"
                             "0D")},
        {"guest padding row, worked example", BoardTeam::Guest, "  ", 0, 0, false, 12, QString(),
         QByteArray::fromHex("1B612030"
                             "2020"
                             "30"
                             "2030"
                             "30"
                             "3132"
                             "20202020202020202020202020"
                             "0D")},
        {"no jersey number", BoardTeam::Home, "", 0, 0, false, 0, utf8("A"),
         home + " 0 00 0A            \r"},
        {"one-character jersey number", BoardTeam::Home, "5", 0, 0, false, 0, utf8("A"),
         home + " 50 00 0A            \r"},
        {"three-character jersey number", BoardTeam::Home, "100", 0, 0, false, 0, utf8("A"),
         home + " 1000 00 0A            \r"},
        {"9 points", BoardTeam::Home, "10", 1, 9, true, 1, utf8("A"),
         home + "101 91 1A            \r"},
        {"10 points", BoardTeam::Home, "10", 1, 10, true, 1, utf8("A"),
         home + "101101 1A            \r"},
        {"3-digit points", BoardTeam::Home, "10", 1, 100, true, 1, utf8("A"),
         home + "1011001 1A            \r"},
        {"negative points", BoardTeam::Home, "10", 1, -3, true, 1, utf8("A"),
         home + "101 -31 1A            \r"},
        {"10 fouls", BoardTeam::Guest, "10", 10, 0, false, 1, utf8("A"),
         guest + "1010 00 1A            \r"},
        {"15th row of a team", BoardTeam::Guest, "10", 0, 0, false, 14, utf8("A"),
         guest + "100 0014A            \r"},
        {"umlauts and sharp s, cut to 13", BoardTeam::Home, "10", 0, 0, false, 0,
         utf8("Müller-Lüdenscheiß"),
         home + "100 00 0M\xFCller-L\xFC"
                "dens\r"},
        {"one byte a letter, so the field ends with a whole letter", BoardTeam::Guest, "4", 0, 0,
         false, 0, utf8("Zoë Ångström"), guest + " 40 00 0Zo\xEB \xC5ngstr\xF6m \r"},
        {"letters outside the code page become their nearest letter", BoardTeam::Home, "10", 0, 0,
         false, 0, utf8("Łukasz Żółć"), home + "100 00 0Lukasz Z\xF3lc  \r"},
        {"a character with no near letter becomes ?", BoardTeam::Home, "10", 0, 0, false, 0,
         utf8("李 Wei"), home + "100 00 0? Wei        \r"},
        {"euro sign and oe ligature exist in the code page", BoardTeam::Home, "10", 0, 0, false, 0,
         utf8("€ Œuvre"), home + "100 00 0\x80 \x8Cuvre      \r"},
        {"a ligature spelled out keeps the field at 13 bytes", BoardTeam::Home, "10", 0, 0, false,
         0, utf8("ﬁeldﬁeldﬁeld!"), home + "100 00 0fieldfieldfie\r"},
        {"a short name with a ligature is filled to 13 bytes", BoardTeam::Home, "10", 0, 0, false,
         0, utf8("Aﬁ"), home + "100 00 0Afi          \r"},
        {"a mark that converts to nothing is made up with a space", BoardTeam::Home, "10", 0, 0,
         false, 0, utf8("Zoe\xCC\x88"), home + "100 00 0Zoe          \r"},
        {"a character cut in half by the field", BoardTeam::Home, "10", 0, 0, false, 0,
         utf8("ABCDEFGHIJKL😀"), home + "100 00 0ABCDEFGHIJKL?\r"},
        {"control characters from the server cannot frame a command of their own", BoardTeam::Home,
         "1\x1B", 0, 0, false, 0,
         utf8("Max\rMu\x1B"
              "b 9\x7F"),
         home + "1 0 00 0Max Mu b 9   \r"},
    };
    for (const Windows1252Text& text : windows1252Texts()) {
        SCOPED_TRACE(text.system);
        for (const PlayerLineCase& c : cases) {
            SCOPED_TRACE(c.what);
            // The name is measured in converted bytes: the ligature case has 13 characters, spells
            // out to 16 bytes and is cut to "fieldfieldfie".
            EXPECT_EQ(
                visibleBytes(playerLine(c.team, rowOf(c), c.boardRow, c.spelledName, *text.ansi)),
                visibleBytes(c.expected));
        }
    }
}

// The letter picks the team, b for home and c for guest. The count follows after one space without
// padding, so 3 gives "b 3" and 10 gives "c 10", each between ESC and CR.
TEST(TeamFoulLine, SetsEachTeamsCounter) {
    const struct {
        BoardTeam team;
        int fouls;
        QByteArray expected;
    } cases[] = {
        {BoardTeam::Home, 3, QByteArray::fromHex("1B6220330D")},
        {BoardTeam::Guest, 10, QByteArray::fromHex("1B632031300D")},
        {BoardTeam::Home, 0,
         QByteArray("\x1B"
                    "b 0\r")},
        {BoardTeam::Guest, -1,
         QByteArray("\x1B"
                    "c -1\r")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fouls);
        EXPECT_EQ(visibleBytes(teamFoulLine(c.team, c.fouls)), visibleBytes(c.expected));
    }
}
