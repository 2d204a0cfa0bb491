#pragma once

#include <memory>
#include <vector>

#include <QByteArray>
#include <QDeadlineTimer>
#include <QObject>
#include <QString>

#include "board/give_up_write.h"
#include "board/port_event.h"
#include "board/port_list.h"
#include "board/scoreboard_port.h"

class HostLookup;
class QTcpSocket;

/// The scoreboard behind a serial device server in raw TCP mode: the same bytes as on the
/// serial port go over a TCP connection, and the device server puts them on the board's
/// line with its own line settings. Whatever it sends is discarded. A connection that is
/// closed, reset or dead (no acknowledgement for 10 s) counts as a lost device: it is
/// dropped, so that opening on demand connects again. Opening waits at most 250 ms for the
/// name and 250 ms for the connection, and a failed opening is repeated only after half a
/// second, so that a poll waits for one attempt, not one per line; a board that has stopped
/// taking bytes likewise costs one give-up time, not one per line.
class NetworkPort : public QObject, public ScoreboardPort {
    Q_OBJECT
public:
    static constexpr int connectTimeoutMs = 250;
    static constexpr int retryPauseMs = 500;

    explicit NetworkPort(QObject* parent = nullptr);
    ~NetworkPort() override;

    /// The ports present, by which a port number finds its address.
    void setPresentPorts(std::vector<PortEntry> ports);
    /// Chooses port number 1..16 for the next opening; no effect while the port is open.
    void selectPortNumber(int number);
    /// The "tcp://HOST:PORT" value the next opening uses.
    QString devicePath() const;
    /// "COM" and the port number the next opening uses.
    QString portName() const;

    bool Connected() const override;
    bool Connect() override;
    bool SendString(const QByteArray& bytes) override;

    /// Who hears of openings, failures, writes and losses; nobody when empty.
    void setWatcher(PortWatcher watcher);

private:
    bool openConnection();
    /// Reports a failed opening and keeps it for the openings of the pause after it.
    void failOpening(PortEvent::Kind kind, const QString& detail);
    SendResult writeWithGiveUp(const QByteArray& bytes);
    bool hungUp() const;
    void dropConnection();
    /// Reports the loss once; the next opening counts as the port coming back.
    void markLost();
    void report(PortEvent::Kind kind, const QByteArray& bytes = {},
                const QString& detail = {}) const;

    std::unique_ptr<QTcpSocket> socket_;
    std::unique_ptr<HostLookup> lookup_;
    std::vector<PortEntry> presentPorts_;
    int portNumber_ = 2;      // as the serial port: COM2 until a selection succeeds
    bool stalled_ = false;    // the last send gave up without progress
    bool lostDevice_ = false; // the next opening is a return after a loss
    PortWatcher watcher_;
    qsizetype bytesWritten_ = 0; // by the last writeWithGiveUp
    QDeadlineTimer retryAfter_;  // a failed opening stands until then
    PortEvent::Kind failureKind_ = PortEvent::Kind::Missing;
    QString failureDetail_;
};
