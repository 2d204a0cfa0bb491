#include "board/port_list.h"

#include <QFile>
#include <QSerialPortInfo>

#ifndef Q_OS_WIN
#include <sys/stat.h>
#endif

namespace {

constexpr int highestPortNumber = 16;

QString comName(int number) {
    return QStringLiteral("COM") + QString::number(number);
}

#ifndef Q_OS_WIN

bool isDevice(const QString& path) {
    struct stat status {};
    return !path.isEmpty() && ::stat(QFile::encodeName(path).constData(), &status) == 0 &&
           S_ISCHR(status.st_mode);
}

// An operator pins an adapter by a stable path (or a test puts a pseudo-terminal there).
std::vector<PortEntry> portsFromSettings(const QStringList& devicePaths) {
    std::vector<PortEntry> ports;
    for (int number = 1; number <= highestPortNumber && number <= devicePaths.size(); ++number) {
        const QString& path = devicePaths[number - 1];
        if (isDevice(path))
            ports.push_back({comName(number), path});
    }
    return ports;
}

#endif

std::vector<PortEntry> portsFromSystem() {
    std::vector<PortEntry> ports;
    const QList<QSerialPortInfo> infos = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo& info : infos) {
#ifdef Q_OS_WIN
        const QString name = info.portName();
#else
        // Without COM names of its own, the system's devices get them by their order.
        const QString name = comName(static_cast<int>(ports.size()) + 1);
#endif
        ports.push_back({name, info.systemLocation()});
    }
    return ports;
}

} // namespace

std::vector<PortEntry> listPresentPorts(const std::optional<QStringList>& configured) {
#ifndef Q_OS_WIN
    if (configured)
        return portsFromSettings(*configured);
#else
    Q_UNUSED(configured);
#endif
    return portsFromSystem();
}

void PrintTo(const PortEntry& entry, std::ostream* os) {
    *os << entry.name.toStdString() << "=" << entry.devicePath.toStdString();
}

std::optional<int> comPortNumber(const QString& text) {
    for (int number = 1; number <= highestPortNumber; ++number) {
        if (text == comName(number))
            return number;
    }
    return std::nullopt;
}

QString devicePathOfPortNumber(const std::vector<PortEntry>& ports, int number) {
#ifdef Q_OS_WIN
    Q_UNUSED(ports);
    return QStringLiteral("\\\\.\\") + comName(number);
#else
    for (const PortEntry& entry : ports) {
        if (entry.name == comName(number))
            return entry.devicePath;
    }
    return {};
#endif
}
