/*
 * Relays bytes between each connector and the real server while picking complete "dsTV" replies
 * out of the server's side. Every accepted client gets its own upstream socket and its own
 * FrameReader, while the recording and its clock are shared by all relays. Bytes are forwarded
 * before they are examined, so decoding or recording trouble does not change what the connector
 * receives.
 */
#include "tools/statsim/record_proxy.h"

#include <memory>
#include <optional>

#include <QTcpServer>
#include <QTcpSocket>

#include "link/frame_codec.h"
#include "link/link_error.h"
#include "tools/statsim/dstv_document.h"

namespace {

// A reply that never ends is passed on but no longer watched for documents.
constexpr qint64 watchLimit = 100 * 1024 * 1024;

} // namespace

RecordProxy::RecordProxy(QString upstreamHost, quint16 upstreamPort, RecordingWriter& recording,
                         ServerLog log, QObject* parent)
    : QObject(parent), server_(new QTcpServer(this)), upstreamHost_(std::move(upstreamHost)),
      upstreamPort_(upstreamPort), recording_(recording), log_(std::move(log)) {
    connect(server_, &QTcpServer::newConnection, this, &RecordProxy::accept);
}

RecordProxy::~RecordProxy() {
    // Left to the QObject base class, the sockets would be deleted only after log_ and the other
    // members are gone, and a disconnect handler running then would use them.
    delete server_; // the relays' sockets are its children
}

void RecordProxy::listen(const QHostAddress& address, quint16 port) {
    if (!server_->listen(address, port))
        throw ListenError(QStringLiteral("Kann nicht auf %1:%2 lauschen: %3")
                              .arg(address.toString())
                              .arg(port)
                              .arg(server_->errorString()));
}

quint16 RecordProxy::port() const {
    return server_->serverPort();
}

void RecordProxy::accept() {
    // One newConnection signal can stand for several waiting clients, hence the loop.
    while (QTcpSocket* client = server_->nextPendingConnection())
        relay(client);
}

void RecordProxy::relay(QTcpSocket* client) {
    // As a child of the client, the upstream socket is deleted together with it.
    auto* upstream = new QTcpSocket(client);
    // Shared ownership, because the reader must outlive this method inside the handler below.
    auto pending = std::make_shared<FrameReader>(watchLimit);
    // Taken now, since a socket no longer reports its peer once it is disconnected.
    const QString peer =
        QStringLiteral("%1:%2").arg(client->peerAddress().toString()).arg(client->peerPort());
    log_(QStringLiteral("%1 verbunden, weiter an %2:%3")
             .arg(peer, upstreamHost_)
             .arg(upstreamPort_));

    // Bytes the connector sends before the server is reached wait in the socket's buffer.
    connect(client, &QTcpSocket::readyRead, upstream,
            [client, upstream] { upstream->write(client->readAll()); });
    connect(upstream, &QTcpSocket::readyRead, client, [this, client, upstream, pending] {
        const QByteArray bytes = upstream->readAll();
        client->write(bytes);
        keepReplies(bytes, *pending);
    });
    // A failed connection attempt emits no disconnected signal, so the client has to be released
    // here as well. When both signals arrive, the second disconnectFromHost() does nothing more.
    connect(upstream, &QTcpSocket::errorOccurred, client, [this, client, upstream, peer] {
        log_(QStringLiteral("%1: Server: %2").arg(peer, upstream->errorString()));
        client->disconnectFromHost();
    });
    connect(upstream, &QTcpSocket::disconnected, client,
            [client] { client->disconnectFromHost(); });
    connect(client, &QTcpSocket::disconnected, client, [this, client, upstream, peer] {
        log_(QStringLiteral("%1 getrennt").arg(peer));
        upstream->disconnectFromHost();
        // Deferred, because the socket is still emitting the signal that runs this handler.
        client->deleteLater();
    });
    // Comes last, so that all handlers are in place before the first signal.
    upstream->connectToHost(upstreamHost_, upstreamPort_);
}

// Network chunks do not follow reply borders. If a chunk completes one frame and starts another,
// the first is kept now and the rest waits in pending for the next call.
void RecordProxy::keepReplies(QByteArrayView bytes, FrameReader& pending) {
    pending.append(bytes);
    for (;;) {
        std::optional<QByteArray> frame;
        try {
            frame = pending.takeFrame();
        } catch (const LineLengthError&) {
            pending.clear(); // a reply that never ends is passed on but no longer watched
            return;
        }
        if (!frame)
            return;
        keepReply(*frame);
    }
}

void RecordProxy::keepReply(const QByteArray& frame) {
    QString text;
    try {
        text = decodeReply(frame);
    } catch (const ReplyDecodingError&) {
        return; // not text: nothing to keep
    }
    if (!isDstvDocument(text))
        return; // answers to connect and disconnect, and broken replies
    // The clock starts with the first reply kept, so the wait before it is not part of the
    // recording. One clock for all relays keeps the times from running backwards, which
    // loadTimeline insists on.
    if (!sinceFirstReply_.isValid())
        sinceFirstReply_.start();
    try {
        recording_.add(sinceFirstReply_.elapsed(), text);
    } catch (const RecordingError& error) {
        // Recording is not switched off here: the next reply is tried again.
        log_(QString::fromUtf8(error.what()));
    }
}
