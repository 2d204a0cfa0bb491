#pragma once

#include <cstdint>
#include <optional>

#include <QJsonObject>

#include "feed/feed_document.h"
#include "feed/feed_server.h"
#include "game/snapshot.h"

/// The feed as the window keeps it: the server, and the game as the last usable poll left
/// it. It rebuilds the document only when something in it changed, so that a poll that
/// brought nothing new costs the feed next to nothing.
class GameFeed {
public:
    explicit GameFeed(FeedLimits limits = {}) : server_(limits) {}

    /// Listens; throws FeedError.
    void start(const QString& address, quint16 port) { server_.start(address, port); }
    quint16 port() const { return server_.port(); }
    const FeedServer& server() const { return server_; }
    /// The document served now, compact.
    const QByteArray& document() const { return server_.document(); }

    /// After a poll, a connect or a change of the name style: usablePoll says that the
    /// snapshot holds the figures of a new usable reply (otherwise the last ones stay).
    void update(const TXMLData& snapshot, bool usablePoll, std::int32_t nameStyle,
                const FeedStatus& status);

private:
    FeedServer server_;
    TXMLData game_;
    std::int32_t nameStyle_ = 0;
    FeedStatus status_;
    QJsonObject document_;
};
