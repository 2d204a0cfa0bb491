#include "health/poll_summary.h"

void PollSummary::CountPoll(bool usable, const QDateTime& at) {
    if (!since_)
        since_ = at;
    ++counts_.polls;
    if (usable)
        ++counts_.usable;
}

void PollSummary::CountLines(int lines) {
    counts_.lines += lines;
}

std::optional<PollCounts> PollSummary::TakeDue(const QDateTime& now) {
    if (!since_ || since_->msecsTo(now) < PeriodMs)
        return std::nullopt;
    return TakeRest(now);
}

std::optional<PollCounts> PollSummary::TakeRest(const QDateTime& now) {
    if (!since_ && counts_.lines == 0)
        return std::nullopt;
    PollCounts taken = counts_;
    taken.periodMs = since_ ? since_->msecsTo(now) : 0;
    since_.reset();
    counts_ = {};
    return taken;
}
