#pragma once

#include <memory>
#include <stdexcept>
#include <unordered_map>

#include <QAbstractHttpServer>
#include <QByteArray>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QJsonObject>
#include <QString>
#include <QTimer>

#include "feed/head_meter.h"

class QTcpSocket;
class FeedListener;

/// The feed could not start; the message says why, in German, for the log and the tooltip.
class FeedError : public std::runtime_error {
public:
    explicit FeedError(const QString& message);
};

/// What the feed allows, so that no client can cost the connector more than a known bound.
struct FeedLimits {
    /// Connections at once; one more is answered 503 and closed.
    int maxClients = 32;
    /// Bytes waiting to go out to one client; past it the client is dropped.
    qint64 maxQueuedBytes = 256 * 1024;
    RequestBounds request = {};
    /// A connection that is no event stream and sends no complete request for this long is
    /// closed (a browser keeps idle connections open).
    int idleMs = 30000;
    /// How often event streams get a comment line and idle connections are looked for.
    int sweepMs = 15000;
    /// How long a refused connection may still send before it is closed, so that it reads the
    /// answer instead of a reset.
    int lingerMs = 2000;
};

/// The feed's HTTP server (GET and HEAD only): "/game.json" (the document), "/events" (a
/// stream of Server-Sent Events, one per change) and the pages compiled in. It never blocks:
/// what a client does not read waits in its queue, and a client whose queue grows past the
/// bound is dropped.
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

    /// Takes the current document: "/game.json" serves it from now on, and each event stream
    /// gets it when it differs from the last one sent in more than its time.
    void publish(const QJsonObject& document);

    /// The document "/game.json" serves now, compact.
    const QByteArray& document() const { return document_; }

    /// Connections open now (requests, event streams, refused ones still closing excluded).
    int clientCount() const;
    /// Event streams open now.
    int streamCount() const;

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

private:
    friend class FeedListener;
    enum class Mode { Requests, Stream, Closing };
    struct Client {
        HeadMeter meter;
        Mode mode = Mode::Requests;
        QElapsedTimer idle;
    };

    void accept(QTcpSocket* socket);
    void refuse(QTcpSocket* socket, int status, const QByteArray& reason);
    void startStream(QTcpSocket* socket, Client& client);
    void measure(QTcpSocket* socket);
    void judge(QTcpSocket* socket);
    void send(QTcpSocket* socket, const QByteArray& bytes);
    void sweep();

    FeedLimits limits_;
    FeedListener* listener_ = nullptr;
    std::unordered_map<QObject*, Client> clients_;
    int closing_ = 0;
    QByteArray document_;
    QJsonObject sentWithoutTime_;
    bool sentOnce_ = false;
    QTimer sweepTimer_;
};
