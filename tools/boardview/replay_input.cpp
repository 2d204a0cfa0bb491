#include "tools/boardview/replay_input.h"

#include <algorithm>
#include <cmath>

ReplayInput::ReplayInput(const QString& path, std::vector<CaptureRecord> records, double speed,
                         QObject* parent)
    : BoardInput(parent), path_(path), records_(std::move(records)), speed_(speed) {
    timer_.setSingleShot(true);
    // A coarse timer may fire up to 5 % early; a replay keeps the recorded pace.
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &ReplayInput::playNext);
}

QString ReplayInput::description() const {
    return QStringLiteral("Mitschnitt %1").arg(path_);
}

void ReplayInput::start() {
    next_ = 0;
    timer_.start(0);
}

void ReplayInput::playNext() {
    if (next_ >= records_.size()) {
        emit finished();
        return;
    }
    const CaptureRecord& record = records_[next_++];
    emit bytesArrived(record.bytes);
    if (next_ >= records_.size()) {
        emit finished();
        return;
    }
    // A clock set back between two records plays the later one at once.
    const qint64 gap = std::max<qint64>(0, record.at.msecsTo(records_[next_].at));
    const double waitMs = std::min(static_cast<double>(gap) / speed_, 24.0 * 3600 * 1000);
    timer_.start(static_cast<int>(std::lround(waitMs)));
}
