/*
 * Runs the simulator's server in its own thread and shares what it sees with the test's thread.
 * Each request reaches answer(), which records it, wakes waiting tests and plans the reply; the
 * tap adds accepted connections and raw bytes. The mutex guards the script, the document and the
 * records, while calls on the server itself go through the thread's run().
 */
#include "support/fake_stats_server.h"

#include <chrono>

#include <QTcpServer>

#include "link/frame_codec.h"
#include "tools/statsim/stats_server.h"

FakeStatsServer::FakeStatsServer() {
    // run() returns only when the work is done, so port_ is set before the constructor ends and
    // can be read without the lock.
    thread_.run([this] {
        server_ = std::make_unique<StatsServer>(
            [this](const ReceivedRequest& request) { return answer(request); },
            [](const QString&) {});
        server_->setTap({.accepted =
                             [this] {
                                 {
                                     std::lock_guard lock(mutex_);
                                     ++connections_;
                                 }
                                 changed_.notify_all();
                             },
                         .received =
                             [this](QByteArrayView bytes) {
                                 std::lock_guard lock(mutex_);
                                 raw_.append(bytes);
                             }});
        // Port 0 lets the system pick a free port, so tests running side by side do not collide.
        server_->listen(QHostAddress::LocalHost, 0);
        port_ = server_->port();
    });
}

FakeStatsServer::~FakeStatsServer() {
    // The server is destroyed in the thread it was made in, while that thread's event loop still
    // runs.
    thread_.run([this] { server_.reset(); });
}

PlannedReply FakeStatsServer::answer(const ReceivedRequest& request) {
    Script script;
    QString document;
    int index = 0;
    {
        std::lock_guard lock(mutex_);
        messages_ << request.message;
        // Taken under the same lock as the append, so the first request gets 0 and no number is
        // given twice.
        index = static_cast<int>(messages_.size()) - 1;
        script = script_;
        document = document_;
    }
    changed_.notify_all();
    // The script runs on a copy and outside the lock, so it may call messages() or setScript()
    // without a deadlock.
    if (script)
        return script(request.message, index);
    return planReply(request.kind, request.poll, FaultPlan{}, document);
}

void FakeStatsServer::setScript(Script script) {
    std::lock_guard lock(mutex_);
    script_ = std::move(script);
}

void FakeStatsServer::setDocument(const QString& document) {
    std::lock_guard lock(mutex_);
    document_ = document;
}

// This and the other calls through run() must not come from a script, which already runs in the
// server's thread and would wait for itself.
void FakeStatsServer::setCloseOnAccept(bool close) {
    thread_.run([this, close] { server_->setCloseOnAccept(close); });
}

void FakeStatsServer::setFlood(const QByteArray& bytes) {
    thread_.run([this, bytes] { server_->setFlood(bytes); });
}

void FakeStatsServer::dropConnection() {
    thread_.run([this] { server_->dropConnections(); });
}

QStringList FakeStatsServer::messages() const {
    std::lock_guard lock(mutex_);
    return messages_;
}

QByteArray FakeStatsServer::rawReceived() const {
    std::lock_guard lock(mutex_);
    return raw_;
}

int FakeStatsServer::connectionCount() const {
    std::lock_guard lock(mutex_);
    return connections_;
}

bool FakeStatsServer::waitForMessages(int count, int timeoutMs) const {
    std::unique_lock lock(mutex_);
    // The condition is checked before waiting, so messages that came earlier count and may end the
    // wait at once.
    return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                             [&] { return messages_.size() >= count; });
}

bool FakeStatsServer::waitForConnections(int count, int timeoutMs) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                             [&] { return connections_ >= count; });
}

quint16 closedLoopbackPort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

QByteArray textFrame(const QString& text) {
    return encodeFrame(text.toUtf8());
}
