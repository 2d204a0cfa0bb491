#pragma once

#include <QObject>
#include <QSerialPort>

#include "board/device_port.h"
#include "board/port_open_failure.h"

/// The scoreboard's serial port: 9600 bit/s, 8 data bits, no parity, 1 stop bit, no flow
/// control, RTS and DTR on, opened exclusively. Whatever the board sends is discarded.
class ComPort : public DevicePort {
    Q_OBJECT
public:
    /// An empty clock means the system's.
    explicit ComPort(GiveUpClock clock = {}, QObject* parent = nullptr);
    ~ComPort() override;

    /// Why the last opening failed; kind None once an opening succeeded.
    const PortOpenFailure& lastOpenFailure() const { return lastOpenFailure_; }

private:
    bool openDevice() override;
    void closeDevice() override;
    bool holdsDevice() const override;
    bool hungUp() const override;
    SendOutcome writeLine(const QByteArray& bytes, bool stalled) override;

    void onError(QSerialPort::SerialPortError error);
    void reportOpenFailure();

    QSerialPort port_;
#ifdef Q_OS_WIN
    OverlappedTaker overlapped_;
    qint64 lastWaitedGiveUpMs_ = 0; // when a line last gave up after waiting
#endif
    bool deviceGone_ = false; // reported gone by Qt; closed once its report has returned
    PortOpenFailure lastOpenFailure_;
};
