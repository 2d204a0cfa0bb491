#include "game/snapshot.h"

void clearSnapshot(TXMLData& data) {
    data.Player.clear();
    data.TeamHomeName.clear();
    data.TeamHomeCode.clear();
    data.TeamHomeScore = 0;
    data.TeamHomeFouls = 0;
    data.TeamGuestName.clear();
    data.TeamGuestCode.clear();
    data.TeamGuestScore = 0;
    data.TeamGuestFouls = 0;
}

void PrintTo(const TPlayer& row, std::ostream* os) {
    *os << "{Name=\"" << row.Name.toStdString() << "\" Code=\"" << row.Code.toStdString()
        << "\" Nr=\"" << row.Nr.toStdString() << "\" Fouls=" << row.Fouls << " Score=" << row.Score
        << (row.Active ? " Active" : "") << (row.Changed ? " Changed" : "")
        << (row.Found ? " Found" : "") << "}";
}

void PrintTo(const TXMLData& data, std::ostream* os) {
    *os << "{Home \"" << data.TeamHomeName.toStdString() << "\"/\""
        << data.TeamHomeCode.toStdString() << "\" " << data.TeamHomeScore << " fouls "
        << data.TeamHomeFouls << "; Guest \"" << data.TeamGuestName.toStdString() << "\"/\""
        << data.TeamGuestCode.toStdString() << "\" " << data.TeamGuestScore << " fouls "
        << data.TeamGuestFouls << "; rows:";
    for (const TPlayer& row : data.Player) {
        *os << "\n  ";
        PrintTo(row, os);
    }
    *os << "}";
}
