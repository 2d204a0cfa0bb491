#pragma once

#include <optional>

#include <QByteArray>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QObject>

#include "feed/feed_answer.h"
#include "feed/feed_limits.h"
#include "feed/head_meter.h"

class QTcpSocket;

/// One client's connection to the feed: its state, owned by its socket (a child of it) and
/// gone with it. It measures what the client sends before the HTTP parser reads it (each byte
/// once), refuses a request past the bounds, and writes answers and events so that no more
/// than the bound waits for the client: one whose queue grows past it is dropped.
///
/// Qt 6.4's HTTP server (QAbstractHttpServer) connects its parser to the socket's readyRead
/// with the server as receiver, within QTcpServer::addPendingConnection. The connection
/// connects its meter before that call and followParser() after it: in each readyRead the
/// meter sees the bytes first and the connection looks at what the parser left last. The
/// parser takes one request a readyRead and emits readyRead again, queued, for the rest; it
/// keeps a request's bytes in the socket's read buffer (a transaction) until the request is
/// whole, so that the read buffer's size bounds a request in progress.
class FeedConnection : public QObject {
    Q_OBJECT
public:
    enum class Mode {
        Requests, ///< the parser reads requests, the connection answers them
        Stream,   ///< an event stream: the connection only sends
        Closing,  ///< answered for the last time: it closes once the answer is out
        Gone,     ///< closed; the socket goes in the next turn of the event loop
    };

    /// Takes the socket, as its child; `parser` is the HTTP server whose parser reads it.
    FeedConnection(QTcpSocket& socket, QObject& parser, const FeedLimits& limits);

    /// The connection of the socket; null for none.
    static FeedConnection* of(QTcpSocket* socket);

    /// To be called right after the parser is connected to the socket.
    void followParser();

    Mode mode() const { return mode_; }
    /// Whether it takes one of the places (requests and streams).
    bool holdsPlace() const { return mode_ == Mode::Requests || mode_ == Mode::Stream; }
    /// The client's address (an IPv4 address as such, also when it came as IPv6).
    const QHostAddress& address() const { return address_; }
    /// How long ago the client took its last answer, or connected.
    qint64 sinceDrained() const { return drained_.elapsed(); }

    /// The head of the request the parser finished; none when the meter could not follow it.
    std::optional<RequestHead> takeHead() { return meter_.takeHead(); }

    /// Writes the answer (its head only for HEAD) with the Connection header given, if any;
    /// with "close" the connection closes once it is out.
    void answer(const FeedAnswer& answer, bool headOnly, const QByteArray& connection);
    /// Answers and closes: what the client still sends is read and dropped for a while, so
    /// that it gets the answer instead of a reset.
    void refuse(const FeedAnswer& answer);
    /// Writes the head of the event stream and the first event; from now on it only sends.
    void startStream(const QByteArray& head);
    /// Sends an event.
    void send(const QByteArray& event);
    /// Closes at once, dropping what waits to go out.
    void drop();

private:
    void arrived();
    void parsed();
    void judge();
    void write(const QByteArray& bytes);
    void detachParser();
    void discardInput();
    qint64 readBufferBound() const;

    QTcpSocket& socket_;
    QObject& parser_;
    FeedLimits limits_;
    HeadMeter meter_;
    Mode mode_ = Mode::Requests;
    QHostAddress address_;
    QElapsedTimer drained_;
    // Bytes measured already that wait in the socket's buffer for the parser.
    qint64 waiting_ = 0;
};
