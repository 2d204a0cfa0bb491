#pragma once

#include <cstddef>
#include <vector>

#include <QTimer>

#include "records/capture_format.h"
#include "tools/boardview/board_input.h"

/// A capture played back as if the connector were writing it: every record at its recorded
/// distance from the one before, divided by the speed.
class ReplayInput : public BoardInput {
    Q_OBJECT
public:
    ReplayInput(const QString& path, std::vector<CaptureRecord> records, double speed,
                QObject* parent = nullptr);

    QString description() const override;
    /// Plays the first record now and the others at their times.
    void start();

signals:
    /// The last record was played.
    void finished();

private:
    void playNext();

    QString path_;
    std::vector<CaptureRecord> records_;
    double speed_;
    std::size_t next_ = 0;
    QTimer timer_;
};
