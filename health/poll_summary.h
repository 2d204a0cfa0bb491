#pragma once

#include <optional>

#include <QDateTime>

/// What one summary line of the event log reports.
struct PollCounts {
    qint64 periodMs = 0; ///< from the first poll counted to the moment the counts were taken
    int polls = 0;
    int usable = 0;
    int lines = 0;

    bool operator==(const PollCounts&) const = default;
};

/// Counts steady polls, so that the log holds one line a minute instead of one a poll.
class PollSummary {
public:
    static constexpr qint64 periodMs = 60000;

    /// One poll that exchanged a message with the server.
    void countPoll(bool usable, const QDateTime& at);
    /// Lines written to the board.
    void countLines(int lines);
    /// The counts, once a minute has passed since the first poll counted; then starts over.
    std::optional<PollCounts> takeDue(const QDateTime& now);
    /// Whatever was counted and not taken yet (at close); then starts over.
    std::optional<PollCounts> takeRest(const QDateTime& now);

private:
    std::optional<QDateTime> since_;
    PollCounts counts_;
};
