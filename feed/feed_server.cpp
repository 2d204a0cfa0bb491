#include "feed/feed_server.h"

#include <utility>
#include <vector>

#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QJsonDocument>
#include <QTcpServer>
#include <QTcpSocket>

#include "feed/feed_pages.h"

namespace {

using Status = QHttpServerResponder::StatusCode;
using Header = std::pair<QByteArray, QByteArray>;

const QByteArray anyOrigin = QByteArrayLiteral("*");
const QByteArray allowOriginHeader = QByteArrayLiteral("Access-Control-Allow-Origin");
const QByteArray contentTypeHeader = QByteArrayLiteral("Content-Type");
const QByteArray cacheControlHeader = QByteArrayLiteral("Cache-Control");

// The send buffer the system keeps for an event stream: small, so that a client that stops
// reading shows in the queue soon.
constexpr int streamSendBuffer = 64 * 1024;

// An answer with its length; HEAD gets the same head without the body.
void answer(QHttpServerResponder& responder, bool head, Status status, const QByteArray& body,
            const std::vector<Header>& headers) {
    responder.writeStatusLine(status);
    for (const auto& [name, value] : headers)
        responder.writeHeader(name, value);
    responder.writeHeader(QByteArrayLiteral("Content-Length"), QByteArray::number(body.size()));
    responder.writeBody(head ? QByteArray() : body);
}

void answerText(QHttpServerResponder& responder, bool head, Status status, const QByteArray& text,
                std::vector<Header> headers = {}) {
    headers.emplace_back(contentTypeHeader, QByteArrayLiteral("text/plain; charset=utf-8"));
    answer(responder, head, status, text, headers);
}

} // namespace

FeedError::FeedError(const QString& message) : std::runtime_error(message.toStdString()) {}

/// Accepts connections for the feed, so that each is measured and counted before the HTTP
/// server's parser sees a byte.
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
        if (server_.clientCount() >= server_.limits_.maxClients) {
            server_.refuse(socket, 503, QByteArrayLiteral("Service Unavailable"));
            return;
        }
        server_.accept(socket);
        // The HTTP server connects its parser here, after the meter and before the judge.
        addPendingConnection(socket);
        connect(socket, &QTcpSocket::readyRead, &server_,
                [this, socket] { server_.judge(socket); });
    }

private:
    FeedServer& server_;
};

FeedServer::FeedServer(FeedLimits limits, QObject* parent)
    : QAbstractHttpServer(parent), limits_(limits) {
    connect(&sweepTimer_, &QTimer::timeout, this, [this] { sweep(); });
}

FeedServer::~FeedServer() {
    sweepTimer_.stop();
    delete listener_; // its connections go while the bookkeeping still stands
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
}

quint16 FeedServer::port() const {
    return listener_ ? listener_->serverPort() : 0;
}

int FeedServer::clientCount() const {
    return static_cast<int>(clients_.size()) - closing_;
}

int FeedServer::streamCount() const {
    int streams = 0;
    for (const auto& [socket, client] : clients_)
        streams += client.mode == Mode::Stream ? 1 : 0;
    return streams;
}

void FeedServer::accept(QTcpSocket* socket) {
    Client& client = clients_[socket];
    client.meter = HeadMeter(limits_.request);
    client.idle.start();
    // What arrives is held until the parser has the whole request: bounded, so that an
    // endless request stops being read and is refused.
    socket->setReadBufferSize(limits_.request.head + limits_.request.body + 1024);
    connect(socket, &QObject::destroyed, this, [this](QObject* gone) {
        const auto found = clients_.find(gone);
        if (found == clients_.end())
            return;
        if (found->second.mode == Mode::Closing)
            --closing_;
        clients_.erase(found);
    });
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { measure(socket); });
}

// Answers without a request the parser finished, reads and drops what still comes, and
// closes after a while: closed at once with unread input, the system would send a reset
// instead of the answer.
void FeedServer::refuse(QTcpSocket* socket, int status, const QByteArray& reason) {
    const auto found = clients_.find(socket);
    if (found == clients_.end()) {
        if (closing_ >= limits_.maxClients) { // a flood of refused ones: no answer
            socket->abort();
            socket->deleteLater();
            return;
        }
        clients_[socket].mode = Mode::Closing;
        connect(socket, &QObject::destroyed, this, [this](QObject* gone) {
            if (clients_.erase(gone) > 0)
                --closing_;
        });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    } else {
        if (found->second.mode == Mode::Closing)
            return;
        found->second.mode = Mode::Closing;
    }
    ++closing_;
    QObject::disconnect(socket, &QTcpSocket::readyRead, this, nullptr);
    const QByteArray body = reason + '\n';
    socket->write("HTTP/1.1 " + QByteArray::number(status) + ' ' + reason +
                  "\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: " +
                  QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
    socket->flush();
    connect(socket, &QTcpSocket::readyRead, this, [socket] { socket->readAll(); });
    QTimer::singleShot(limits_.lingerMs, socket, [socket] {
        socket->abort();
        socket->deleteLater();
    });
}

void FeedServer::measure(QTcpSocket* socket) {
    const auto found = clients_.find(socket);
    if (found != clients_.end() && found->second.mode == Mode::Requests)
        found->second.meter.take(socket->peek(socket->bytesAvailable()));
}

void FeedServer::judge(QTcpSocket* socket) {
    const auto found = clients_.find(socket);
    if (found == clients_.end() || found->second.mode != Mode::Requests)
        return;
    switch (found->second.meter.verdict()) {
    case HeadMeter::Verdict::Fine:
        return;
    case HeadMeter::Verdict::LineTooLong:
        refuse(socket, 414, QByteArrayLiteral("URI Too Long"));
        return;
    case HeadMeter::Verdict::HeadTooLarge:
        refuse(socket, 431, QByteArrayLiteral("Request Header Fields Too Large"));
        return;
    case HeadMeter::Verdict::BodyTooLarge:
        refuse(socket, 413, QByteArrayLiteral("Payload Too Large"));
        return;
    }
}

bool FeedServer::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) {
    const auto found = clients_.find(socket);
    if (found == clients_.end() || found->second.mode != Mode::Requests)
        return true;
    Client& client = found->second;
    // A request that came whole in one piece is measured here, before it is answered.
    const HeadMeter::Verdict verdict = client.meter.verdict();
    if (verdict == HeadMeter::Verdict::LineTooLong) {
        refuse(socket, 414, QByteArrayLiteral("URI Too Long"));
        return true;
    }
    if (verdict == HeadMeter::Verdict::HeadTooLarge) {
        refuse(socket, 431, QByteArrayLiteral("Request Header Fields Too Large"));
        return true;
    }
    client.meter.reset();
    client.idle.restart();

    const QString path = request.url().path();
    const bool head = request.method() == QHttpServerRequest::Method::Head;
    const bool get = request.method() == QHttpServerRequest::Method::Get;
    const bool known = path == QLatin1String("/game.json") || path == QLatin1String("/events");
    const std::optional<FeedPage> page = known ? std::nullopt : feedPage(path);
    QHttpServerResponder responder = makeResponder(request, socket);
    if (!known && !page) {
        answerText(responder, head, Status::NotFound, QByteArrayLiteral("Not Found\n"));
    } else if (!get && !head) {
        answerText(responder, false, Status::MethodNotAllowed,
                   QByteArrayLiteral("Method Not Allowed\n"),
                   {{QByteArrayLiteral("Allow"), QByteArrayLiteral("GET, HEAD")}});
    } else if (page) {
        answer(responder, head, Status::Ok, page->body,
               {{contentTypeHeader, page->contentType},
                {cacheControlHeader, QByteArrayLiteral("no-cache")}});
    } else if (path == QLatin1String("/game.json")) {
        answer(responder, head, Status::Ok, document_,
               {{contentTypeHeader, QByteArrayLiteral("application/json; charset=utf-8")},
                {cacheControlHeader, QByteArrayLiteral("no-store")},
                {allowOriginHeader, anyOrigin}});
    } else {
        responder.writeStatusLine(Status::Ok);
        responder.writeHeaders({{contentTypeHeader, QByteArrayLiteral("text/event-stream")},
                                {cacheControlHeader, QByteArrayLiteral("no-cache")},
                                {allowOriginHeader, anyOrigin}});
        if (head) {
            responder.writeBody(QByteArray());
            return true;
        }
        responder.writeBody(QByteArray());
        startStream(socket, client);
    }
    return true;
}

void FeedServer::missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) {
    QHttpServerResponder responder = makeResponder(request, socket);
    answerText(responder, request.method() == QHttpServerRequest::Method::Head, Status::NotFound,
               QByteArrayLiteral("Not Found\n"));
}

// From here on the connection only receives: what the client still sends is dropped.
void FeedServer::startStream(QTcpSocket* socket, Client& client) {
    client.mode = Mode::Stream;
    QObject::disconnect(socket, &QTcpSocket::readyRead, this, nullptr);
    connect(socket, &QTcpSocket::readyRead, this, [socket] { socket->readAll(); });
    socket->setSocketOption(QAbstractSocket::SendBufferSizeSocketOption, streamSendBuffer);
    send(socket, "data: " + document_ + "\n\n");
}

void FeedServer::send(QTcpSocket* socket, const QByteArray& bytes) {
    socket->write(bytes);
    socket->flush(); // out now, in this turn of the event loop, as far as the system takes it
    if (socket->bytesToWrite() <= limits_.maxQueuedBytes)
        return;
    // A client that does not read is dropped before its queue costs more.
    const auto found = clients_.find(socket);
    if (found != clients_.end() && found->second.mode != Mode::Closing) {
        found->second.mode = Mode::Closing;
        ++closing_;
    }
    socket->abort();
    socket->deleteLater();
}

void FeedServer::publish(const QJsonObject& document) {
    document_ = QJsonDocument(document).toJson(QJsonDocument::Compact);
    QJsonObject withoutTime = document;
    withoutTime.remove(QStringLiteral("time"));
    if (sentOnce_ && withoutTime == sentWithoutTime_)
        return;
    sentWithoutTime_ = std::move(withoutTime);
    sentOnce_ = true;
    const QByteArray message = "data: " + document_ + "\n\n";
    std::vector<QTcpSocket*> streams;
    for (const auto& [socket, client] : clients_) {
        if (client.mode == Mode::Stream)
            streams.push_back(static_cast<QTcpSocket*>(socket));
    }
    for (QTcpSocket* socket : streams)
        send(socket, message);
}

void FeedServer::sweep() {
    std::vector<QTcpSocket*> streams;
    std::vector<QTcpSocket*> idle;
    for (const auto& [socket, client] : clients_) {
        if (client.mode == Mode::Stream)
            streams.push_back(static_cast<QTcpSocket*>(socket));
        else if (client.mode == Mode::Requests && client.idle.elapsed() > limits_.idleMs)
            idle.push_back(static_cast<QTcpSocket*>(socket));
    }
    for (QTcpSocket* socket : streams)
        send(socket, QByteArrayLiteral(": keep-alive\n\n"));
    for (QTcpSocket* socket : idle) {
        socket->abort();
        socket->deleteLater();
    }
}
