/*
 * Resets the snapshot and prints it as readable text. Printing a snapshot writes both teams with
 * their periods, then one indented line for each row through the row's own PrintTo.
 */
#include "game/snapshot.h"

void clearSnapshot(TXMLData& data) {
    // Assigning a fresh value also covers fields added later, as long as they have a default.
    data = TXMLData{};
}

void PrintTo(const TPlayer& row, std::ostream* os) {
    *os << "{Name=\"" << row.Name.toStdString() << "\" Code=\"" << row.Code.toStdString()
        << "\" Nr=\"" << row.Nr.toStdString() << "\" Fouls=" << row.Fouls << " Score=" << row.Score
        << (row.Active ? " Active" : "") << (row.Changed ? " Changed" : "")
        << (row.Found ? " Found" : "") << " playerCode=\"" << row.playerCode.toStdString() << "\""
        << (row.captain ? " Captain" : "") << "}";
}

namespace {

void printPeriods(const PeriodScores& periods, std::ostream* os) {
    const char* separator = " (";
    // The separator opens the bracket once and is a plus from then on: 20, 15, 0 and 7 print as "
    // (20+15+0+7)".
    for (const std::int32_t points : periods) {
        *os << separator << points;
        separator = "+";
    }
    *os << ")";
}

} // namespace

void PrintTo(const TXMLData& data, std::ostream* os) {
    *os << "{Home \"" << data.TeamHomeName.toStdString() << "\"/\""
        << data.TeamHomeCode.toStdString() << "\" " << data.TeamHomeScore;
    printPeriods(data.teamHomePeriods, os);
    *os << " fouls " << data.TeamHomeFouls << "; Guest \"" << data.TeamGuestName.toStdString()
        << "\"/\"" << data.TeamGuestCode.toStdString() << "\" " << data.TeamGuestScore;
    printPeriods(data.teamGuestPeriods, os);
    *os << " fouls " << data.TeamGuestFouls << "; rows:";
    for (const TPlayer& row : data.Player) {
        *os << "\n  ";
        PrintTo(row, os);
    }
    *os << "}";
}
