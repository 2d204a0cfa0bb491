#pragma once

#include <functional>
#include <memory>
#include <stdexcept>

#include <QByteArray>
#include <QString>

class QTcpServer;
class QTcpSocket;

/// The listener could not be set up.
class BoardListenerError : public std::runtime_error {
public:
    explicit BoardListenerError(const QString& message);
};

/// A serial device server in raw TCP mode as the board's side sees it: listens on an IPv4
/// address, holds one connection and hands out what arrives on it. A new connection replaces
/// the one held, as the connector connects again only once it has given the old one up. The
/// receive buffers are small, as a device server's are: a board that stops reading holds the
/// writer back soon. Works without an event loop (tests read with a deadline) and with one
/// (the program is told of every arrival).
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
    /// How many connections were taken so far.
    int connectionsTaken() const { return taken_; }

    /// Called from the event loop whenever a connection or bytes may have come; readAvailable
    /// then takes them. Never called from inside the listener's own reads.
    void onArrival(std::function<void()> arrived);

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

    /// Sends bytes back to the writer, as a device server that echoes or reports does; the
    /// number of bytes the system took within limitMs.
    qint64 sendToWriter(const QByteArray& bytes, int limitMs);
    /// Closes the connection held, as a device server that restarts does; with reset, aborts it.
    void dropConnection(bool reset = false);
    /// Closes the listening socket: new connections are refused until listenAgain.
    void refuseConnections();
    /// Listens again on the same port.
    void listenAgain();

private:
    void listen();
    void hold(std::unique_ptr<QTcpSocket> connection);
    void watchServer();
    void watchConnection();
    void tellArrival();
    /// Reads what the connection has; false once the writer closed it or it broke.
    bool drainConnection(QByteArray& into);
    bool waitForInput(int timeoutMs);

    QString address_;
    quint16 port_ = 0;
    std::unique_ptr<QTcpServer> server_;
    std::unique_ptr<QTcpSocket> connection_;
    int taken_ = 0;
    QByteArray kept_; // from a connection that was replaced before it was read
    std::function<void()> arrived_;
};
