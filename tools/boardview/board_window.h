#pragma once

#include <QWidget>

#include "tools/boardview/board_state.h"

class QLabel;
class QListWidget;
class QTableWidget;

/// The virtual scoreboard as people would look at it: both teams' rows with on-court marks,
/// the team-foul counters, the row changed last highlighted, and every line that could not
/// be read in a list below.
class BoardWindow : public QWidget {
    Q_OBJECT
public:
    explicit BoardWindow(const QString& source, QWidget* parent = nullptr);

    /// Shows the board as it now stands, plus the lines just decoded.
    void showBoard(const BoardState& board, const std::vector<BoardLine>& newLines);

private:
    struct TeamPanel {
        QLabel* fouls = nullptr;
        QTableWidget* rows = nullptr;
    };

    QWidget* makeTeamPanel(const QString& title, TeamPanel& panel);
    void fillTeam(const BoardState& board, BoardSide team, TeamPanel& panel);

    TeamPanel home_;
    TeamPanel guest_;
    QLabel* score_ = nullptr;
    QLabel* status_ = nullptr;
    QListWidget* undecodable_ = nullptr;
};
