#pragma once

#include <vector>

#include <QByteArrayView>

#include "tools/boardview/board_decoder.h"
#include "tools/boardview/board_line_splitter.h"
#include "tools/boardview/board_state.h"

/// Bytes from the port in, the board out: splits, decodes and applies every line.
class BoardFeed {
public:
    /// Takes the bytes; returns the lines they completed, decoded, in order.
    std::vector<BoardLine> feed(QByteArrayView bytes);

    const BoardState& board() const { return board_; }

private:
    BoardLineSplitter splitter_;
    BoardState board_;
};
