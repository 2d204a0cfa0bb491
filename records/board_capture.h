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
    static QString PathBeside(const QString& settingsPath);

    explicit BoardCapture(const QString& path, qint64 cap = RotatingFile::DefaultCap);

    /// Records one write.
    void Record(const QDateTime& at, QByteArrayView bytes) noexcept;

    const QString& Path() const { return file_.Path(); }

private:
    RotatingFile file_;
};
