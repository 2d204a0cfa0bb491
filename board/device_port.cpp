#include "board/device_port.h"

#include <utility>

DevicePort::DevicePort(GiveUpClock clock, QObject* parent)
    : QObject(parent), entry_(*choosablePort({}, QStringLiteral("COM2"))),
      clock_(clock.nowMs ? std::move(clock) : systemGiveUpClock()) {}

DevicePort::~DevicePort() = default;

void DevicePort::choose(const PortEntry& entry) {
    if (Connected())
        return;
    const bool otherDevice = entry.devicePath != entry_.devicePath;
    entry_ = entry;
    if (otherDevice)
        deviceChosen();
}

void DevicePort::setWatcher(PortWatcher watcher) {
    watcher_ = std::move(watcher);
}

// Asked directly, so that a device that went while nothing was sent is noticed at the next
// poll whether or not the event loop has run since.
bool DevicePort::Connected() const {
    return holdsDevice() && !hungUp();
}

bool DevicePort::Connect() {
    if (Connected())
        return true;
    if (holdsDevice()) { // gone since the last use, or its queued close has not run yet
        markLost();
        closeDevice();
    }
    if (!openDevice())
        return false;
    stalled_ = false;
    const bool back = std::exchange(lostDevice_, false);
    report(back ? PortEvent::Kind::Reopened : PortEvent::Kind::Opened);
    return true;
}

bool DevicePort::SendString(const QByteArray& bytes) {
    if (!Connected())
        return false;
    const SendOutcome outcome = writeLine(bytes, stalled_);
    if (outcome.written > 0)
        report(PortEvent::Kind::Written, bytes.left(outcome.written));
    if (outcome.result == SendResult::GaveUp)
        report(PortEvent::Kind::GaveUp);
    if (outcome.result == SendResult::DeviceGone) {
        markLost();
        closeDevice();
    }
    stalled_ = outcome.result == SendResult::GaveUp;
    return outcome.result == SendResult::Done;
}

void DevicePort::report(PortEvent::Kind kind, const QByteArray& bytes,
                        const QString& detail) const {
    if (watcher_)
        watcher_(PortEvent{kind, portName(), devicePath(), bytes, detail});
}

void DevicePort::markLost() {
    if (!std::exchange(lostDevice_, true))
        report(PortEvent::Kind::Lost);
}
