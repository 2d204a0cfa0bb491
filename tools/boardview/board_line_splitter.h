#pragma once

#include <vector>

#include <QByteArray>
#include <QByteArrayView>

/// Cuts the byte stream from the port into command lines. A line ends with CR; bytes before
/// an ESC inside a line are cut off as a piece of their own (a line that started before the
/// board did, or noise on the wire), so the command after them still decodes. A piece that
/// grows past the limit without a CR is handed out as it is, so noise cannot fill memory.
class BoardLineSplitter {
public:
    static constexpr qsizetype maxPieceLength = 512;

    /// Appends the bytes and returns every piece completed by them, in order.
    std::vector<QByteArray> feed(QByteArrayView bytes);
    /// Bytes received after the last complete piece.
    const QByteArray& pending() const { return pending_; }

private:
    QByteArray pending_;
};
