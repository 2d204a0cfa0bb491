#pragma once

#include <stdexcept>

#include <QString>
#include <QtGlobal>

// What the window's side needs of the feed's server, without Qt HttpServer.

/// The feed could not start; the message says why, in German, for the log and the tooltip.
class FeedError : public std::runtime_error {
public:
    explicit FeedError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

/// The sizes a request may reach before it is refused.
struct RequestBounds {
    qsizetype line = 8 * 1024;  ///< the request line, up to its line feed
    qsizetype head = 16 * 1024; ///< the request line and the headers, up to the empty line
    qsizetype body = 16 * 1024; ///< the body its Content-Length announces, or what follows
};

/// What the feed allows, so that no client can cost the connector more than a known bound.
struct FeedLimits {
    /// Connections at once; one more is answered 503 and closed.
    int maxClients = 32;
    /// Connections at once from one address, so that one machine cannot take all places.
    int maxClientsPerAddress = 8;
    /// Bytes of answers or events waiting to go out to one client; past it the client is
    /// dropped.
    qint64 maxQueuedBytes = 256 * 1024;
    RequestBounds request = {};
    /// A connection that is no event stream is closed this long after the client took its
    /// last answer (or connected), whatever it sent since.
    int idleMs = 30000;
    /// How often idle connections are looked for.
    int sweepMs = 15000;
    /// How often each event stream gets a named heartbeat event with the connector's time.
    int heartbeatMs = 5000;
    /// How long a refused connection may still send before it is closed, so that it reads the
    /// answer instead of a reset.
    int lingerMs = 2000;
};
