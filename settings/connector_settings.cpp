/*
 * Maps ConnectorSettings to and from the INI file and turns the interval choice into milliseconds.
 * Reader and writer share the section and key names below, which keeps them in step. They differ
 * for older files only: the reader decides by the presence of the auto-connect key where two of
 * the values come from, and the writer adds that key.
 */
#include "settings/connector_settings.h"

#include <array>
#include <ostream>

#include "settings/ini_file.h"

namespace {

// These names are what existing files contain: after a change here, values saved under the old
// name would be read as missing and fall back to their defaults.
const QString connections = QStringLiteral("connections");
const QString settingsSection = QStringLiteral("settings");
const QString dialog = QStringLiteral("dialog");

const QString hubKey = QStringLiteral("hub");
const QString portKey = QStringLiteral("port");
const QString comKey = QStringLiteral("com");
const QString intervalKey = QStringLiteral("interval");
const QString xmlKey = QStringLiteral("xml");
const QString autoConnectKey = QStringLiteral("autoconnect");
const QString namesKey = QStringLiteral("names");
const QString xKey = QStringLiteral("x");
const QString yKey = QStringLiteral("y");

} // namespace

int pollIntervalMs(std::int32_t interval) {
    constexpr std::array<int, 3> intervals{1000, 2000, 5000};
    // The interval is read from the file without a range check, so both ends are tested here: 2
    // gives 5000, while -1 or 3 gives 1000.
    return interval >= 0 && interval < std::ssize(intervals) ? intervals[interval] : intervals[0];
}

ConnectorSettings readConnectorSettings(const IniFile& file, const ConnectorSettings& defaults) {
    // Older files kept the auto-connect flag under "interval", where it had overwritten the
    // interval's index: take the flag from there and the interval's default.
    const bool ownAutoConnectKey = file.keyExists(connections, autoConnectKey);
    ConnectorSettings read;
    read.hub = file.ReadString(connections, hubKey, defaults.hub);
    read.port = file.ReadString(connections, portKey, defaults.port);
    read.com = file.ReadInteger(connections, comKey, defaults.com);
    // In an older file with interval=1 and no auto-connect key, the 1 is read as the flag below,
    // and the interval keeps its default.
    read.interval = ownAutoConnectKey
                        ? file.ReadInteger(connections, intervalKey, defaults.interval)
                        : defaults.interval;
    read.xml = file.ReadBool(connections, xmlKey, defaults.xml);
    read.autoConnect = file.ReadBool(connections, ownAutoConnectKey ? autoConnectKey : intervalKey,
                                     defaults.autoConnect);
    read.names = file.ReadInteger(settingsSection, namesKey, defaults.names);
    read.x = file.ReadInteger(dialog, xKey, defaults.x);
    read.y = file.ReadInteger(dialog, yKey, defaults.y);
    return read;
}

void writeConnectorSettings(IniFile& file, const ConnectorSettings& settings) {
    // The values go out one by one, so when a write throws, the ones before it have already been
    // passed to the file and the ones after it have not.
    file.WriteString(connections, hubKey, settings.hub);
    file.WriteString(connections, portKey, settings.port);
    file.WriteInteger(connections, comKey, settings.com);
    file.WriteInteger(connections, intervalKey, settings.interval);
    file.WriteBool(connections, xmlKey, settings.xml);
    // Once this key is in the file, the next read takes the flag from here and treats the interval
    // key as an index again.
    file.WriteBool(connections, autoConnectKey, settings.autoConnect);
    file.WriteInteger(settingsSection, namesKey, settings.names);
    file.WriteInteger(dialog, xKey, settings.x);
    file.WriteInteger(dialog, yKey, settings.y);
}

// GoogleTest finds this function by its name and signature and uses it to print the values.
void PrintTo(const ConnectorSettings& settings, std::ostream* out) {
    *out << "{hub=\"" << settings.hub.toStdString() << "\" port=\"" << settings.port.toStdString()
         << "\" com=" << settings.com << " interval=" << settings.interval
         << " xml=" << settings.xml << " autoconnect=" << settings.autoConnect
         << " names=" << settings.names << " x=" << settings.x << " y=" << settings.y << '}';
}
