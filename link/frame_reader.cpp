#include "link/frame_reader.h"

#include "link/link_error.h"

FrameReader::FrameReader(qint64 limit) : limit_(limit) {}

void FrameReader::append(QByteArrayView bytes) {
    buffer_.append(bytes);
}

std::optional<QByteArray> FrameReader::takeFrame() {
    // A reply that trickles in is searched once, not again from its start at every piece.
    const qsizetype at = buffer_.indexOf(terminator, searched_);
    if ((at >= 0 && at > limit_) || (at < 0 && buffer_.size() > limit_))
        throw LineLengthError(limit_);
    if (at < 0) {
        searched_ = buffer_.size();
        return std::nullopt;
    }
    QByteArray frame = buffer_.left(at);
    buffer_.remove(0, at + 1);
    searched_ = 0;
    return frame;
}

void FrameReader::clear() {
    buffer_.clear();
    searched_ = 0;
}
