/*
 * Forwards the output stage's calls to the serial or the network port, switching between them only
 * while the one in use is closed.
 */
#include "board/chosen_port.h"

#include <optional>
#include <utility>

#include "board/com_port.h"
#include "board/network_address.h"
#include "board/network_port.h"

ChosenPort::ChosenPort(ComPort& serial, NetworkPort& network)
    : serial_(serial), network_(network), active_(&serial) {}

void ChosenPort::setPresentPorts(std::vector<PortEntry> ports) {
    ports_ = std::move(ports);
    // Choosing the same name again picks up its new entry, which may change the port's kind; an
    // open port keeps its old entry.
    choosePort(active_->portName());
}

void ChosenPort::choosePort(const QString& name) {
    if (active_->Connected())
        return;
    if (const std::optional<PortEntry> entry = choosablePort(ports_, name))
        handOver(*entry);
}

void ChosenPort::handOver(const PortEntry& entry) {
    // The casts give both branches one type, which the conditional operator needs.
    active_ = isNetworkPortValue(entry.devicePath) ? static_cast<DevicePort*>(&network_)
                                                   : static_cast<DevicePort*>(&serial_);
    active_->choose(entry);
}

bool ChosenPort::Connected() const {
    return active_->Connected();
}

bool ChosenPort::Connect() {
    return active_->Connect();
}

bool ChosenPort::SendString(const QByteArray& bytes) {
    return active_->SendString(bytes);
}
