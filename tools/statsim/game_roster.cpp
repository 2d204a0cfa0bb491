/*
 * Builds the two fixed starting teams from literal tables. Both tables go through makeTeam, which
 * derives the player codes, sets points and fouls to zero and puts the first five entries on
 * court, so the order of a table decides who starts.
 */
#include "tools/statsim/game_roster.h"

namespace {

// The jersey is text because "0" and "00" are different numbers on a shirt and would become the
// same integer.
struct RosterEntry {
    const char16_t* jersey;
    const char16_t* name;
};

// The array type rejects more than twelve entries, but a shorter table still compiles and fills
// the rest with null pointers, giving players without name or jersey.
SimTeam makeTeam(const char16_t* name, const char16_t* code,
                 const std::array<RosterEntry, GameModel::playersPerTeam>& entries) {
    SimTeam team;
    team.name = QString::fromUtf16(name);
    team.code = QString::fromUtf16(code);
    int number = 1;
    for (const RosterEntry& entry : entries) {
        // The code comes from the position in the table, not from the jersey: the first home
        // player, jersey 4, becomes "KRW01" and the last "KRW12".
        team.players.push_back(
            {QStringLiteral("%1%2").arg(team.code).arg(number++, 2, 10, QLatin1Char('0')),
             QString::fromUtf16(entry.name), QString::fromUtf16(entry.jersey), 0, 0});
    }
    for (int slot = 0; slot < GameModel::playersOnCourt; ++slot)
        team.onCourt.push_back(slot);
    return team;
}

} // namespace

// Umlauts and ß, a captain's "(*)", one name written "Last, First", names longer than the
// board's 13 characters, and jersey numbers of one and two characters ("0" and "00").
SimTeam homeRoster() {
    return makeTeam(u"TSV Kräherwald", u"KRW",
                    {{{u"4", u"Jörg Bäcker"},
                      {u"5", u"Lukas Hofmann (*)"},
                      {u"6", u"Weiß, Sören"},
                      {u"7", u"Ümit Özdemir"},
                      {u"8", u"Max Mustermann"},
                      {u"9", u"Fabian Krüger"},
                      {u"10", u"Niklas Schäfer"},
                      {u"11", u"Tobias Große"},
                      {u"12", u"Jan-Ole Möller"},
                      {u"13", u"Paul Würth"},
                      {u"14", u"Erik Lößl"},
                      {u"15", u"David Strübing"}}});
}

// Jerseys 7, 11 and 13 also occur in the home team, so a jersey alone does not identify a player
// across both teams; the code does.
SimTeam guestRoster() {
    return makeTeam(u"BG Öhringen-Süd", u"OES",
                    {{{u"0", u"Björn Mählmann"},
                      {u"00", u"Mats Grünberg"},
                      {u"3", u"Timo Jäger (*)"},
                      {u"7", u"Luca Brändle"},
                      {u"11", u"Felix Özkan"},
                      {u"13", u"Nico Hübner"},
                      {u"21", u"Moritz Käßler"},
                      {u"23", u"Simon Vögele"},
                      {u"31", u"Elias Thürmer"},
                      {u"44", u"Leon Dörfler"},
                      {u"55", u"Kai Süß"},
                      {u"99", u"Ben Rößler"}}});
}
