#pragma once

#include <memory>

#include <QDeadlineTimer>
#include <QObject>
#include <QString>

#include "board/device_port.h"

class HostLookup;
class QTcpSocket;

/// The scoreboard behind a serial device server in raw TCP mode: the same bytes as on the
/// serial port go over a TCP connection, and the device server puts them on the board's
/// line with its own line settings. Whatever it sends is discarded. A connection that is
/// closed, reset or dead (no acknowledgement for 10 s) counts as a lost device. Opening waits
/// at most 250 ms for the name and 250 ms for the connection, and a failed opening is repeated
/// only after half a second, so that a poll waits for one attempt, not one per line.
class NetworkPort : public DevicePort {
    Q_OBJECT
public:
    static constexpr int connectTimeoutMs = 250;
    static constexpr int retryPauseMs = 500;

    /// An empty clock means the system's.
    explicit NetworkPort(GiveUpClock clock = {}, QObject* parent = nullptr);
    ~NetworkPort() override;

private:
    bool openDevice() override;
    void closeDevice() override;
    bool holdsDevice() const override;
    bool hungUp() const override;
    SendOutcome writeLine(const QByteArray& bytes, bool stalled) override;
    void deviceChosen() override;

    bool openConnection();
    /// Reports a failed opening and keeps it for the openings of the pause after it.
    void failOpening(PortEvent::Kind kind, const QString& detail);

    std::unique_ptr<QTcpSocket> socket_;
    std::unique_ptr<HostLookup> lookup_;
    QDeadlineTimer retryAfter_; // a failed opening stands until then
    PortEvent::Kind failureKind_ = PortEvent::Kind::Missing;
    QString failureDetail_;
};
