#pragma once

#include <functional>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "link/frame_reader.h"
#include "link/stats_link.h"
#include "link/tcp_client.h"

/// How the server behind a loopback link answers one message.
struct LoopbackAnswer {
    QByteArray bytes;        ///< what comes back: a frame from encodeFrame, or any bytes
    bool late = false;       ///< it arrives after this read gave up: the next read finds it
    bool closeAfter = false; ///< the server closes the link after sending (or instead)
};

/// The link to the statistics server in memory, for controller tests: the test scripts the
/// answers, silence, late answers, refusals and drops, and nothing waits. A read that finds
/// no whole reply ends at once with the empty text, as a read time-out would after its wait.
/// Replies go through the link's own frame reader and decoder, reply limit included.
class LoopbackStatsLink : public StatsLink {
public:
    /// The answer to one message; index counts the messages of every connection from 0.
    using Script = std::function<LoopbackAnswer(const QString& message, int index)>;

    LoopbackStatsLink() = default;

    void Connect(const LinkAddress& address) override;
    bool Connected() override;
    QString ExchangeMessage(const QString& message) override;
    void CloseLink() override;
    void dropLink() override;
    qint64 maxLineLength() const override { return input_.limit(); }
    void setMaxLineLength(qint64 limit) override { input_.setLimit(limit); }

    /// Replaces the script; without one the server answers "<connected/>" and
    /// "<disconnected/>", and the current document for data requests.
    void setScript(Script script) { script_ = std::move(script); }
    /// The document the default answer to "<data>" carries.
    void setDocument(const QString& document) { document_ = document; }
    /// Openings fail while set, as against a server that is not there.
    void refuseConnections(bool refuse) { refuse_ = refuse; }
    /// Openings succeed while set, but the server closes each connection at once.
    void setCloseOnAccept(bool close) { closeOnAccept_ = close; }
    /// The server closes the open connection now.
    void dropConnection() { peerClosed_ = true; }

    /// Every message sent, in order.
    const QStringList& messages() const { return messages_; }
    /// Openings that reached the server.
    int connections() const { return connections_; }
    /// Where the last opening was asked to go.
    const LinkAddress& lastAddress() const { return lastAddress_; }

private:
    LoopbackAnswer answer(const QString& message, int index) const;

    Script script_;
    QString document_;
    bool refuse_ = false;
    bool closeOnAccept_ = false;
    bool open_ = false;
    bool peerClosed_ = false;
    FrameReader input_{TcpClient::defaultMaxLineLength};
    QByteArray late_;
    QStringList messages_;
    int connections_ = 0;
    LinkAddress lastAddress_;
};
