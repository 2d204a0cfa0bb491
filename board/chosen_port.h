#pragma once

#include <vector>

#include "board/port_list.h"
#include "board/scoreboard_port.h"

class ComPort;
class NetworkPort;

/// The board's port as the output stage sees it: the serial port or the network port,
/// whichever the chosen entry of the port list names. The choice changes only while the
/// port in use is closed, as a serial port's device does.
class ChosenPort : public ScoreboardPort {
public:
    ChosenPort(ComPort& serial, NetworkPort& network);

    /// The ports present, handed to both kinds.
    void setPresentPorts(const std::vector<PortEntry>& ports);
    /// Chooses port number 1..16 and with it the kind of port; no effect while open.
    void selectPortNumber(int number);

    bool Connected() const override;
    bool Connect() override;
    bool SendString(const QByteArray& bytes) override;

private:
    ComPort& serial_;
    NetworkPort& network_;
    std::vector<PortEntry> ports_;
    ScoreboardPort* active_;
};
