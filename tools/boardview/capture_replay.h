#pragma once

#include <cstddef>
#include <stdexcept>
#include <vector>

#include <QString>
#include <QTime>

#include "records/capture_format.h"
#include "tools/boardview/board_feed.h"

/// A capture file that cannot be read at all; the message says why, in German.
class CaptureFileError : public std::runtime_error {
public:
    explicit CaptureFileError(const QString& message);
};

/// Reads a capture file whole; lines it cannot read are in `problems`. Throws
/// CaptureFileError when the file cannot be opened.
CaptureContents loadCapture(const QString& path);

/// How many records, from the first, the board had received at the time of day `at`. The
/// moment lies on the day of the first record, or on the next day when it is earlier than
/// the first record's time; the whole second counts, so "20:41:00" takes in 20:41:00.999.
/// Times are the wall-clock times as written; counting stops at the first record after the
/// moment.
std::size_t recordsUntil(const std::vector<CaptureRecord>& records, QTime at);

/// The board after the first `count` records.
BoardFeed feedRecords(const std::vector<CaptureRecord>& records, std::size_t count);

/// The heading of a board shown "--at" a moment: the file, the moment, how many writes
/// it took in and when the last of them was.
QString momentHeading(const QString& path, const std::vector<CaptureRecord>& records,
                      std::size_t count, QTime at);
