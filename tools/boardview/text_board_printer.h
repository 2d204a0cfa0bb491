#pragma once

#include <vector>

#include <QObject>
#include <QTimer>

#include "tools/boardview/board_state.h"

/// The board in a terminal. On a terminal the screen is redrawn after each burst of lines;
/// into a file or pipe the board is printed after each burst, and every unreadable line is
/// printed as it comes, with its control bytes made visible.
class TextBoardPrinter : public QObject {
    Q_OBJECT
public:
    TextBoardPrinter(const QString& source, bool redraw, QObject* parent = nullptr);

    /// Takes note of the board after new lines; prints once the burst is over.
    void showBoard(const BoardState& board, const std::vector<BoardLine>& newLines);
    /// Prints the board at once instead of at the end of the burst.
    void flush();

private:
    void print();

    QString source_;
    bool redraw_;
    const BoardState* board_ = nullptr;
    QTimer burstEnd_;
};
