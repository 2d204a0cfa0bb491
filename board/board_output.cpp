#include "board/board_output.h"

#include <exception>
#include <utility>

#include "game/name_style.h"

namespace {

TPlayer paddingRow(const QString& teamCode) {
    TPlayer row;
    row.Code = teamCode;
    row.Nr = QStringLiteral("  ");
    row.Changed = true;
    return row;
}

} // namespace

void dropTrailingUnfoundRows(TXMLData& data) {
    while (!data.Player.empty() && !data.Player.back().Found)
        data.Player.pop_back();
}

void padTeams(TXMLData& data) {
    int homeCount = 0;
    int guestCount = 0;
    for (const TPlayer& row : data.Player) {
        if (row.Code == data.TeamHomeCode)
            ++homeCount;
        if (row.Code == data.TeamGuestCode)
            ++guestCount;
    }
    for (; homeCount < boardRowsPerTeam; ++homeCount)
        data.Player.push_back(paddingRow(data.TeamHomeCode));
    for (; guestCount < boardRowsPerTeam; ++guestCount)
        data.Player.push_back(paddingRow(data.TeamGuestCode));
}

BoardWriter::BoardWriter(ScoreboardPort& port, std::function<void()> selectPort)
    : port_(port), selectPort_(std::move(selectPort)) {}

void BoardWriter::writePoll(TXMLData& data, bool teamFoulsChanged, std::int32_t nameStyle) {
    dropTrailingUnfoundRows(data);
    padTeams(data);
    writePlayerLines(data, nameStyle);
    if (teamFoulsChanged)
        writeTeamFoulLines(data);
}

void BoardWriter::writePlayerLines(TXMLData& data, std::int32_t nameStyle) {
    int homeIndex = -1;
    int guestIndex = -1;
    for (TPlayer& row : data.Player) {
        if (row.Code.isEmpty())
            continue;
        const bool home = row.Code == data.TeamHomeCode;
        const bool guest = row.Code == data.TeamGuestCode;
        if (home)
            ++homeIndex;
        if (guest)
            ++guestIndex;
        // A row of neither team (the reply's codes disagree) has no place on the board; like
        // a row without code it keeps its mark until a reply makes it a team row.
        if (!row.Changed || (!home && !guest))
            continue;
        // A row that equals both codes is a guest row.
        if (guest)
            writePlayerLine(row, BoardTeam::Guest, guestIndex, nameStyle);
        else
            writePlayerLine(row, BoardTeam::Home, homeIndex, nameStyle);
    }
}

void BoardWriter::writePlayerLine(TPlayer& row, BoardTeam team, int boardRow,
                                  std::int32_t nameStyle) {
    // The mark goes first: a line that fails is not retried until the row changes again.
    row.Changed = false;
    try {
        const QByteArray line =
            playerLine(team, row, boardRow, FormatPlayerName(row.Name, nameStyle), ansi_);
        openOnDemand();
        sendIfOpen(line);
    } catch (const std::exception&) {
        // One row's failure (no port chosen, among others) must not cost the other rows.
    }
}

void BoardWriter::writeTeamFoulLines(const TXMLData& data) {
    openOnDemand();
    sendIfOpen(teamFoulLine(BoardTeam::Home, data.TeamHomeFouls));
    sendIfOpen(teamFoulLine(BoardTeam::Guest, data.TeamGuestFouls));
}

bool BoardWriter::portBackAfterLoss() {
    if (portWasOpen_ && !port_.Connected())
        linesLost_ = true;
    if (!linesLost_)
        return false;
    try {
        openOnDemand();
    } catch (const std::exception&) {
        return false; // no port chosen: nothing can reach the board yet
    }
    if (!port_.Connected())
        return false;
    linesLost_ = false;
    return true;
}

void BoardWriter::openOnDemand() {
    if (port_.Connected())
        return;
    if (std::exchange(portWasOpen_, false))
        linesLost_ = true;
    try {
        selectPort_();
    } catch (...) {
        linesLost_ = true;
        throw;
    }
    port_.Connect();
    portWasOpen_ = port_.Connected();
    if (!portWasOpen_)
        linesLost_ = true;
}

void BoardWriter::sendIfOpen(const QByteArray& line) {
    if (!port_.Connected() || !port_.SendString(line))
        linesLost_ = true;
}
