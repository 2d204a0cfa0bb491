#pragma once

#include <ostream>

#include <QSerialPort>
#include <QString>

/// Why the serial port could not be opened, in the kinds an operator can act on.
enum class PortOpenFailureKind { None, NoDevice, NoPermission, InUse, Other };

/// The last failed opening: its kind and, in German, what happened and what to do.
struct PortOpenFailure {
    PortOpenFailureKind kind = PortOpenFailureKind::None;
    QString text;

    bool operator==(const PortOpenFailure&) const = default;
};

void PrintTo(const PortOpenFailure& failure, std::ostream* os);

/// What the device looks like to this program's user.
struct DeviceAccess {
    bool exists = false;
    /// The user may not both read and write it.
    bool accessDenied = false;
    /// The group that grants reading and writing it, when its permission bits do.
    QString group;
    /// The user the program runs as.
    QString user;
};

/// The failure from Qt's error and the device's facts. Lacking rights is named before
/// anything else: Qt reports it like a port held by another program.
PortOpenFailure explainOpenFailure(const QString& devicePath, QSerialPort::SerialPortError error,
                                   const QString& systemText, const DeviceAccess& access);

/// Looks at the device with the program's effective user and groups.
DeviceAccess inspectDeviceAccess(const QString& devicePath);
