#include "feed/feed_connection.h"

#include <QTcpSocket>
#include <QTimer>
#include <QtHttpServer/qthttpserverversion.h>

// The connection relies on how the HTTP server's parser reads a socket (see feed_connection.h):
// checked for Qt HttpServer 6.4.2 only.
static_assert(QTHTTPSERVER_VERSION == QT_VERSION_CHECK(6, 4, 2),
              "feed/feed_connection.h relies on how Qt HttpServer 6.4.2 reads a socket: check "
              "it against this version's qabstracthttpserver.cpp before building with it");

namespace {

// The send buffer the system keeps for a connection: small, so that a client that stops
// reading shows in the connection's queue soon.
constexpr int sendBuffer = 64 * 1024;

FeedAnswer refusal(HeadMeter::Verdict verdict) {
    switch (verdict) {
    case HeadMeter::Verdict::LineTooLong:
        return textAnswer(414, QByteArrayLiteral("URI Too Long"));
    case HeadMeter::Verdict::HeadTooLarge:
        return textAnswer(431, QByteArrayLiteral("Request Header Fields Too Large"));
    case HeadMeter::Verdict::BodyTooLarge:
    case HeadMeter::Verdict::Fine:
        break;
    }
    return textAnswer(413, QByteArrayLiteral("Payload Too Large"));
}

} // namespace

FeedConnection::FeedConnection(QTcpSocket& socket, QObject& parser, const FeedLimits& limits)
    : QObject(&socket), socket_(socket), parser_(parser), limits_(limits), meter_(limits.request) {
    bool ipv4 = false;
    const quint32 v4 = socket.peerAddress().toIPv4Address(&ipv4);
    address_ = ipv4 ? QHostAddress(v4) : socket.peerAddress();
    drained_.start();
    socket.setReadBufferSize(readBufferBound());
    socket.setSocketOption(QAbstractSocket::SendBufferSizeSocketOption, sendBuffer);
    connect(&socket, &QTcpSocket::readyRead, this, &FeedConnection::arrived);
    connect(&socket, &QTcpSocket::bytesWritten, this, [this] {
        if (socket_.bytesToWrite() == 0)
            drained_.restart();
    });
    connect(&socket, &QTcpSocket::disconnected, this, [this] {
        mode_ = Mode::Gone;
        socket_.deleteLater();
    });
}

FeedConnection* FeedConnection::of(QTcpSocket* socket) {
    return socket->findChild<FeedConnection*>(QString(), Qt::FindDirectChildrenOnly);
}

void FeedConnection::followParser() {
    connect(&socket_, &QTcpSocket::readyRead, this, &FeedConnection::parsed);
}

// Before the parser: the bytes that came since the parser last read are measured. While
// requests measured already wait for it, the system's bytes are left where they are (see
// parsed()), so what is new is all that is there to peek at.
void FeedConnection::arrived() {
    if (mode_ != Mode::Requests) {
        discardInput();
        return;
    }
    const qint64 available = socket_.bytesAvailable();
    const qint64 fresh = available - waiting_;
    waiting_ = available;
    if (fresh > 0) {
        const QByteArray unread = socket_.peek(available);
        meter_.take(QByteArrayView(unread).last(fresh));
    }
    judge();
}

// After the parser: what it left waits for its next turn. Until it has taken that, the socket
// reads nothing more from the system (its buffer is full at that size).
void FeedConnection::parsed() {
    if (mode_ != Mode::Requests)
        return;
    waiting_ = socket_.bytesAvailable();
    socket_.setReadBufferSize(waiting_ > 0 ? waiting_ : readBufferBound());
    judge();
}

// A request past the bounds is refused once the requests before it are answered.
void FeedConnection::judge() {
    if (meter_.verdict() != HeadMeter::Verdict::Fine && !meter_.headWaiting())
        refuse(refusal(meter_.verdict()));
}

void FeedConnection::answer(const FeedAnswer& answer, bool headOnly, const QByteArray& connection) {
    const bool closing = connection == "close";
    if (closing) {
        detachParser();
        mode_ = Mode::Closing;
    }
    write(answer.bytes(headOnly, connection));
    if (closing && mode_ == Mode::Closing)
        socket_.disconnectFromHost(); // once the answer is out
}

void FeedConnection::refuse(const FeedAnswer& answer) {
    if (mode_ == Mode::Closing || mode_ == Mode::Gone)
        return;
    detachParser();
    mode_ = Mode::Closing;
    discardInput();
    write(answer.bytes(false, QByteArrayLiteral("close")));
    QTimer::singleShot(limits_.lingerMs, this, [this] { drop(); });
}

void FeedConnection::startStream(const QByteArray& head) {
    detachParser();
    mode_ = Mode::Stream;
    discardInput();
    write(head);
}

void FeedConnection::send(const QByteArray& event) {
    if (mode_ == Mode::Stream)
        write(event);
}

void FeedConnection::drop() {
    mode_ = Mode::Gone;
    socket_.abort();
    socket_.deleteLater();
}

// Out now, in this turn of the event loop, as far as the system takes it; a client whose
// queue grows past the bound is dropped before it costs more.
void FeedConnection::write(const QByteArray& bytes) {
    socket_.write(bytes);
    socket_.flush();
    if (socket_.bytesToWrite() == 0)
        drained_.restart();
    else if (socket_.bytesToWrite() > limits_.maxQueuedBytes)
        drop();
}

// The parser was connected with the HTTP server as receiver: it reads nothing more, and the
// socket reads from the system again whatever waits in its buffer.
void FeedConnection::detachParser() {
    QObject::disconnect(&socket_, &QTcpSocket::readyRead, &parser_, nullptr);
    socket_.setReadBufferSize(readBufferBound());
}

// Read to the end, so that the socket goes on reading from the system and sees the client
// leave.
void FeedConnection::discardInput() {
    if (socket_.isTransactionStarted()) // the parser's, for a request it did not finish
        socket_.commitTransaction();
    socket_.readAll();
}

// A whole request within the bounds, and the whitespace the parser skips before one.
qint64 FeedConnection::readBufferBound() const {
    return limits_.request.head + limits_.request.body + 1024;
}
