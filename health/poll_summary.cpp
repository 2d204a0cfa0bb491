/*
 * Polls and lines add up until a take hands them out and resets them; the first poll starts the
 * period.
 */
#include "health/poll_summary.h"

void PollSummary::countPoll(bool usable, const QDateTime& at) {
    if (!since_)
        since_ = at;
    ++counts_.polls;
    if (usable)
        ++counts_.usable;
}

void PollSummary::countLines(int lines) {
    counts_.lines += lines;
}

std::optional<PollCounts> PollSummary::takeDue(const QDateTime& now) {
    if (!since_ || since_->msecsTo(now) < periodMs)
        return std::nullopt;
    return takeRest(now);
}

std::optional<PollCounts> PollSummary::takeRest(const QDateTime& now) {
    // Lines written without any poll are still handed out, with a period of 0.
    if (!since_ && counts_.lines == 0)
        return std::nullopt;
    PollCounts taken = counts_;
    taken.periodMs = since_ ? since_->msecsTo(now) : 0;
    since_.reset();
    counts_ = {};
    return taken;
}
