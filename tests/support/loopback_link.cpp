/*
 * Plays the server's part of the statistics link in memory: each message gets its answer at once,
 * from the script or the defaults, and the bytes pass through the frame reader before decoding.
 * The link works only while open_ is set and peerClosed_ is not. Late bytes wait in late_ for the
 * next exchange.
 */
#include "support/loopback_link.h"

#include <optional>

#include "link/frame_codec.h"
#include "link/link_error.h"
#include "link/server_link.h"

void LoopbackStatsLink::Connect(const LinkAddress& address) {
    if (Connected())
        throw LinkError(QStringLiteral("Die Verbindung ist bereits offen"));
    // Stored before the refusal check, so a refused attempt still shows its target, though
    // connections_ does not count it.
    lastAddress_ = address;
    if (refuse_)
        throw LinkError(QStringLiteral("Keine Verbindung (Loopback)"));
    ++connections_;
    open_ = true;
    peerClosed_ = closeOnAccept_;
    input_.clear();
    late_.clear();
    if (OnConnected)
        OnConnected();
}

bool LoopbackStatsLink::Connected() {
    if (open_ && peerClosed_)
        open_ = false; // the test notices the close and shuts its side, without the event
    return open_;
}

QString LoopbackStatsLink::ExchangeMessage(const QString& message) {
    if (!open_ || peerClosed_)
        throw LinkError(QStringLiteral("Die Verbindung ist geschlossen"));
    messages_ << message;
    // What came too late for the last read has arrived by now.
    input_.append(late_);
    late_.clear();
    // The message is already in the list, so the first one ever sent gets 1 - 1 = 0.
    const LoopbackAnswer reply = answer(message, static_cast<int>(messages_.size()) - 1);
    if (reply.late)
        late_ += reply.bytes;
    else
        input_.append(reply.bytes);
    peerClosed_ = peerClosed_ || reply.closeAfter;
    // Taken before the close check, so a reply sent together with closeAfter still gets through.
    if (const std::optional<QByteArray> frame = input_.takeFrame())
        return decodeReply(*frame);
    if (peerClosed_)
        throw LinkError(QStringLiteral("Die Verbindung wurde geschlossen"));
    return {};
}

void LoopbackStatsLink::CloseLink() {
    ExchangeMessage(ServerMessages::disconnect);
    input_.clear();
    open_ = false;
}

void LoopbackStatsLink::dropLink() {
    open_ = false;
}

LoopbackAnswer LoopbackStatsLink::answer(const QString& message, int index) const {
    if (script_)
        return script_(message, index);
    if (message == ServerMessages::data)
        return {encodeFrame(document_.toUtf8())};
    if (message == ServerMessages::disconnect)
        return {encodeFrame("<disconnected/>")};
    return {encodeFrame("<connected/>")};
}
