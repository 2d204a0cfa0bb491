#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

#include <QObject>
#include <QString>

#include "feed/feed_document.h"
#include "feed/feed_server.h"
#include "game/snapshot.h"

/// What a poll changed for the feed, handed from the window's thread to the feed's.
struct FeedChange {
    /// The game's new figures, shared with the window's side; null when they stayed.
    std::shared_ptr<const TXMLData> game;
    std::int32_t nameStyle = 0;
    FeedStatus status;
    /// More than the time changed: the document is built anew and sent to the streams.
    bool reshape = false;
};

/// The feed's side in its own thread: it owns the server, builds the document from what the
/// window's thread hands over and publishes it. The newest change wins: were the thread ever
/// behind the polls, the ones in between are passed over rather than queued.
class FeedWorker : public QObject {
public:
    explicit FeedWorker(FeedLimits limits) : limits_(limits) {}

    /// From any thread: takes the change and, unless one is waiting already, asks the feed's
    /// thread to publish it.
    void hand(FeedChange change);

    // In the feed's thread only.
    /// Creates the server and listens; throws FeedError.
    void start(const QString& address, quint16 port);
    /// Closes the server and its connections.
    void stop() { server_.reset(); }
    /// The server; null before start and after stop.
    const FeedServer* server() const { return server_.get(); }

private:
    void publishWaiting();

    FeedLimits limits_;
    std::unique_ptr<FeedServer> server_;
    std::shared_ptr<const TXMLData> game_ = std::make_shared<const TXMLData>();
    std::mutex mutex_; // guards waiting_
    std::optional<FeedChange> waiting_;
};
