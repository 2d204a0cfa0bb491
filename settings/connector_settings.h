#pragma once

#include <cstdint>
#include <iosfwd>

#include <QString>

class IniFile;

/// The nine values the connector keeps between runs. The member initialisers are the fixed
/// defaults; the COM port's and the interval's defaults are the lists' indexes at start.
struct ConnectorSettings {
    QString hub = QStringLiteral("localhost");
    QString port = QStringLiteral("1234");
    std::int32_t com = -1;
    std::int32_t interval = 0;
    bool xml = false;
    bool autoConnect = false;
    std::int32_t names = 0;
    std::int32_t x = 100;
    std::int32_t y = 100;

    bool operator==(const ConnectorSettings&) const = default;
};

/// The poll interval in milliseconds for a choice of `interval` ("1 sec", "2 sec", "5 sec");
/// any other choice polls every second.
int pollIntervalMs(std::int32_t interval);

/// Reads every value, each falling back to its member of `defaults`.
ConnectorSettings readConnectorSettings(const IniFile& file, const ConnectorSettings& defaults);

/// Writes every value, one key at a time, in the file's order; throws IniWriteError.
void writeConnectorSettings(IniFile& file, const ConnectorSettings& settings);

/// Shows the values in a failing test.
void PrintTo(const ConnectorSettings& settings, std::ostream* out);
