#pragma once

#include <optional>
#include <ostream>
#include <vector>

#include <QString>

class IniFile;

/// One serial port present: the name the port list shows, and the device it stands for.
struct PortEntry {
    QString name;
    QString devicePath;

    bool operator==(const PortEntry&) const = default;
};

void PrintTo(const PortEntry& entry, std::ostream* os);

/// The serial ports present, in the system's order. On Windows the system's COM names.
/// Elsewhere, when the settings file has a section "ports", its keys "COM1" to "COM16" whose
/// values name an existing device, under the key's name; otherwise the system's serial
/// devices, named "COM1", "COM2", ... in order.
std::vector<PortEntry> ListPresentPorts(const QString& settingsPath);
/// The same, from a settings file already read.
std::vector<PortEntry> ListPresentPorts(const IniFile& settings);

/// n for exactly "COM1" ... "COM16", letter case counting; nothing for any other text.
std::optional<int> ComPortNumber(const QString& text);

/// The device that port number n opens: "\\.\COMn" on Windows; elsewhere the device of the
/// entry named "COMn", or empty when there is none.
QString DevicePathOfPortNumber(const std::vector<PortEntry>& ports, int number);
