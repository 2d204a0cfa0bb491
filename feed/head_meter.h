#pragma once

#include <QByteArrayView>
#include <QtGlobal>

/// The sizes a request may reach before it is refused.
struct RequestBounds {
    qsizetype line = 8 * 1024;  ///< the request line, up to its line feed
    qsizetype head = 16 * 1024; ///< the request line and the headers, up to the empty line
    qsizetype body = 16 * 1024; ///< what follows the head before the request is complete
};

/// Measures a request while it arrives, to refuse one that grows too large before the HTTP
/// parser has taken it whole. It only counts: the line ends at the first line feed, the head
/// at the first empty line; whatever comes after is counted as body until reset.
class HeadMeter {
public:
    enum class Verdict { Fine, LineTooLong, HeadTooLarge, BodyTooLarge };

    explicit HeadMeter(RequestBounds bounds = {}) : bounds_(bounds) {}

    /// Counts the next bytes of the request in progress.
    void take(QByteArrayView bytes);
    /// Whether the request measured so far stays within the bounds.
    Verdict verdict() const;
    /// A request was complete: the next bytes start a new one.
    void reset();

private:
    RequestBounds bounds_;
    qsizetype line_ = 0;
    qsizetype head_ = 0;
    qsizetype body_ = 0;
    bool lineEnded_ = false;
    bool headEnded_ = false;
    // The bytes since the last line feed that are no carriage return: 0 means a line feed
    // now ends the head.
    qsizetype sinceLineFeed_ = 0;
};
