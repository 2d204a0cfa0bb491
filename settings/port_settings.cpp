/*
 * Lists the "ports" values by port number, so that index 0 holds COM1 and index 15 holds COM16.
 */
#include "settings/port_settings.h"

#include "settings/ini_file.h"

std::optional<QStringList> readPortSettings(const IniFile& file) {
    const QString section = QStringLiteral("ports");
    if (!file.sectionExists(section))
        return std::nullopt;
    QStringList paths;
    for (int number = 1; number <= highestConfiguredPort; ++number)
        paths << file.ReadString(section, QStringLiteral("COM%1").arg(number), {});
    return paths;
}
