#include "tools/boardview/board_input.h"

#include <QSerialPort>
#include <QSocketNotifier>

PseudoTerminalInput::PseudoTerminalInput(const QString& linkPath, QObject* parent)
    : BoardInput(parent), linkPath_(linkPath) {
    if (!linkPath_.isEmpty())
        link_ = std::make_unique<StableDeviceLink>(linkPath_, terminal_.devicePath());
    notifier_ = new QSocketNotifier(terminal_.masterDescriptor(), QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] {
        const QByteArray bytes = terminal_.readAvailable();
        if (!bytes.isEmpty())
            emit bytesArrived(bytes);
    });
}

PseudoTerminalInput::~PseudoTerminalInput() = default;

QString PseudoTerminalInput::description() const {
    if (linkPath_.isEmpty())
        return terminal_.devicePath();
    return QStringLiteral("%1 (Link %2)").arg(terminal_.devicePath(), linkPath_);
}

SerialPortInput::SerialPortInput(const QString& device, QObject* parent)
    : BoardInput(parent), port_(new QSerialPort(device, this)) {
    port_->setBaudRate(QSerialPort::Baud9600);
    port_->setDataBits(QSerialPort::Data8);
    port_->setParity(QSerialPort::NoParity);
    port_->setStopBits(QSerialPort::OneStop);
    port_->setFlowControl(QSerialPort::NoFlowControl);
    if (!port_->open(QIODevice::ReadOnly))
        throw PseudoTerminalError(
            QStringLiteral("%1 lässt sich nicht öffnen: %2").arg(device, port_->errorString()));
    connect(port_, &QSerialPort::readyRead, this, [this] { emit bytesArrived(port_->readAll()); });
}

QString SerialPortInput::description() const {
    return port_->portName();
}

NetworkInput::NetworkInput(const QString& address, quint16 port, QObject* parent)
    : BoardInput(parent), listener_(address, port),
      listenNotifier_(
          new QSocketNotifier(listener_.listenDescriptor(), QSocketNotifier::Read, this)) {
    connect(listenNotifier_, &QSocketNotifier::activated, this, [this] { readArrived(); });
}

NetworkInput::~NetworkInput() = default;

QString NetworkInput::description() const {
    return listener_.url();
}

void NetworkInput::readArrived() {
    const QByteArray bytes = listener_.readAvailable();
    watchConnection();
    if (!bytes.isEmpty())
        emit bytesArrived(bytes);
}

// The connection held changes when the connector connects again: the notifier follows it.
void NetworkInput::watchConnection() {
    const int descriptor = listener_.connectionDescriptor();
    if (connectionNotifier_ && connectionNotifier_->socket() == descriptor)
        return;
    delete connectionNotifier_;
    connectionNotifier_ = nullptr;
    if (descriptor < 0)
        return;
    connectionNotifier_ = new QSocketNotifier(descriptor, QSocketNotifier::Read, this);
    connect(connectionNotifier_, &QSocketNotifier::activated, this, [this] { readArrived(); });
}
