#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include "common/file_write.h"

/// A file that is only appended to and never grows past its cap: before a write that would
/// pass it, the file becomes "<name>.1", the older ones move up to ".3" and the oldest goes.
/// Where a reader holds a file so that it cannot be renamed, its bytes are copied to the next
/// name and it is emptied in place (moveFileOver): no line is lost, the cap holds, and a
/// reader holding the file sees it start again from empty. Failures are swallowed: whoever writes
/// must never be held up or disturbed by its record.
class RotatingFile {
public:
    static constexpr qint64 defaultCap = 1024 * 1024;
    static constexpr int keptOlderFiles = 3;

    /// When appended bytes reach the file: at once, or at the next Flush.
    enum class Flushing { EachAppend, OnRequest };

    /// header: the first bytes of every new file (comment lines), or nothing.
    explicit RotatingFile(QString path, qint64 cap = defaultCap, QByteArray header = {},
                          Flushing flushing = Flushing::EachAppend, FileReplace replace = {});

    /// Appends the bytes (one or more whole lines); false when they could not be written.
    bool append(const QByteArray& bytes) noexcept;
    /// Hands what was appended to the system; false when that failed.
    bool flush() noexcept;

    const QString& path() const { return path_; }

private:
    bool openForAppend();
    void rotate();
    bool failed();

    QString path_;
    qint64 cap_;
    QByteArray header_;
    Flushing flushing_;
    FileReplace replace_;
    QFile file_;
    qint64 size_ = 0; // kept here: asking the file would flush it
};
