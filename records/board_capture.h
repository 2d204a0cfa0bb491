#pragma once

#include <QByteArrayView>
#include <QDateTime>
#include <QString>

#include "records/rotating_file.h"

/// Keeps every write to the board with its time (format in capture_format.h), capped and
/// rotated like the event log. Failures are swallowed: the board never waits for its record.
class BoardCapture {
public:
    /// "Mondrel.capture" in the folder of the settings file.
    static QString pathBeside(const QString& settingsPath);

    explicit BoardCapture(const QString& path, qint64 cap = RotatingFile::defaultCap);

    /// Records one write at its local time; it reaches the file at the next Flush.
    void record(const QDateTime& at, QByteArrayView bytes) noexcept;
    /// Hands the writes recorded so far to the system (once a poll, not once a line).
    void flush() noexcept;

    const QString& path() const { return file_.path(); }

private:
    QDateTime localTime(const QDateTime& at);

    RotatingFile file_;
    qint64 offsetMinute_ = -1; // the minute since the epoch the offset below was looked up for
    int offsetSeconds_ = 0;
};
