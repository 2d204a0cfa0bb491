/*
 * Builds the list of ports under their COM names and resolves a chosen name to an entry. In the
 * configured values, index n - 1 stands for COMn, and values past the sixteenth are ignored.
 * listPresentPorts picks the sources by platform; choosablePort searches whatever list it is
 * handed, and rejectedNetworkPorts reads the configured values again for the reasons. No state is
 * kept between calls.
 */
#include "board/port_list.h"

#include <algorithm>

#include <QFile>
#include <QSerialPortInfo>

#include "board/network_address.h"

#ifdef Q_OS_WIN
#include "board/serial_comm_table.h"
#else
#include <sys/stat.h>
#endif

namespace {

constexpr int highestPortNumber = 16;

QString comName(int number) {
    return QStringLiteral("COM") + QString::number(number);
}

#ifndef Q_OS_WIN

// stat follows symbolic links, so a stable link to a character device counts, while a regular
// file, a directory or a dangling link does not.
bool isDevice(const QString& path) {
    struct stat status {};
    return !path.isEmpty() && ::stat(QFile::encodeName(path).constData(), &status) == 0 &&
           S_ISCHR(status.st_mode);
}

// An operator pins an adapter by a stable path (or a test puts a pseudo-terminal there).
std::vector<PortEntry> portsFromSettings(const QStringList& devicePaths) {
    std::vector<PortEntry> ports;
    // A value that does not qualify leaves a gap instead of moving the later ones up: an empty
    // first value and a device in the second give only COM2.
    for (int number = 1; number <= highestPortNumber && number <= devicePaths.size(); ++number) {
        const QString& path = devicePaths[number - 1];
        const bool networkBoard =
            isNetworkPortValue(path) && readNetworkAddress(path).address.has_value();
        if (networkBoard || isDevice(path))
            ports.push_back({comName(number), path});
    }
    return ports;
}

std::vector<PortEntry> portsFromSystem() {
    std::vector<PortEntry> ports;
    const QList<QSerialPortInfo> infos = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo& info : infos) {
        // Without COM names of its own, the system's devices get them by their order.
        ports.push_back({comName(static_cast<int>(ports.size()) + 1), info.systemLocation()});
    }
    return ports;
}

#endif

// Ignoring case lets a system port "com3" keep a configured COM3 out of the list.
bool isListed(const std::vector<PortEntry>& ports, const QString& name) {
    return std::any_of(ports.cbegin(), ports.cend(), [&](const PortEntry& entry) {
        return entry.name.compare(name, Qt::CaseInsensitive) == 0;
    });
}

} // namespace

std::vector<PortEntry> listPresentPorts(const std::optional<QStringList>& configured) {
#ifdef Q_OS_WIN
    return windowsPortList(readSerialCommTable(HKEY_LOCAL_MACHINE, systemSerialCommKey),
                           configured);
#else
    // Configured values replace the system's devices altogether; even an empty list does, and then
    // no port is listed.
    if (configured)
        return portsFromSettings(*configured);
    return portsFromSystem();
#endif
}

std::vector<PortEntry> windowsPortList(const QStringList& systemNames,
                                       const std::optional<QStringList>& configured) {
    std::vector<PortEntry> ports;
    for (const QString& name : systemNames) {
        // Checked against the list as it grows, so of two equal names the first stays, in its own
        // spelling.
        if (!isListed(ports, name))
            ports.push_back({name, QStringLiteral("\\\\.\\") + name});
    }
    if (!configured)
        return ports;
    for (int number = 1; number <= highestPortNumber && number <= configured->size(); ++number) {
        const QString& value = (*configured)[number - 1];
        const QString name = comName(number);
        // Configured device paths are passed over here. With COM3 in the system's table, a network
        // address as the third value is left out.
        if (isNetworkPortValue(value) && readNetworkAddress(value).address &&
            !isListed(ports, name))
            ports.push_back({name, value});
    }
    return ports;
}

void PrintTo(const PortEntry& entry, std::ostream* os) {
    *os << entry.name.toStdString() << "=" << entry.devicePath.toStdString();
}

void PrintTo(const RejectedPort& rejected, std::ostream* os) {
    *os << rejected.name.toStdString() << "=" << rejected.value.toStdString() << ": "
        << rejected.problem.toStdString();
}

std::vector<RejectedPort> rejectedNetworkPorts(const std::optional<QStringList>& configured) {
    std::vector<RejectedPort> rejected;
    if (!configured)
        return rejected;
    for (int number = 1; number <= highestPortNumber && number <= configured->size(); ++number) {
        const QString& value = (*configured)[number - 1];
        // Empty values and device paths are no network addresses, so they are never reported as
        // rejected.
        if (!isNetworkPortValue(value))
            continue;
        const NetworkAddressReading reading = readNetworkAddress(value);
        if (!reading.address)
            rejected.push_back({comName(number), value, reading.problem});
    }
    return rejected;
}

std::optional<int> comPortNumber(const QString& text) {
    // Comparing with the generated names instead of parsing a number turns away "COM01", "COM 1"
    // and "COM17" alike.
    for (int number = 1; number <= highestPortNumber; ++number) {
        if (text == comName(number))
            return number;
    }
    return std::nullopt;
}

std::optional<PortEntry> choosablePort(const std::vector<PortEntry>& ports, const QString& name) {
    if (!comPortNumber(name))
        return std::nullopt;
    const auto listed = std::find_if(
        ports.begin(), ports.end(), [&name](const PortEntry& entry) { return entry.name == name; });
    if (listed != ports.end())
        return *listed;
#ifdef Q_OS_WIN
    // Windows opens any COM port by its name, listed or not.
    return PortEntry{name, QStringLiteral("\\\\.\\") + name};
#else
    // explainOpenFailure reports the empty path as NoDevice.
    return PortEntry{name, {}};
#endif
}
