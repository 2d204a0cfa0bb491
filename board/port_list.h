#pragma once

#include <optional>
#include <ostream>
#include <vector>

#include <QString>
#include <QStringList>

/// One port present: the name the port list shows, and the device it stands for (a device
/// path, or "tcp://HOST:PORT" for a board behind a serial device server).
struct PortEntry {
    QString name;
    QString devicePath;

    bool operator==(const PortEntry&) const = default;
};

void PrintTo(const PortEntry& entry, std::ostream* os);

/// The serial ports present, in the system's order. On Windows the system's COM names.
/// Elsewhere, when the settings configure ports (the values of "COM1" to "COM16", in that
/// order), those that name an existing device or a well-formed network address, under their
/// COM name; otherwise the system's serial devices, named "COM1", "COM2", ... in order.
std::vector<PortEntry> listPresentPorts(const std::optional<QStringList>& configured);

/// A configured network address that is not listed, and why.
struct RejectedPort {
    QString name;  ///< "COM3"
    QString value; ///< as configured
    QString problem;

    bool operator==(const RejectedPort&) const = default;
};

void PrintTo(const RejectedPort& rejected, std::ostream* os);

/// The configured "tcp://" values that are malformed, in key order.
std::vector<RejectedPort> rejectedNetworkPorts(const std::optional<QStringList>& configured);

/// n for exactly "COM1" ... "COM16", letter case counting; nothing for any other text.
std::optional<int> comPortNumber(const QString& text);

/// The entry that choosing the name "COM1" ... "COM16" gives: the listed entry of that name;
/// on Windows the system's device of that name ("\\.\COMn"). A name the list lacks
/// stands for no device elsewhere; any other name gives nothing.
std::optional<PortEntry> choosablePort(const std::vector<PortEntry>& ports, const QString& name);
