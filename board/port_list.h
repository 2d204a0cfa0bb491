#pragma once

#include <functional>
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

/// The serial ports present, in the system's order. On Windows the system's COM names and
/// the configured network boards after them (windowsPortList). Elsewhere, when the settings
/// configure ports (the values of "COM1" to "COM16", in that order), those that name an
/// existing device or a well-formed network address, under their COM name; otherwise the
/// system's serial devices, named "COM1", "COM2", ... in order.
std::vector<PortEntry> listPresentPorts(const std::optional<QStringList>& configured);

/// The port list as Windows builds it: the names of the system's table of serial ports, each
/// once (letter case not counting), in the table's order, unsorted, each standing for its
/// device "\\.\NAME"; then the configured network boards (well-formed "tcp://" values of
/// "COM1" to "COM16", in key order) under their key, unless the system has a port of that
/// name already.
std::vector<PortEntry> windowsPortList(const QStringList& systemNames,
                                       const std::optional<QStringList>& configured);

/// How the window finds the ports present from the configured "[ports]" values:
/// listPresentPorts, unless a test hands in its own.
using PortLister =
    std::function<std::vector<PortEntry>(const std::optional<QStringList>& configured)>;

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

/// The entry that choosing the name "COM1" ... "COM16" gives: the listed entry of that name
/// (a serial port, or a network board). A name the list lacks stands on Windows for the
/// system's device of that name ("\\.\COMn"), elsewhere for no device; any other name
/// gives nothing.
std::optional<PortEntry> choosablePort(const std::vector<PortEntry>& ports, const QString& name);
