#pragma once

#include <optional>

#include <QByteArray>
#include <QByteArrayView>

/// Cuts a stream of bytes into frames: the bytes up to a "#" are one frame, the "#" is
/// consumed with it, and whatever follows waits as the start of the next frame. No socket:
/// the caller hands in what arrived and asks for whole frames.
class FrameReader {
public:
    static constexpr char terminator = '#';

    /// A reader whose frames may hold at most limit bytes before their "#".
    explicit FrameReader(qint64 limit);

    /// Appends bytes that arrived.
    void append(QByteArrayView bytes);
    /// The next whole frame without its "#", or nothing while none is complete. Throws
    /// LineLengthError when the frame, or the bytes waiting without a "#", exceed the limit;
    /// the bytes then stay buffered.
    std::optional<QByteArray> takeFrame();
    /// Discards every buffered byte.
    void clear();

    qint64 limit() const { return limit_; }
    void setLimit(qint64 limit) { limit_ = limit; }
    /// Bytes received and not yet taken as part of a frame.
    qsizetype bufferedBytes() const { return buffer_.size(); }

private:
    QByteArray buffer_;
    qsizetype searched_ = 0; // bytes at the front known to hold no "#"
    qint64 limit_;
};
