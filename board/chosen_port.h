#pragma once

#include <vector>

#include <QString>

#include "board/port_list.h"
#include "board/scoreboard_port.h"

class ComPort;
class DevicePort;
class NetworkPort;

/// The board's port as the output stage sees it: the serial port or the network port,
/// whichever the chosen entry of the list of ports present names. The choice changes only
/// while the port in use is closed, as a serial port's device does.
class ChosenPort : public ScoreboardPort {
public:
    ChosenPort(ComPort& serial, NetworkPort& network);

    /// The ports present; the chosen name ("COM2" until a choice succeeds) takes its entry.
    void setPresentPorts(std::vector<PortEntry> ports);
    /// The ports present, in the list's order.
    const std::vector<PortEntry>& presentPorts() const { return ports_; }
    /// Chooses the entry of that name, and with it the kind of port. No effect for a name but
    /// "COM1" ... "COM16", nor while the port in use is open.
    void choosePort(const QString& name);

    bool Connected() const override;
    bool Connect() override;
    bool SendString(const QByteArray& bytes) override;

private:
    /// Hands the entry to the port of its kind, which is the port in use from then on.
    void handOver(const PortEntry& entry);

    ComPort& serial_;
    NetworkPort& network_;
    std::vector<PortEntry> ports_;
    DevicePort* active_;
};
