/*
 * Accepts connectors over TCP and sends each the replies a planner makes for its requests. accept
 * wraps a socket in a StatsConnection; readRequests cuts the bytes into messages, and answer
 * queues a planned reply with a due time. sendDue drains that queue from the front, called by
 * answer and by the timer, and passes on to floodMore when a flood is set. Planner, log, tap and
 * total poll count are shared through the server, while queue, clock and request counts belong to
 * the connection.
 */
#include "tools/statsim/stats_server.h"

#include <algorithm>
#include <utility>

#include <QTcpServer>
#include <QTcpSocket>

ListenError::ListenError(const QString& message) : std::runtime_error(message.toStdString()) {}

StatsConnection::StatsConnection(QTcpSocket* socket, StatsServer& server)
    : QObject(&server), socket_(socket), server_(server),
      peer_(QStringLiteral("%1:%2").arg(socket->peerAddress().toString()).arg(socket->peerPort())) {
    // The socket comes as a child of the QTcpServer; reparented, it is deleted together with this
    // connection.
    socket_->setParent(this);
    flood_ = server_.flood_;
    sendTimer_.setSingleShot(true);
    clock_.start();
    connect(&sendTimer_, &QTimer::timeout, this, &StatsConnection::sendDue);
    connect(socket_, &QTcpSocket::readyRead, this, &StatsConnection::readRequests);
    connect(socket_, &QTcpSocket::bytesWritten, this, [this] {
        if (flooding_)
            floodMore();
    });
    connect(socket_, &QTcpSocket::disconnected, this, [this] {
        // close() has logged its own reason, so only a disconnect from the other side is logged
        // here.
        if (!closing_)
            server_.log_(QStringLiteral("%1 getrennt nach %2 Abfragen").arg(peer_).arg(polls_));
        // Deferred because the socket, a child of this object, is still emitting the signal.
        deleteLater();
    });
    server_.log_(QStringLiteral("%1 verbunden").arg(peer_));
}

void StatsConnection::readRequests() {
    const QByteArray bytes = socket_->readAll();
    if (server_.tap_.received)
        server_.tap_.received(bytes);
    if (closing_)
        return;
    try {
        for (const QString& message : reader_.feed(bytes))
            answer(message);
    } catch (const RequestTooLong& error) {
        close(QString::fromUtf8(error.what()));
    }
}

void StatsConnection::answer(const QString& message) {
    const RequestKind kind = classifyRequest(message);
    if (kind == RequestKind::Data) {
        ++polls_;
        ++server_.polls_;
    } else if (kind == RequestKind::Disconnect) {
        server_.log_(QStringLiteral("%1 meldet sich ab").arg(peer_));
    } else if (kind == RequestKind::Unknown) {
        server_.log_(QStringLiteral("%1: unbekannte Anfrage \"%2\"").arg(peer_, message.left(80)));
    }
    // The first request passes index 0 and, if it asks for data, a poll count of 1. The planner is
    // asked during a flood too, though its reply is then dropped.
    PlannedReply plan = server_.planner_({message, kind, requests_++, polls_});
    if (flooding_)
        return; // a flooding server has stopped answering
    flooding_ = !flood_.isEmpty();
    // The delay counts from the request's arrival, not from the reply before: two requests read
    // together with 500 ms each both fall due after about 500 ms.
    const qint64 dueMs = clock_.elapsed() + plan.delayMs;
    outgoing_.push_back({std::move(plan), dueMs, 0});
    // With more than one entry the timer is already set for the head, and sendDue reaches this one
    // later.
    if (outgoing_.size() == 1)
        sendDue();
}

// Sends what is due, in order; a late or trickling reply holds back the ones behind it.
void StatsConnection::sendDue() {
    while (!outgoing_.empty() && !closing_) {
        Outgoing& head = outgoing_.front();
        const qint64 now = clock_.elapsed();
        if (now < head.dueMs) {
            sendTimer_.start(static_cast<int>(head.dueMs - now));
            return;
        }
        const qsizetype remaining = head.plan.bytes.size() - head.sent;
        // Zero pieceBytes sends everything at once. Ten bytes in pieces of 4 go out as 4, 4 and 2,
        // with pauseMs between them; an empty reply writes nothing and is simply removed.
        const qsizetype piece = head.plan.pieceBytes > 0
                                    ? std::min<qsizetype>(head.plan.pieceBytes, remaining)
                                    : remaining;
        socket_->write(head.plan.bytes.constData() + head.sent, piece);
        head.sent += piece;
        if (head.sent < head.plan.bytes.size()) {
            head.dueMs = now + head.plan.pauseMs;
            continue;
        }
        // Copied first, because head refers to the entry that pop_front destroys.
        const bool closeAfter = head.plan.closeAfter;
        outgoing_.pop_front();
        if (closeAfter)
            close(QStringLiteral("Verbindung nach %1 Abfragen geschlossen (--close-after)")
                      .arg(polls_));
    }
    if (flooding_)
        floodMore();
}

// Topped up as the client takes the bytes, so that the flood costs the server little memory.
void StatsConnection::floodMore() {
    constexpr qint64 backlogBytes = 64 * 1024;
    if (closing_ || !outgoing_.empty())
        return;
    // flood_ cannot be empty here, since flooding_ is set only for a non-empty one; an empty one
    // would never end this loop.
    while (socket_->bytesToWrite() < backlogBytes)
        socket_->write(flood_);
}

void StatsConnection::close(const QString& why) {
    // Set before disconnecting, so that the disconnected handler does not log a second reason.
    // Bytes already written to the socket still go out; queued replies are discarded.
    closing_ = true;
    outgoing_.clear();
    sendTimer_.stop();
    server_.log_(QStringLiteral("%1: %2").arg(peer_, why));
    socket_->disconnectFromHost();
}

StatsServer::StatsServer(ReplyPlanner planner, ServerLog log, QObject* parent)
    : QObject(parent), server_(new QTcpServer(this)), planner_(std::move(planner)),
      log_(std::move(log)) {
    connect(server_, &QTcpServer::newConnection, this, &StatsServer::accept);
}

StatsServer::StatsServer(DocumentProvider document, FaultPlan faults, ServerLog log,
                         QObject* parent)
    : StatsServer(faultPlanner(std::move(document), faults), std::move(log), parent) {}

void StatsServer::listen(const QHostAddress& address, quint16 port) {
    if (!server_->listen(address, port))
        throw ListenError(QStringLiteral("Kann nicht auf %1:%2 lauschen: %3")
                              .arg(address.toString())
                              .arg(port)
                              .arg(server_->errorString()));
}

quint16 StatsServer::port() const {
    return server_->serverPort();
}

void StatsServer::accept() {
    // One signal may stand for several waiting connections, so all are taken.
    while (QTcpSocket* socket = server_->nextPendingConnection()) {
        if (tap_.accepted)
            tap_.accepted();
        // While closeOnAccept_ is set, dropNext_ is not used up and still applies to a later
        // connection.
        if (closeOnAccept_ || std::exchange(dropNext_, false)) {
            log_(QStringLiteral("Verbindung angenommen und sofort geschlossen"));
            socket->close();
            socket->deleteLater();
            continue;
        }
        new StatsConnection(socket, *this);
    }
}

void StatsServer::dropConnections() {
    bool dropped = false;
    for (StatsConnection* connection : findChildren<StatsConnection*>(Qt::FindDirectChildrenOnly)) {
        if (connection->closing())
            continue;
        connection->close(QStringLiteral("Verbindung vom Server getrennt"));
        dropped = true;
    }
    // Closing at least one connection also cancels a drop left over from an earlier call.
    dropNext_ = !dropped;
}
