#pragma once

#include <QElapsedTimer>
#include <QHostAddress>
#include <QObject>

#include "link/frame_reader.h"
#include "tools/statsim/recording.h"
#include "tools/statsim/stats_server.h"

class QTcpServer;
class QTcpSocket;

/// Stands between connectors and a real statistics server: passes every byte both ways
/// unchanged and keeps each "dsTV" reply, with the time it arrived, in a recording.
class RecordProxy : public QObject {
    Q_OBJECT
public:
    RecordProxy(QString upstreamHost, quint16 upstreamPort, RecordingWriter& recording,
                ServerLog log, QObject* parent = nullptr);
    /// Ends the open relays first: their handlers use this object's members.
    ~RecordProxy() override;

    /// Starts listening. Throws ListenError.
    void listen(const QHostAddress& address, quint16 port);
    quint16 port() const;

private:
    void accept();
    void relay(QTcpSocket* client);
    void keepReplies(QByteArrayView bytes, FrameReader& pending);
    void keepReply(const QByteArray& frame);

    QTcpServer* server_;
    QString upstreamHost_;
    quint16 upstreamPort_;
    RecordingWriter& recording_;
    ServerLog log_;
    QElapsedTimer sinceFirstReply_;
};
