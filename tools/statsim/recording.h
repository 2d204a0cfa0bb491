#pragma once

#include <stdexcept>
#include <vector>

#include <QString>

// A recording is a folder with one file per reply ("reply-00001.xml", the text as UTF-8)
// and "timeline.tsv": one line per reply, the milliseconds since the first reply, a tab,
// and the file name.

/// A recording that cannot be written or read; the message names the file.
class RecordingError : public std::runtime_error {
public:
    explicit RecordingError(const QString& message);
};

/// One reply and when it arrived, in milliseconds from the start of the recording.
struct RecordedReply {
    qint64 atMs = 0;
    QString text;
};

/// Writes a recording as replies come in.
class RecordingWriter {
public:
    /// Creates the folder when missing; refuses a folder that already holds a recording.
    explicit RecordingWriter(const QString& folder);

    /// Stores the reply with its time.
    void add(qint64 atMs, const QString& text);
    int count() const { return count_; }

private:
    QString folder_;
    int count_ = 0;
};

/// Reads a recording folder, a folder of reply documents (every *.xml in name order, one
/// each intervalMs) or a single document. Throws RecordingError.
std::vector<RecordedReply> loadReplay(const QString& path, int intervalMs);

/// The reply in force at a time on the recording's clock: the last one at or before it,
/// the first one before the recording began. The list must not be empty.
const RecordedReply& replyAt(const std::vector<RecordedReply>& replies, qint64 atMs);
