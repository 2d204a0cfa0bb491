#include "records/board_capture.h"

#include <exception>

#include <QDir>
#include <QFileInfo>

#include "records/capture_format.h"

QString BoardCapture::PathBeside(const QString& settingsPath) {
    return QFileInfo(settingsPath).absoluteDir().filePath(QStringLiteral("Mondrel.capture"));
}

BoardCapture::BoardCapture(const QString& path, qint64 cap) : file_(path, cap, CaptureHeader()) {}

void BoardCapture::Record(const QDateTime& at, QByteArrayView bytes) noexcept {
    try {
        file_.Append(CaptureLine(at, bytes));
    } catch (const std::exception&) {
        // Support's record is never worth a lost line on the board.
    }
}
