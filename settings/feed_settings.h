#pragma once

#include <QString>
#include <QtGlobal>

class IniFile;

/// Where the feed for the stream listens, from the section "[feed]" of the settings file or
/// the command line. The connector only reads the section, so keys it does not know stay.
struct FeedSettings {
    QString address = QStringLiteral("127.0.0.1");
    quint16 port = 0; ///< 0: the feed is off

    bool on() const { return port != 0; }
    bool operator==(const FeedSettings&) const = default;
};

/// Reads "[feed]": "port=" (missing, 0 or not a port: off) and "address=" (missing or empty:
/// 127.0.0.1).
FeedSettings readFeedSettings(const IniFile& file);
