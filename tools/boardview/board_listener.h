#pragma once

#include <stdexcept>

#include <QByteArray>
#include <QString>

/// The listener could not be set up.
class BoardListenerError : public std::runtime_error {
public:
    explicit BoardListenerError(const QString& message);
};

/// A serial device server in raw TCP mode as the board's side sees it: listens on an IPv4
/// address, holds one connection and hands out what arrives on it. A new connection replaces
/// the one held, as the connector connects again only once it has given the old one up. The
/// receive buffer is small, as a device server's is: a board that stops reading holds the
/// writer back soon. Used without an event loop (tests) or with notifiers on the descriptors.
class BoardListener {
public:
    /// Listens on address:port (port 0: a free one). Throws BoardListenerError.
    BoardListener(const QString& address, quint16 port);
    ~BoardListener();
    BoardListener(const BoardListener&) = delete;
    BoardListener& operator=(const BoardListener&) = delete;

    quint16 port() const { return port_; }
    /// "tcp://ADDRESS:PORT", as the connector's settings name it.
    QString url() const;
    /// For a notifier: -1 while connections are refused.
    int listenDescriptor() const { return listener_; }
    /// For a notifier: -1 while no connection is held.
    int connectionDescriptor() const { return connection_; }
    /// How many connections were taken so far.
    int connectionsTaken() const { return taken_; }

    /// Takes the connections waiting, the newest one to hold; what the one held before still
    /// had is kept for the next read.
    void acceptWaiting();
    /// Everything that has arrived, without waiting; a connection closed by the writer is let
    /// go. Bytes nobody reads stay in the buffers; once they are full, the writer stalls.
    QByteArray readAvailable();
    /// Reads until nothing more arrives for quietMs (but at most limitMs in all).
    QByteArray readUntilQuiet(int quietMs, int limitMs);
    /// Reads until count bytes have arrived (but at most limitMs in all).
    QByteArray readBytes(qsizetype count, int limitMs);

    /// Closes the connection held, as a device server that restarts does; with reset, aborts it.
    void dropConnection(bool reset = false);
    /// Closes the listening socket: new connections are refused until listenAgain.
    void refuseConnections();
    /// Listens again on the same port.
    void listenAgain();

private:
    void listen();
    /// Reads what the connection has; false once the writer closed it or it broke.
    bool drainConnection(QByteArray& into);
    bool waitForInput(int timeoutMs) const;

    QString address_;
    quint16 port_ = 0;
    int listener_ = -1;
    int connection_ = -1;
    int taken_ = 0;
    QByteArray kept_; // from a connection that was replaced before it was read
};
