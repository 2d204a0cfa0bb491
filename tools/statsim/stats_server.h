#pragma once

#include <atomic>
#include <deque>
#include <functional>
#include <stdexcept>

#include <QElapsedTimer>
#include <QHostAddress>
#include <QObject>
#include <QTimer>

#include "tools/statsim/fault_plan.h"
#include "tools/statsim/reply_plan.h"
#include "tools/statsim/request_reader.h"

class QTcpServer;
class QTcpSocket;

/// The "dsTV" document in force when a data request comes in.
using DocumentProvider = std::function<QString()>;
/// Where the server reports connections and faults, one line each.
using ServerLog = std::function<void(const QString&)>;

/// The address cannot be listened on.
class ListenError : public std::runtime_error {
public:
    explicit ListenError(const QString& message);
};

/// One connector's connection: reads its requests and answers them in order, with the
/// faults of the plan.
class StatsConnection : public QObject {
    Q_OBJECT
public:
    StatsConnection(QTcpSocket* socket, const FaultPlan& faults, DocumentProvider document,
                    ServerLog log, std::atomic<int>& pollCounter, QObject* parent);

private:
    struct Outgoing {
        PlannedReply plan;
        qint64 dueMs = 0;
        qsizetype sent = 0;
    };

    void readRequests();
    void answer(const QString& message);
    void sendDue();
    void close(const QString& why);

    QTcpSocket* socket_;
    FaultPlan faults_;
    DocumentProvider document_;
    ServerLog log_;
    std::atomic<int>& pollCounter_;
    QString peer_;
    RequestReader reader_;
    int polls_ = 0;
    bool closing_ = false;
    std::deque<Outgoing> outgoing_;
    QTimer sendTimer_;
    QElapsedTimer clock_;
};

/// The simulated statistics server: accepts connectors and answers them with the document
/// in force. Event-driven; lives in the thread that runs its event loop.
class StatsServer : public QObject {
    Q_OBJECT
public:
    StatsServer(DocumentProvider document, FaultPlan faults, ServerLog log,
                QObject* parent = nullptr);

    /// Starts listening; port 0 picks a free one. Throws ListenError.
    void listen(const QHostAddress& address, quint16 port);
    quint16 port() const;
    /// Data requests answered or refused so far, over all connections.
    int polls() const { return polls_; }

private:
    void accept();

    QTcpServer* server_;
    DocumentProvider document_;
    FaultPlan faults_;
    ServerLog log_;
    std::atomic<int> polls_{0};
};
