/*
 * Hands each completed piece, decodable or not, to the board in arrival order; unfinished bytes
 * wait in the splitter.
 */
#include "tools/boardview/board_feed.h"

std::vector<BoardLine> BoardFeed::feed(QByteArrayView bytes) {
    std::vector<BoardLine> lines;
    for (const QByteArray& piece : splitter_.feed(bytes)) {
        lines.push_back(decodeBoardLine(piece));
        board_.apply(lines.back());
    }
    return lines;
}
