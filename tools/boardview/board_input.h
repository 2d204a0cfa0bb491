#pragma once

#include <memory>
#include <stdexcept>

#include <QByteArray>
#include <QObject>
#include <QString>

#include "tools/boardview/board_listener.h"

#ifndef Q_OS_WIN
#include "tools/boardview/board_pseudo_terminal.h"
#endif

class QSerialPort;
class QSocketNotifier;

/// An input could not be opened.
class BoardInputError : public std::runtime_error {
public:
    explicit BoardInputError(const QString& message);
};

/// Where the board's bytes come from; reports every arrival.
class BoardInput : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    /// What a writer opens, for the operator.
    virtual QString description() const = 0;

signals:
    void bytesArrived(const QByteArray& bytes);
};

#ifndef Q_OS_WIN

/// A pseudo-terminal made for the connector to write to, with an optional stable link. A
/// device of Linux's own; on Windows the board reads a COM port or listens on the network.
class PseudoTerminalInput : public BoardInput {
    Q_OBJECT
public:
    explicit PseudoTerminalInput(const QString& linkPath, QObject* parent = nullptr);
    ~PseudoTerminalInput() override;

    QString description() const override;

private:
    BoardPseudoTerminal terminal_;
    std::unique_ptr<StableDeviceLink> link_;
    QString linkPath_;
    QSocketNotifier* notifier_;
};

#endif

/// A real serial port at the board's line settings (9600 bit/s, 8N1, no handshake).
class SerialPortInput : public BoardInput {
    Q_OBJECT
public:
    /// Opens the device; throws BoardInputError when it cannot.
    explicit SerialPortInput(const QString& device, QObject* parent = nullptr);

    QString description() const override;

private:
    QSerialPort* port_;
};

/// A serial device server in raw TCP mode: the connector connects to the address and writes
/// as to a serial port.
class NetworkInput : public BoardInput {
    Q_OBJECT
public:
    /// Listens; throws BoardListenerError when it cannot.
    NetworkInput(const QString& address, quint16 port, QObject* parent = nullptr);
    ~NetworkInput() override;

    QString description() const override;

private:
    BoardListener listener_;
};
