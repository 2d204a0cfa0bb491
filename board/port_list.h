#pragma once

#include <optional>
#include <ostream>
#include <vector>

#include <QString>
#include <QStringList>

/// One serial port present: the name the port list shows, and the device it stands for.
struct PortEntry {
    QString name;
    QString devicePath;

    bool operator==(const PortEntry&) const = default;
};

void PrintTo(const PortEntry& entry, std::ostream* os);

/// The serial ports present, in the system's order. On Windows the system's COM names.
/// Elsewhere, when the settings configure ports (the device paths of "COM1" to "COM16", in
/// that order), those that name an existing device, under their COM name; otherwise the
/// system's serial devices, named "COM1", "COM2", ... in order.
std::vector<PortEntry> listPresentPorts(const std::optional<QStringList>& configured);

/// n for exactly "COM1" ... "COM16", letter case counting; nothing for any other text.
std::optional<int> comPortNumber(const QString& text);

/// The device that port number n opens: "\\.\COMn" on Windows; elsewhere the device of the
/// entry named "COMn", or empty when there is none.
QString devicePathOfPortNumber(const std::vector<PortEntry>& ports, int number);
