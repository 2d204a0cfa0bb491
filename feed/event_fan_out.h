#pragma once

#include <vector>

#include <QByteArray>
#include <QPointer>
#include <QTimer>

class FeedConnection;

/// The event streams open now: each event goes out to every one of them in the turn of the
/// event loop that sends it, and every heartbeatMs each gets a named heartbeat event with the
/// connector's time, so that a page can tell a quiet game from a lost connector.
class EventFanOut {
public:
    explicit EventFanOut(int heartbeatMs);

    /// Starts sending heartbeats.
    void start();
    /// A connection that has become an event stream.
    void add(FeedConnection& stream);
    /// Sends the event (whole, with its empty line) to every stream.
    void send(const QByteArray& event);
    /// Streams open now.
    int count() const;

private:
    void heartbeat();
    std::vector<FeedConnection*> streams();

    int heartbeatMs_;
    std::vector<QPointer<FeedConnection>> streams_;
    QTimer heartbeatTimer_;
};

/// An unnamed event of the data given on one line, as a browser's EventSource passes it to
/// onmessage.
QByteArray dataEvent(const QByteArray& data);
