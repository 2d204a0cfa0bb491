/*
 * Follows a connection's bytes through request line, headers and body, then back to the line for
 * the next request. All progress lives in the fields, so the input may be cut at any byte. A head
 * that ends within the bounds, without Transfer-Encoding, joins a queue that takeHead empties
 * oldest first. The first bound passed sets the verdict, which stops all further counting.
 */
#include "feed/head_meter.h"

#include <algorithm>

namespace {

// The header lines the meter reads are short; of a longer one the start is kept.
constexpr qsizetype headerLineKept = 64;
// Enough of the request line's end for its version.
constexpr qsizetype lineEndKept = 10;

// What the parser skips before a request line, left over from the request before.
bool skippedBeforeLine(char c) {
    return c == '\v' || c == '\n' || c == '\r' || c == ' ' || c == '\t';
}

QByteArray withoutCarriageReturn(QByteArray line) {
    if (line.endsWith('\r'))
        line.chop(1);
    return line;
}

} // namespace

void HeadMeter::take(QByteArrayView bytes) {
    for (qsizetype at = 0; at < bytes.size() && verdict_ == Verdict::Fine; ++at) {
        switch (part_) {
        case Part::Line:
            takeLineByte(bytes[at]);
            break;
        case Part::Headers:
            takeHeaderByte(bytes[at]);
            break;
        case Part::Body: {
            // Takes the rest of the body or of the input, whichever is less. With a length of 10,
            // 4 counted and 8 bytes at hand, it takes 6 and the seventh starts the next request.
            // The loop adds one itself, hence the minus one below.
            const qsizetype taken = std::min<qint64>(bytes.size() - at, *contentLength_ - body_);
            body_ += taken;
            at += taken - 1;
            if (body_ == *contentLength_)
                startRequest();
            break;
        }
        case Part::Unframed:
            body_ += bytes.size() - at;
            at = bytes.size();
            if (body_ > bounds_.body)
                verdict_ = Verdict::BodyTooLarge;
            break;
        }
    }
}

std::optional<RequestHead> HeadMeter::takeHead() {
    if (heads_.empty())
        return std::nullopt;
    const RequestHead head = heads_.front();
    heads_.pop_front();
    return head;
}

void HeadMeter::takeLineByte(char c) {
    // Counted before whitespace is skipped, so endless blank lines also run into the bound.
    ++line_;
    ++head_;
    if (line_ > bounds_.line) {
        verdict_ = Verdict::LineTooLong;
        return;
    }
    if (!lineStarted_ && skippedBeforeLine(c))
        return;
    lineStarted_ = true;
    if (c != '\n') {
        lineEnd_.append(c);
        // Keeps a sliding window of the last bytes; HTTP/1.0 with its carriage return is nine, so
        // ten suffice.
        if (lineEnd_.size() > lineEndKept)
            lineEnd_.remove(0, 1);
        return;
    }
    http10_ = withoutCarriageReturn(lineEnd_).endsWith("HTTP/1.0");
    part_ = Part::Headers;
}

void HeadMeter::takeHeaderByte(char c) {
    ++head_;
    // head_ runs on from the request line, so this bound covers the line and the headers together.
    if (head_ > bounds_.head) {
        verdict_ = Verdict::HeadTooLarge;
        return;
    }
    if (c != '\n') {
        // Counts the whole line even past the part kept, so endHeaderLine can tell that a line was
        // cut.
        ++headerLineSize_;
        if (headerLine_.size() < headerLineKept)
            headerLine_.append(c);
        return;
    }
    // As the parser: an empty line, or one of a carriage return alone, ends the head.
    if (headerLineSize_ == 0 || (headerLineSize_ == 1 && headerLine_ == "\r"))
        endHead();
    else
        endHeaderLine();
    headerLine_.clear();
    headerLineSize_ = 0;
}

// The parser takes the first Content-Length; a value it cannot read means no body to it.
void HeadMeter::endHeaderLine() {
    const QByteArray line = withoutCarriageReturn(headerLine_);
    const qsizetype colon = line.indexOf(':');
    if (colon < 0)
        return;
    const QByteArray name = line.first(colon).trimmed().toLower();
    if (name == "transfer-encoding") {
        transferEncoding_ = true;
    } else if (name == "content-length" && !contentLength_) {
        bool readable = false;
        const qint64 length = line.sliced(colon + 1).trimmed().toLongLong(&readable);
        // The digits of a cut line may be incomplete, so endHead refuses the request instead of
        // trusting them.
        unreadableLength_ = headerLineSize_ > headerLineKept;
        // Zero is stored for an unreadable or negative value too, which makes a later
        // Content-Length ignored.
        contentLength_ = readable && length > 0 ? length : 0;
    }
}

void HeadMeter::endHead() {
    // Tested first, so a Content-Length beside Transfer-Encoding has no effect.
    if (transferEncoding_) {
        part_ = Part::Unframed;
        return;
    }
    const qint64 length = contentLength_.value_or(0);
    if (unreadableLength_ || length > bounds_.body) {
        verdict_ = Verdict::BodyTooLarge;
        return;
    }
    // Queued before the body arrives: headWaiting can be true while the body is still coming.
    heads_.push_back({.http10 = http10_});
    if (length == 0) {
        startRequest();
        return;
    }
    contentLength_ = length;
    part_ = Part::Body;
}

void HeadMeter::startRequest() {
    part_ = Part::Line;
    line_ = 0;
    head_ = 0;
    body_ = 0;
    lineStarted_ = false;
    lineEnd_.clear();
    http10_ = false;
    contentLength_.reset();
    unreadableLength_ = false;
    transferEncoding_ = false;
}
