#pragma once

#include <vector>

#include <QByteArray>
#include <QObject>
#include <QSerialPort>
#include <QString>

#include "board/give_up_write.h"
#include "board/port_event.h"
#include "board/port_list.h"
#include "board/port_open_failure.h"
#include "board/scoreboard_port.h"

/// The scoreboard's serial port: 9600 bit/s, 8 data bits, no parity, 1 stop bit, no flow
/// control, RTS and DTR on, opened exclusively. Whatever the board sends is discarded.
/// A port whose device disappears is closed, so that opening on demand finds it again. A
/// device that has stopped taking bytes costs one give-up time, not one per line.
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
    bool SendString(const QByteArray& bytes) override;

    /// Why the last opening failed; kind None once an opening succeeded.
    const PortOpenFailure& lastOpenFailure() const { return lastOpenFailure_; }

    /// Who hears of openings, failures, writes and losses; nobody when empty.
    void setWatcher(PortWatcher watcher);
    /// "COM" and the port number the next opening uses.
    QString portName() const;

private:
    SendResult writeWithGiveUp(const QByteArray& bytes);
    void onError(QSerialPort::SerialPortError error);
    void closeLostDevice();
    void reportOpenFailure();
    /// Reports the loss once; the next opening counts as the port coming back.
    void markLost();
    void report(PortEvent::Kind kind, const QByteArray& bytes = {},
                const QString& detail = {}) const;
    bool hungUp() const;

    QSerialPort port_;
    std::vector<PortEntry> presentPorts_;
    int portNumber_ = 2; // COM2 until a selection succeeds
    bool deviceGone_ = false;
    PortOpenFailure lastOpenFailure_;
    bool stalled_ = false;    // the last send gave up without progress
    bool lostDevice_ = false; // the next opening is a return after a loss
    PortWatcher watcher_;
    qsizetype bytesWritten_ = 0; // by the last writeWithGiveUp
};
