#include "feed/head_meter.h"

void HeadMeter::take(QByteArrayView bytes) {
    for (const char c : bytes) {
        if (headEnded_) {
            ++body_;
            continue;
        }
        ++head_;
        if (!lineEnded_) {
            ++line_;
            if (c == '\n') {
                lineEnded_ = true;
                sinceLineFeed_ = 0;
            }
            continue;
        }
        if (c == '\n') {
            headEnded_ = sinceLineFeed_ == 0;
            sinceLineFeed_ = 0;
        } else if (c != '\r') {
            ++sinceLineFeed_;
        }
    }
}

HeadMeter::Verdict HeadMeter::verdict() const {
    if (line_ > bounds_.line)
        return Verdict::LineTooLong;
    if (head_ > bounds_.head)
        return Verdict::HeadTooLarge;
    if (body_ > bounds_.body)
        return Verdict::BodyTooLarge;
    return Verdict::Fine;
}

void HeadMeter::reset() {
    *this = HeadMeter(bounds_);
}
