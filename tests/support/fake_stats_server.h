#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include <QByteArray>
#include <QString>
#include <QStringList>

/// How the fake server answers one request.
struct FakeReply {
    QByteArray bytes;        // sent as they are (use FakeStatsServer::Frame for a normal reply)
    int delayMs = 0;         // wait before the first byte
    int chunkSize = 0;       // > 0: send in pieces of this size ...
    int chunkDelayMs = 0;    // ... with this pause between them
    bool closeAfter = false; // close the connection after sending (or instead, when empty)
};

/// A scripted statistics server on 127.0.0.1 in a thread of its own (the client blocks the
/// test's thread). It records every message it receives and answers each by the script.
/// It serves one connection at a time; a new connection takes over from the one before, as
/// a server that still holds a link whose client has vanished must let the client back in.
class FakeStatsServer {
public:
    using Script = std::function<FakeReply(const QString& message, int index)>;

    FakeStatsServer();
    ~FakeStatsServer();

    quint16 port() const { return port_; }

    /// The reply frame for a text: Base64 body, "#", CR LF.
    static QByteArray Frame(const QString& text);

    /// Replaces the answering script (default: "<ok/>" for connect and disconnect,
    /// the current document for data requests).
    void setScript(Script script);
    /// The document the default script sends for "<data>".
    void setDocument(const QString& document);
    /// Accept connections and close them at once without reading.
    void setCloseOnAccept(bool close);
    /// Close the connection currently open, or else the next one accepted (a server drop).
    void dropConnection();
    /// From the next connection on, after answering the connect message, send these bytes
    /// over and over, unasked, as fast as the client takes them (empty: answer as usual).
    void setFlood(const QByteArray& bytes);

    QStringList messages() const;
    QByteArray rawReceived() const;
    int connectionCount() const;
    /// Waits until at least count messages arrived; false on time-out.
    bool waitForMessages(int count, int timeoutMs) const;
    /// Waits until at least count connections were accepted.
    bool waitForConnections(int count, int timeoutMs) const;

private:
    void run();
    void serve(int client);
    bool takeRequests(int client, QByteArray& pending, bool answering);
    bool sendReply(int client, const FakeReply& reply);
    bool flood(int client, const QByteArray& bytes, qsizetype& sent);
    FakeReply answer(const QString& message, int index);

    int listener_ = -1;
    int wakeup_[2] = {-1, -1};
    quint16 port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<bool> drop_{false};
    std::atomic<bool> closeOnAccept_{false};
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    Script script_;
    QString document_;
    QByteArray flood_;
    QStringList messages_;
    QByteArray raw_;
    int connections_ = 0;
    std::thread thread_;
};
