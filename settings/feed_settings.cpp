/*
 * Reads the feed's port and address; a missing or blank address leaves the default of FeedSettings
 * in place.
 */
#include "settings/feed_settings.h"

#include "settings/ini_file.h"

FeedSettings readFeedSettings(const IniFile& file) {
    const QString section = QStringLiteral("feed");
    FeedSettings settings;
    const std::int32_t port = file.ReadInteger(section, QStringLiteral("port"), 0);
    // Anything outside 1 to 65535 becomes 0; without the test the cast would turn 65537 into port
    // 1.
    settings.port = port > 0 && port <= 65535 ? static_cast<quint16>(port) : 0;
    const QString address = file.ReadString(section, QStringLiteral("address"), {}).trimmed();
    if (!address.isEmpty())
        settings.address = address;
    return settings;
}
