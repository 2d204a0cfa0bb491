#include "records/board_capture.h"

#include <exception>

#include <QDir>
#include <QFileInfo>

#include "records/capture_format.h"

QString BoardCapture::pathBeside(const QString& settingsPath) {
    return QFileInfo(settingsPath).absoluteDir().filePath(QStringLiteral("Mondrel.capture"));
}

BoardCapture::BoardCapture(const QString& path, qint64 cap)
    : file_(path, cap, captureHeader(), RotatingFile::Flushing::OnRequest) {}

void BoardCapture::record(const QDateTime& at, QByteArrayView bytes) noexcept {
    try {
        file_.append(captureLine(localTime(at), bytes));
    } catch (const std::exception&) {
        // Support's record is never worth a lost line on the board.
    }
}

// The zone's offset is looked up once a minute: for every line it would cost more than the
// line itself, and zones change their offset on whole minutes.
QDateTime BoardCapture::localTime(const QDateTime& at) {
    const qint64 minute = at.toMSecsSinceEpoch() / 60000;
    if (minute != offsetMinute_) {
        offsetSeconds_ = at.toLocalTime().offsetFromUtc();
        offsetMinute_ = minute;
    }
    return at.toOffsetFromUtc(offsetSeconds_);
}

void BoardCapture::flush() noexcept {
    file_.flush();
}
