/*
 * Picks the port lister for tests: built from the configured values on Windows, an empty one
 * elsewhere.
 */
#include "support/test_ports.h"

#include "board/network_address.h"

PortLister testPortLister() {
#ifdef Q_OS_WIN
    return [](const std::optional<QStringList>& configured) {
        std::vector<PortEntry> ports;
        for (qsizetype at = 0; configured && at < configured->size() && at < 16; ++at) {
            const QString& value = (*configured)[at];
            const bool malformed =
                isNetworkPortValue(value) && !readNetworkAddress(value).address.has_value();
            // Skipped values keep their number: an empty first value and a valid second list only
            // COM2.
            if (!value.isEmpty() && !malformed)
                ports.push_back({QStringLiteral("COM%1").arg(at + 1), value});
        }
        return ports;
    };
#else
    return {};
#endif
}
