#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "support/event_thread.h"
#include "tools/statsim/reply_plan.h"

class StatsServer;

/// The simulator's statistics server as the tests' stand-in for the real one: on 127.0.0.1,
/// in a thread of its own (the connector's client blocks the test's thread), answering each
/// request by the test's script and recording everything it received.
class FakeStatsServer {
public:
    /// The answer to one request; index counts the requests of all connections from 0.
    using Script = std::function<PlannedReply(const QString& message, int index)>;

    FakeStatsServer();
    ~FakeStatsServer();
    FakeStatsServer(const FakeStatsServer&) = delete;
    FakeStatsServer& operator=(const FakeStatsServer&) = delete;

    quint16 port() const { return port_; }

    /// Replaces the script; without one the simulator answers: "<connected/>" and
    /// "<disconnected/>", and the current document for data requests.
    void setScript(Script script);
    /// The document the simulator's answer to "<data>" carries.
    void setDocument(const QString& document);
    /// Accept connections and close them at once without reading.
    void setCloseOnAccept(bool close);
    /// Close the connections now open, or else the next one accepted (a server drop).
    void dropConnection();
    /// From the next connection on, after answering the connect message, send these bytes
    /// over and over, unasked, as fast as the client takes them (empty: answer as usual).
    void setFlood(const QByteArray& bytes);

    QStringList messages() const;
    QByteArray rawReceived() const;
    int connectionCount() const;
    /// Waits until at least count messages arrived; false on time-out.
    bool waitForMessages(int count, int timeoutMs) const;
    /// Waits until at least count connections were accepted; false on time-out.
    bool waitForConnections(int count, int timeoutMs) const;

private:
    PlannedReply answer(const ReceivedRequest& request);

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    Script script_;
    QString document_;
    QStringList messages_;
    QByteArray raw_;
    int connections_ = 0;
    quint16 port_ = 0;
    EventThread thread_;
    std::unique_ptr<StatsServer> server_;
};

/// A port on 127.0.0.1 that nobody listens on (it was free a moment ago).
quint16 closedLoopbackPort();

/// The reply frame that carries the text, as the server sends it: Base64 body, "#", CR LF.
QByteArray textFrame(const QString& text);
