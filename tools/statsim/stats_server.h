#pragma once

#include <atomic>
#include <deque>
#include <functional>
#include <stdexcept>

#include <QByteArrayView>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QObject>
#include <QTimer>

#include "tools/statsim/reply_plan.h"
#include "tools/statsim/request_reader.h"

class QTcpServer;
class QTcpSocket;

/// Where the server reports connections and faults, one line each.
using ServerLog = std::function<void(const QString&)>;

/// What a watcher (a test) sees of the server's traffic as it happens; either may be empty.
struct ServerTap {
    std::function<void()> accepted;
    std::function<void(QByteArrayView bytes)> received;
};

class StatsServer;

/// The address cannot be listened on.
class ListenError : public std::runtime_error {
public:
    explicit ListenError(const QString& message);
};

/// One connector's connection: reads its requests and answers them in order, as the
/// server's planner says.
class StatsConnection : public QObject {
    Q_OBJECT
public:
    StatsConnection(QTcpSocket* socket, StatsServer& server);

    /// Closes the connection, giving the reason in the log.
    void close(const QString& why);
    bool closing() const { return closing_; }

private:
    struct Outgoing {
        PlannedReply plan;
        qint64 dueMs = 0;
        qsizetype sent = 0;
    };

    void readRequests();
    void answer(const QString& message);
    void sendDue();
    void floodMore();

    QTcpSocket* socket_;
    StatsServer& server_;
    QString peer_;
    RequestReader reader_;
    int requests_ = 0;
    int polls_ = 0;
    bool closing_ = false;
    QByteArray flood_;      // sent unasked once the first request has its answer
    bool flooding_ = false; // the first request was answered: nothing else is
    std::deque<Outgoing> outgoing_;
    QTimer sendTimer_;
    QElapsedTimer clock_;
};

/// The simulated statistics server: accepts connectors and answers them with the document
/// in force. Event-driven; lives in the thread that runs its event loop, and every call but
/// port() and polls() belongs in that thread.
class StatsServer : public QObject {
    Q_OBJECT
public:
    /// Answers as the planner says.
    StatsServer(ReplyPlanner planner, ServerLog log, QObject* parent = nullptr);
    /// Answers with the document in force and the faults of the plan.
    StatsServer(DocumentProvider document, FaultPlan faults, ServerLog log,
                QObject* parent = nullptr);

    /// Starts listening; port 0 picks a free one. Throws ListenError.
    void listen(const QHostAddress& address, quint16 port);
    quint16 port() const;
    /// Data requests answered or refused so far, over all connections.
    int polls() const { return polls_; }

    /// Answers every later request as this planner says.
    void setPlanner(ReplyPlanner planner) { planner_ = std::move(planner); }
    /// Lets a watcher see the connections and bytes that arrive from now on.
    void setTap(ServerTap tap) { tap_ = std::move(tap); }
    /// Accepts connections and closes them at once, without reading, while set.
    void setCloseOnAccept(bool close) { closeOnAccept_ = close; }
    /// Connections accepted from now on answer their first request, then send these bytes
    /// over and over, unasked, as fast as the client takes them, and answer nothing more;
    /// empty: answer as usual. A server gone wrong, for tests.
    void setFlood(QByteArray bytes) { flood_ = std::move(bytes); }
    /// Closes every open connection, as a server that drops its clients; when none is open,
    /// the next one accepted.
    void dropConnections();

private:
    friend class StatsConnection;

    void accept();

    QTcpServer* server_;
    ReplyPlanner planner_;
    ServerLog log_;
    ServerTap tap_;
    std::atomic<int> polls_{0};
    bool closeOnAccept_ = false;
    bool dropNext_ = false;
    QByteArray flood_;
};
