#pragma once

#include <vector>

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QString>

// The board capture is plain text, one record per write to the board, so that a file cut
// short or damaged in transit loses only the lines that are hurt:
//
//   # comment lines (the header of every file) start with "#"; empty lines are ignored
//   2024-05-04 20:41:07.123+02:00 1B60203034323132312030...0D
//
// that is the local date, a blank, the local time to the millisecond with the offset from
// UTC, a blank, and the bytes written, two hex digits each. Every record ends with LF (CR LF
// is accepted); a last line without its LF was cut short. Files of a rotation joined oldest
// first ("Mondrel.capture.1" then "Mondrel.capture") are one capture again.

/// One write to the board.
struct CaptureRecord {
    QDateTime at; ///< the wall-clock time as written, with its offset from UTC
    QByteArray bytes;
    int lineNumber = 0; ///< where the record stands in the file, counting from 1

    bool operator==(const CaptureRecord&) const = default;
};

/// A line that could not be read, with the reason in German.
struct CaptureProblem {
    int lineNumber = 0;
    QString what;

    bool operator==(const CaptureProblem&) const = default;
};

/// What a capture file holds: the readable records in file order, and the lines that were not.
struct CaptureContents {
    std::vector<CaptureRecord> records;
    std::vector<CaptureProblem> problems;
};

/// The comment lines that begin every capture file.
QByteArray captureHeader();

/// One record, LF included, with the date, time and offset from UTC of `at` as it is given.
QByteArray captureLine(const QDateTime& at, QByteArrayView bytes);

/// Reads a whole capture; never throws. Lines it cannot read are listed and skipped.
CaptureContents readCapture(QByteArrayView text);
