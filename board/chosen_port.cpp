#include "board/chosen_port.h"

#include "board/com_port.h"
#include "board/network_address.h"
#include "board/network_port.h"

ChosenPort::ChosenPort(ComPort& serial, NetworkPort& network)
    : serial_(serial), network_(network), active_(&serial) {}

void ChosenPort::setPresentPorts(const std::vector<PortEntry>& ports) {
    ports_ = ports;
    serial_.setPresentPorts(ports);
    network_.setPresentPorts(ports);
}

void ChosenPort::selectPortNumber(int number) {
    if (active_->Connected())
        return;
    serial_.selectPortNumber(number);
    network_.selectPortNumber(number);
    const bool network = isNetworkPortValue(devicePathOfPortNumber(ports_, number));
    active_ = network ? static_cast<ScoreboardPort*>(&network_) : &serial_;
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
