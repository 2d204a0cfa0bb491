#pragma once

#include <cstdint>
#include <memory>

#include <QByteArray>
#include <QString>
#include <QThread>

#include "feed/feed_document.h"
#include "feed/feed_limits.h"
#include "game/snapshot.h"

class FeedWorker;

/// The feed as the window keeps it. The window's thread only decides whether a poll changed
/// what the feed tells, and hands a copy of it to the feed's own thread: there the document
/// is built and the server (which lives in that thread) serves it and sends it to the event
/// streams, so that the feed never delays the board. The feed's thread runs at a lower
/// priority than the caller's.
class GameFeed {
public:
    explicit GameFeed(FeedLimits limits = {});
    /// Closes the server in its thread and ends the thread.
    ~GameFeed();
    GameFeed(const GameFeed&) = delete;
    GameFeed& operator=(const GameFeed&) = delete;

    /// Listens, waiting for the feed's thread; throws FeedError.
    void start(const QString& address, quint16 port);
    /// The port listened on; 0 before start.
    quint16 port() const { return port_; }
    /// The document served once what was handed over before is published, compact.
    QByteArray document() const;
    /// Event streams open once what was handed over before is published.
    int streamCount() const;

    /// After a poll, a connect or a change of the name style: usablePoll says that the
    /// snapshot holds the figures of a new usable reply (otherwise the last ones stay).
    void update(const TXMLData& snapshot, bool usablePoll, std::int32_t nameStyle,
                const FeedStatus& status);

private:
    QThread thread_;
    FeedWorker* worker_; // lives in thread_ and goes with it
    quint16 port_ = 0;
    std::shared_ptr<const TXMLData> game_ = std::make_shared<const TXMLData>();
    std::int32_t nameStyle_ = 0;
    FeedStatus status_;
    bool published_ = false;
};
