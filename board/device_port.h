#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include "board/give_up_write.h"
#include "board/port_event.h"
#include "board/port_list.h"
#include "board/scoreboard_port.h"

/// What the board's two kinds of port share: the chosen entry, the watcher and its reports,
/// the lost and stalled states, the writing of a line with its give-up, and the opening on
/// demand. A device that has gone is found at the next use, reported lost once and let go, so
/// that opening on demand finds it again; one that has stopped taking bytes costs one give-up
/// time, not one per line. Each kind opens, closes, tests and writes to its own device.
class DevicePort : public QObject, public ScoreboardPort {
    Q_OBJECT
public:
    /// A line that makes no progress for this long is given up.
    static constexpr int sendGiveUpMs = 500;

    ~DevicePort() override;

    /// Takes the entry the next opening uses; no effect while the port is open.
    void choose(const PortEntry& entry);
    /// The chosen entry's name ("COM3").
    QString portName() const { return entry_.name; }
    /// The device the next opening uses: a device path, or "tcp://HOST:PORT".
    QString devicePath() const { return entry_.devicePath; }
    /// Who hears of openings, failures, writes and losses; nobody when empty.
    void setWatcher(PortWatcher watcher);

    bool Connected() const override;
    bool Connect() override;
    bool SendString(const QByteArray& bytes) override;

protected:
    /// The device is that of "COM2" until an entry is chosen. An empty clock means the
    /// system's.
    DevicePort(GiveUpClock clock, QObject* parent);

    void report(PortEvent::Kind kind, const QByteArray& bytes = {},
                const QString& detail = {}) const;
    /// Reports the loss once; the next opening counts as the port coming back.
    void markLost();
    const GiveUpClock& giveUpClock() const { return clock_; }

private:
    /// Opens the chosen device, or reports why it cannot. True when open afterwards.
    virtual bool openDevice() = 0;
    /// Lets the device go, whether it still answers or not.
    virtual void closeDevice() = 0;
    /// A device is held, whether it still answers or not.
    virtual bool holdsDevice() const = 0;
    /// The device held has gone: hung up, closed or reset, or reported gone by the system.
    virtual bool hungUp() const = 0;
    /// Writes one line straight to the device; after a give-up (stalled) a device still
    /// without room gives up at once.
    virtual SendOutcome writeLine(const QByteArray& bytes, bool stalled) = 0;
    /// Another device was chosen.
    virtual void deviceChosen() {}

    PortEntry entry_;
    GiveUpClock clock_;
    PortWatcher watcher_;
    bool stalled_ = false;    // the last send gave up without progress
    bool lostDevice_ = false; // the next opening is a return after a loss
};
