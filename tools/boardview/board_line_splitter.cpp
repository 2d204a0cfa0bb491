/*
 * Gathers bytes in pending_, which outlives the call, so a line may arrive in several chunks.
 */
#include "tools/boardview/board_line_splitter.h"

#include "tools/boardview/board_bytes.h"

std::vector<QByteArray> BoardLineSplitter::feed(QByteArrayView bytes) {
    std::vector<QByteArray> pieces;
    for (char byte : bytes) {
        // An ESC with nothing pending cuts nothing off, so no empty piece is handed out.
        if (byte == esc && !pending_.isEmpty()) {
            pieces.push_back(pending_);
            pending_.clear();
        }
        pending_ += byte;
        if (byte == cr || pending_.size() >= maxPieceLength) {
            pieces.push_back(pending_);
            pending_.clear();
        }
    }
    return pieces;
}
