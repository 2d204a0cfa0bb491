#include "feed/feed_server.h"

#include <QHostAddress>
#include <QHttpServerRequest>
#include <QJsonDocument>
#include <QTcpServer>
#include <QTcpSocket>

#include "feed/feed_connection.h"
#include "feed/feed_routes.h"

namespace {

const QString timeKey = QStringLiteral("time");

QByteArray compact(const QJsonObject& document) {
    return QJsonDocument(document).toJson(QJsonDocument::Compact);
}

bool sameButTime(const QJsonObject& one, const QJsonObject& other) {
    QJsonObject aligned = one;
    aligned.insert(timeKey, other.value(timeKey));
    return aligned == other;
}

// What the answer says of the connection: "close" when it closes after it (asked for, an
// HTTP/1.0 request without keep-alive, or a request the meter could not follow to its end),
// "keep-alive" for an HTTP/1.0 client that asked to keep it.
QByteArray connectionAfter(const QHttpServerRequest& request,
                           const std::optional<RequestHead>& head) {
    const QByteArray asked = request.value(QByteArrayLiteral("connection")).toLower();
    if (!head || asked.contains("close"))
        return QByteArrayLiteral("close");
    if (head->http10)
        return asked.contains("keep-alive") ? QByteArrayLiteral("keep-alive")
                                            : QByteArrayLiteral("close");
    return {};
}

bool asksForWebSocket(const QHttpServerRequest& request) {
    return request.value(QByteArrayLiteral("upgrade")).toLower().contains("websocket");
}

} // namespace

/// Accepts connections for the feed, so that each has its FeedConnection, measuring, before
/// the HTTP server's parser sees a byte, and is admitted or refused first.
class FeedListener : public QTcpServer {
public:
    explicit FeedListener(FeedServer& server) : QTcpServer(&server), server_(server) {}

protected:
    void incomingConnection(qintptr descriptor) override {
        auto* socket = new QTcpSocket(this);
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            return;
        }
        auto* connection = new FeedConnection(*socket, server_, server_.limits_);
        connect(
            connection, &QObject::destroyed, &server_,
            [this] { server_.holdAcceptingWhileClosing(); }, Qt::QueuedConnection);
        if (const std::optional<FeedAnswer> refusal = server_.admission(*connection)) {
            connection->refuse(*refusal);
            server_.holdAcceptingWhileClosing();
            return;
        }
        // Qt 6.4's HTTP server connects its parser to the socket within this call: after the
        // connection's meter, before what follows the parser (FeedConnection).
        addPendingConnection(socket);
        connection->followParser();
    }

private:
    FeedServer& server_;
};

FeedServer::FeedServer(FeedLimits limits, QObject* parent)
    : QAbstractHttpServer(parent), limits_(limits), events_(limits.heartbeatMs) {
    connect(&sweepTimer_, &QTimer::timeout, this, [this] { sweep(); });
}

FeedServer::~FeedServer() {
    sweepTimer_.stop();
    delete listener_; // its connections go while the server still stands
}

void FeedServer::start(const QString& address, quint16 port) {
    QHostAddress host;
    if (address.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        host = QHostAddress(QHostAddress::LocalHost);
    else if (!host.setAddress(address))
        throw FeedError(QStringLiteral("\"%1\" ist keine IP-Adresse").arg(address));
    auto* listener = new FeedListener(*this);
    if (!listener->listen(host, port)) {
        QString why;
        switch (listener->serverError()) {
        case QAbstractSocket::AddressInUseError:
            why = QStringLiteral("Port %1 auf %2 ist schon belegt").arg(port).arg(address);
            break;
        case QAbstractSocket::SocketAddressNotAvailableError:
            why = QStringLiteral("die Adresse %1 hat dieser Rechner nicht").arg(address);
            break;
        case QAbstractSocket::SocketAccessError:
            why = QStringLiteral("kein Recht, Port %1 auf %2 zu öffnen").arg(port).arg(address);
            break;
        default:
            why = QStringLiteral("%1:%2: %3").arg(address).arg(port).arg(listener->errorString());
            break;
        }
        delete listener;
        throw FeedError(why);
    }
    delete listener_;
    listener_ = listener;
    bind(listener);
    sweepTimer_.start(limits_.sweepMs);
    events_.start();
}

quint16 FeedServer::port() const {
    return listener_ ? listener_->serverPort() : 0;
}

QByteArray FeedServer::document() const {
    return document_.isEmpty() ? QByteArray() : compact(document_);
}

int FeedServer::clientCount() const {
    int clients = 0;
    for (const FeedConnection* connection : connections())
        clients += connection->holdsPlace() ? 1 : 0;
    return clients;
}

int FeedServer::streamCount() const {
    return events_.count();
}

// A place for the newcomer while there is one in all and one in its address's share.
std::optional<FeedAnswer> FeedServer::admission(const FeedConnection& newcomer) const {
    int clients = 0;
    int fromAddress = 0;
    for (const FeedConnection* connection : connections()) {
        if (connection == &newcomer || !connection->holdsPlace())
            continue;
        ++clients;
        fromAddress += connection->address() == newcomer.address() ? 1 : 0;
    }
    if (clients < limits_.maxClients && fromAddress < limits_.maxClientsPerAddress)
        return std::nullopt;
    return textAnswer(503, QByteArrayLiteral("Service Unavailable"));
}

// Each refused connection gets its answer and lingers a while. While as many are closing as
// there are places, no more are accepted: the next wait in the system's queue, not refused by
// a reset, until one has gone.
void FeedServer::holdAcceptingWhileClosing() {
    if (!listener_)
        return;
    int closing = 0;
    for (const FeedConnection* connection : connections())
        closing += connection->mode() == FeedConnection::Mode::Closing ? 1 : 0;
    if (closing >= limits_.maxClients)
        listener_->pauseAccepting();
    else
        listener_->resumeAccepting();
}

std::vector<FeedConnection*> FeedServer::connections() const {
    if (!listener_)
        return {};
    const QList<FeedConnection*> found = listener_->findChildren<FeedConnection*>();
    return {found.begin(), found.end()};
}

bool FeedServer::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) {
    FeedConnection* connection = FeedConnection::of(socket);
    if (!connection || connection->mode() != FeedConnection::Mode::Requests)
        return true;
    const std::optional<RequestHead> head = connection->takeHead();
    const QByteArray after = connectionAfter(request, head);
    const bool headOnly = request.method() == QHttpServerRequest::Method::Head;
    const bool reads = headOnly || request.method() == QHttpServerRequest::Method::Get;
    const FeedRoute* route = findFeedRoute(request.url().path());

    if (request.body().size() > limits_.request.body) {
        connection->refuse(textAnswer(413, QByteArrayLiteral("Payload Too Large")));
    } else if (asksForWebSocket(request)) {
        // The feed speaks no WebSocket; Qt 6.4 closes the connection after this answer.
        connection->answer(textAnswer(400, QByteArrayLiteral("Bad Request")), headOnly,
                           QByteArrayLiteral("close"));
    } else if (!route) {
        connection->answer(textAnswer(404, QByteArrayLiteral("Not Found")), headOnly, after);
    } else if (!reads) {
        FeedAnswer refused = textAnswer(405, QByteArrayLiteral("Method Not Allowed"));
        refused.headers.emplace_back(QByteArrayLiteral("Allow"), QByteArrayLiteral("GET, HEAD"));
        connection->answer(refused, false, after);
    } else if (route->eventStream && !headOnly) {
        connection->startStream(route->answer(document_).bytes(false) + dataEvent(document()));
        events_.add(*connection);
    } else {
        connection->answer(route->answer(document_), headOnly, after);
    }
    return true;
}

// Every request is answered by handleRequest, which returns true. Qt 6.4 calls this beside
// it for a WebSocket handshake (Connection: Upgrade, Upgrade: websocket), answered already.
void FeedServer::missingHandler(const QHttpServerRequest& /*request*/, QTcpSocket* /*socket*/) {}

void FeedServer::publishTime(const QJsonValue& time) {
    if (document_.contains(timeKey))
        document_.insert(timeKey, time);
}

void FeedServer::publish(const QJsonObject& document) {
    document_ = document;
    if (sent_ && sameButTime(document_, *sent_))
        return;
    sent_ = document_;
    events_.send(dataEvent(compact(document_)));
}

// A connection that is no event stream and whose client took no answer for the idle time is
// closed: a browser keeps idle connections open, a client that sends requests but reads no
// answers keeps none drained, and one that asked for the close may never read its answer.
void FeedServer::sweep() {
    for (FeedConnection* connection : connections()) {
        const FeedConnection::Mode mode = connection->mode();
        if ((mode == FeedConnection::Mode::Requests || mode == FeedConnection::Mode::Closing) &&
            connection->sinceDrained() > limits_.idleMs)
            connection->drop();
    }
}
