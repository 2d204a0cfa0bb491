/*
 * Puts three sources of bytes, a pseudo-terminal, a serial port and a TCP listener, behind the one
 * signal bytesArrived. Each constructor opens its source first and then hooks up its wake-up, so
 * an object that exists is already listening. Bytes are passed on as they come, in chunks that
 * need not match command lines.
 */
#include "tools/boardview/board_input.h"

#include <QSerialPort>
#include <QSocketNotifier>

BoardInputError::BoardInputError(const QString& message)
    : std::runtime_error(message.toStdString()) {}

#ifndef Q_OS_WIN

PseudoTerminalInput::PseudoTerminalInput(const QString& linkPath, QObject* parent)
    : BoardInput(parent), linkPath_(linkPath) {
    if (!linkPath_.isEmpty())
        link_ = std::make_unique<StableDeviceLink>(linkPath_, terminal_.devicePath());
    notifier_ = new QSocketNotifier(terminal_.masterDescriptor(), QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] {
        const QByteArray bytes = terminal_.readAvailable();
        // A wake-up can come without bytes, and receivers are spared the empty chunk.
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

#endif

SerialPortInput::SerialPortInput(const QString& device, QObject* parent)
    : BoardInput(parent), port_(new QSerialPort(device, this)) {
    port_->setBaudRate(QSerialPort::Baud9600);
    port_->setDataBits(QSerialPort::Data8);
    port_->setParity(QSerialPort::NoParity);
    port_->setStopBits(QSerialPort::OneStop);
    port_->setFlowControl(QSerialPort::NoFlowControl);
    // Opened for reading only: nothing is ever sent back to the writer. When this throws, the port
    // is still freed, as a child of the QObject base.
    if (!port_->open(QIODevice::ReadOnly))
        throw BoardInputError(
            QStringLiteral("%1 lässt sich nicht öffnen: %2").arg(device, port_->errorString()));
    connect(port_, &QSerialPort::readyRead, this, [this] { emit bytesArrived(port_->readAll()); });
}

QString SerialPortInput::description() const {
    return port_->portName();
}

NetworkInput::NetworkInput(const QString& address, quint16 port, QObject* parent)
    : BoardInput(parent), listener_(address, port) {
    listener_.onArrival([this] {
        const QByteArray bytes = listener_.readAvailable();
        // The listener also calls this when a connection opens or closes, often with nothing to
        // read.
        if (!bytes.isEmpty())
            emit bytesArrived(bytes);
    });
}

NetworkInput::~NetworkInput() = default;

QString NetworkInput::description() const {
    // Shows the port really bound, so a requested port 0 appears as the number the system chose.
    return listener_.url();
}
