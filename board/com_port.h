#pragma once

#include <vector>

#include <QByteArray>
#include <QObject>
#include <QSerialPort>
#include <QString>

#include "board/port_list.h"
#include "board/scoreboard_port.h"

/// The scoreboard's serial port: 9600 bit/s, 8 data bits, no parity, 1 stop bit, no flow
/// control, RTS and DTR on, opened exclusively. Whatever the board sends is discarded.
/// A port whose device disappears is closed, so that opening on demand finds it again.
class ComPort : public QObject, public ScoreboardPort {
    Q_OBJECT
public:
    explicit ComPort(QObject* parent = nullptr);
    ~ComPort() override;

    /// The ports present, by which a port number finds its device.
    void setPresentPorts(std::vector<PortEntry> ports);
    /// Chooses port number 1..16 for the next opening; no effect while the port is open.
    void selectPortNumber(int number);
    /// The device the next opening uses.
    QString devicePath() const;

    bool Connected() const override;
    bool Connect() override;
    void SendString(const QByteArray& bytes) override;

    /// True once after the port has been opened again following the loss of its device.
    bool takeReopenedAfterLoss();

private:
    enum class SendResult { Done, GaveUp, DeviceGone };

    SendResult writeWithGiveUp(const QByteArray& bytes);
    void onError(QSerialPort::SerialPortError error);
    void closeLostDevice();

    QSerialPort port_;
    std::vector<PortEntry> presentPorts_;
    int portNumber_ = 2; // COM2 until a selection succeeds
    bool deviceGone_ = false;
    bool lostDevice_ = false;
    bool reopenedAfterLoss_ = false;
};
