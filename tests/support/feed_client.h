#pragma once

#include <vector>

#include <QByteArray>
#include <QHostAddress>
#include <QTcpSocket>

/// A client of the feed's HTTP server on loopback, in the test's event loop: sends raw
/// requests and keeps whatever comes back, whole.
class FeedClient {
public:
    /// Connects, running the event loop until connected, refused or the suite's margin is up;
    /// from the loopback address given (127.0.0.2, ...), as another machine would.
    explicit FeedClient(quint16 port, const QHostAddress& from = QHostAddress::LocalHost);

    void send(const QByteArray& bytes);

    /// Runs the event loop until the answer is whole (its length, only its head when toHead,
    /// or the end of the connection) and gives what came.
    QByteArray answer(bool toHead = false);

    /// Runs the event loop until the event stream holds this many messages, and gives the
    /// messages' data.
    std::vector<QByteArray> messages(int count);
    /// The data of each message (an unnamed event) received so far.
    std::vector<QByteArray> dataLines() const;
    /// The data of each event of this name received so far.
    std::vector<QByteArray> namedEvents(const QByteArray& name) const;

    bool closed() const { return socket_.state() == QAbstractSocket::UnconnectedState; }
    QTcpSocket& socket() { return socket_; }
    const QByteArray& received() const { return received_; }

private:
    bool complete(bool toHead) const;

    QTcpSocket socket_;
    QByteArray received_;
};

/// "HTTP/1.1 200 OK": the first line of an answer.
QByteArray statusOf(const QByteArray& answer);
/// A header's value; empty when it is not there.
QByteArray headerOf(const QByteArray& answer, const QByteArray& name);
/// What follows the head.
QByteArray bodyOf(const QByteArray& answer);
