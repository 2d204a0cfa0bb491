#pragma once

#include <optional>
#include <vector>

#include <QAbstractHttpServer>
#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QTimer>

#include "feed/event_fan_out.h"
#include "feed/feed_answer.h"
#include "feed/feed_limits.h"

class QTcpSocket;
class FeedConnection;
class FeedListener;

/// The feed's HTTP server (GET and HEAD only): the routes of feed_routes.cpp ("/game.json",
/// the event stream "/events", the pages compiled in). It never blocks and no client costs it
/// more than the limits: each connection is a FeedConnection, which measures, answers and
/// drops; the server admits connections, routes requests, keeps the document and closes idle
/// connections.
class FeedServer : public QAbstractHttpServer {
    Q_OBJECT
public:
    explicit FeedServer(FeedLimits limits = {}, QObject* parent = nullptr);
    ~FeedServer() override;

    /// Listens on the address ("127.0.0.1", "0.0.0.0", "::1", an address of the machine) and
    /// port; 0 takes a free port. Throws FeedError when that is not possible.
    void start(const QString& address, quint16 port);
    /// The port listened on; 0 before start.
    quint16 port() const;

    /// Takes the current document: the routes serve it from now on, and each event stream
    /// gets it when it differs from the last one sent in more than its time.
    void publish(const QJsonObject& document);
    /// Puts a new time into the document served, the rest unchanged: no event, and next to
    /// no cost for a poll that brought nothing new. The time is a feedTime text or null.
    void publishTime(const QJsonValue& time);

    /// The document served now, compact; empty before the first.
    QByteArray document() const;

    /// Connections open now (requests and event streams; refused ones still closing excluded).
    int clientCount() const;
    /// Event streams open now.
    int streamCount() const;

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

private:
    friend class FeedListener;

    std::optional<FeedAnswer> admission(const FeedConnection& newcomer) const;
    void holdAcceptingWhileClosing();
    std::vector<FeedConnection*> connections() const;
    void sweep();

    FeedLimits limits_;
    FeedListener* listener_ = nullptr;
    QJsonObject document_;
    std::optional<QJsonObject> sent_; // the last document the streams got
    EventFanOut events_;
    QTimer sweepTimer_;
};
