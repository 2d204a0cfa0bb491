#pragma once

#include <deque>
#include <optional>

#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>

#include "feed/feed_limits.h"

/// What the meter saw of a request's head that the HTTP parser does not tell.
struct RequestHead {
    /// "HTTP/1.0" on the request line.
    bool http10 = false;
};

/// Measures the requests of a connection as they arrive, each byte once, to refuse one that
/// grows too large before the HTTP parser has taken it whole. It follows requests one after
/// another as the parser does: a request line (whitespace before it skipped), headers up to
/// the empty line, then as many bytes of body as Content-Length says. After a request with
/// Transfer-Encoding it cannot tell where that request ends: everything after that head
/// counts as its body.
class HeadMeter {
public:
    enum class Verdict { Fine, LineTooLong, HeadTooLarge, BodyTooLarge };

    explicit HeadMeter(RequestBounds bounds = {}) : bounds_(bounds) {}

    /// Counts the next bytes of the connection.
    void take(QByteArrayView bytes);
    /// Whether every request so far stays within the bounds; the first one past them decides
    /// and nothing after it is measured.
    Verdict verdict() const { return verdict_; }
    /// Whether a request whose head was whole and within the bounds waits for its answer.
    bool headWaiting() const { return !heads_.empty(); }
    /// The oldest such request's head, taken as it is answered; none for a request with
    /// Transfer-Encoding.
    std::optional<RequestHead> takeHead();

private:
    enum class Part { Line, Headers, Body, Unframed };

    void takeLineByte(char c);
    void takeHeaderByte(char c);
    void endHeaderLine();
    void endHead();
    void startRequest();

    RequestBounds bounds_;
    Verdict verdict_ = Verdict::Fine;
    Part part_ = Part::Line;
    qsizetype line_ = 0;
    qsizetype head_ = 0;
    qsizetype body_ = 0;
    bool lineStarted_ = false; // a byte other than whitespace came
    QByteArray lineEnd_;       // the request line's last bytes, for its version
    bool http10_ = false;
    QByteArray headerLine_; // the current header line's first bytes
    qsizetype headerLineSize_ = 0;
    std::optional<qint64> contentLength_;
    bool unreadableLength_ = false;
    bool transferEncoding_ = false;
    std::deque<RequestHead> heads_;
};
