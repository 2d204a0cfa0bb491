#include "board/com_port.h"

#include <utility>

#ifndef Q_OS_WIN
#include <poll.h>
#include <unistd.h>
#endif

ComPort::ComPort(GiveUpClock clock, QObject* parent) : DevicePort(std::move(clock), parent) {
    port_.setBaudRate(QSerialPort::Baud9600);
    port_.setDataBits(QSerialPort::Data8);
    port_.setParity(QSerialPort::NoParity);
    port_.setStopBits(QSerialPort::OneStop);
    port_.setFlowControl(QSerialPort::NoFlowControl);
    // Nothing the board sends means anything to the program.
    connect(&port_, &QSerialPort::readyRead, this, [this] { port_.readAll(); });
    connect(&port_, &QSerialPort::errorOccurred, this,
            [this](QSerialPort::SerialPortError error) { onError(error); });
}

ComPort::~ComPort() = default;

bool ComPort::openDevice() {
    port_.setPortName(devicePath());
    if (!port_.open(QIODevice::ReadWrite)) {
        reportOpenFailure();
        return false;
    }
    // A real board wants both lines on; a pseudo-terminal standing in for it refuses them.
    port_.setRequestToSend(true);
    port_.setDataTerminalReady(true);
    if (!port_.clear(QSerialPort::AllDirections)) {
        reportOpenFailure();
        closeDevice();
        return false;
    }
    port_.clearError();
    lastOpenFailure_ = {};
    return true;
}

void ComPort::closeDevice() {
    port_.close();
    deviceGone_ = false;
}

bool ComPort::holdsDevice() const {
    return port_.isOpen();
}

void ComPort::reportOpenFailure() {
    lastOpenFailure_ = explainOpenFailure(devicePath(), port_.error(), port_.errorString(),
                                          inspectDeviceAccess(devicePath()));
    switch (lastOpenFailure_.kind) {
    case PortOpenFailureKind::NoDevice:
        report(PortEvent::Kind::Missing, {}, port_.errorString());
        break;
    case PortOpenFailureKind::InUse:
        report(PortEvent::Kind::Busy, {}, port_.errorString());
        break;
    case PortOpenFailureKind::NoPermission: // the text says which group to join
        report(PortEvent::Kind::OpenFailed, {}, lastOpenFailure_.text);
        break;
    default:
        report(PortEvent::Kind::OpenFailed, {}, port_.errorString());
        break;
    }
}

void ComPort::onError(QSerialPort::SerialPortError error) {
    // A device that hangs up makes reads return nothing; Qt reports that as a resource error
    // or as a read error depending on a stale errno, and repeats it at every turn of the
    // event loop until the port is closed.
    if ((error != QSerialPort::ResourceError && error != QSerialPort::ReadError) || !Connected())
        return;
    deviceGone_ = true;
    markLost();
    // Qt reports this from inside its own reading; the port is closed once that has returned.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (deviceGone_)
                closeDevice();
        },
        Qt::QueuedConnection);
}

#ifdef Q_OS_WIN

bool ComPort::hungUp() const {
    return deviceGone_; // Windows reports a vanished device through the port's errors
}

// Written straight to the port's handle, beside Qt's own queue, as on Linux. Windows cannot
// ask every serial driver whether it has room without handing it a write, so a stall stands
// for a give-up time after the last wait: a board that stays stalled costs one give-up time a
// poll, and one that reads again takes the first line of the next poll.
SendOutcome ComPort::writeLine(const QByteArray& bytes, bool stalled) {
    const bool tryAtOnce = stalled && giveUpClock().nowMs() - lastWaitedGiveUpMs_ < sendGiveUpMs;
    const SendOutcome outcome =
        writeWithGiveUp(bytes, tryAtOnce, sendGiveUpMs,
                        overlapped_.taker(port_.handle(), giveUpClock()), giveUpClock());
    if (outcome.result == SendResult::GaveUp && (!tryAtOnce || outcome.written > 0))
        lastWaitedGiveUpMs_ = giveUpClock().nowMs();
    return outcome;
}

#else

bool ComPort::hungUp() const {
    if (deviceGone_)
        return true;
    pollfd device{static_cast<int>(port_.handle()), 0, 0};
    return ::poll(&device, 1, 0) > 0 && (device.revents & (POLLHUP | POLLERR | POLLNVAL));
}

// Written straight to the descriptor: Qt's own write buffer could drop the unwritten rest
// of a line only together with the driver's queue, which holds earlier lines.
SendOutcome ComPort::writeLine(const QByteArray& bytes, bool stalled) {
    return writeWithGiveUp(
        bytes, stalled, sendGiveUpMs,
        descriptorTaker(static_cast<int>(port_.handle()), ::write, giveUpClock()), giveUpClock());
}

#endif
