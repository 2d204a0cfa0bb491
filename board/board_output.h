#pragma once

#include <cstdint>
#include <functional>

#include "board/ansi_text.h"
#include "board/board_lines.h"
#include "board/scoreboard_port.h"
#include "game/snapshot.h"

/// Player rows per team on the board.
constexpr int boardRowsPerTeam = 14;

/// Drops the rows at the end of the list that the latest reply did not fill. Such rows have
/// an empty code and are never written, so the lines stay the same; the list stays bounded.
void dropTrailingUnfoundRows(TXMLData& data);

/// Appends padding rows until each team has 14 rows, the home team's first.
void padTeams(TXMLData& data);

/// The output stage of the polls: brings the board up to date with the snapshot's marks.
/// Lives as long as the port, so that the 8-bit converter is set up once.
class BoardWriter {
public:
    /// selectPort runs before every opening on demand and throws when no port is chosen.
    BoardWriter(ScoreboardPort& port, std::function<void()> selectPort);

    /// Bounds and pads the rows, writes a line per changed row with names spelled in
    /// nameStyle, then the team-foul lines.
    void writePoll(TXMLData& data, bool teamFoulsChanged, std::int32_t nameStyle);
    /// One line per changed team row; a failing row is dropped and the others go on.
    void writePlayerLines(TXMLData& data, std::int32_t nameStyle);
    /// Both team-foul lines; a failure to select the port leaves this method.
    void writeTeamFoulLines(const TXMLData& data);

    /// After lines were lost (the device vanished, the port could not be chosen or opened, a
    /// line gave up): opens the port when it is closed and reports true once it can take
    /// lines again, so that the caller has the whole board written. False otherwise.
    bool portBackAfterLoss();

private:
    void writePlayerLine(TPlayer& row, BoardTeam team, int boardRow, std::int32_t nameStyle);
    void openOnDemand();
    void sendIfOpen(const QByteArray& line);

    ScoreboardPort& port_;
    std::function<void()> selectPort_;
    AnsiText ansi_;
    bool portWasOpen_ = false; // the program never closes it: found closed, its device went
    bool linesLost_ = false;   // the board no longer shows everything sent to it
};
