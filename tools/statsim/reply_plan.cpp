#include "tools/statsim/reply_plan.h"

#include "link/frame_codec.h"

namespace {

const QString connectReply = QStringLiteral("<connected/>");
const QString disconnectReply = QStringLiteral("<disconnected/>");
const QString notDstvReply =
    QStringLiteral("<error><text>Keine Spieldaten verfügbar</text></error>");

// Bytes outside the Base64 alphabet around a body that decodes to no valid UTF-8.
QByteArray garbageFrame() {
    return QByteArray("\xFF\xFE !?") + EncodeFrameBody(QByteArray("\xC3\x28\xA0\xA1\xFF", 5)) +
           "#\r\n";
}

} // namespace

QByteArray ReplyFrame(const QString& text) {
    return EncodeFrameBody(text.toUtf8()) + "#\r\n";
}

PlannedReply PlanReply(RequestKind kind, int poll, const FaultPlan& faults,
                       const QString& document) {
    switch (kind) {
    case RequestKind::Connect:
        return {ReplyFrame(connectReply)};
    case RequestKind::Disconnect:
        return {ReplyFrame(disconnectReply)};
    case RequestKind::Unknown:
        return {};
    case RequestKind::Data:
        break;
    }
    PlannedReply reply;
    reply.closeAfter = faults.closeAfterPolls > 0 && poll >= faults.closeAfterPolls;
    if (poll < faults.firstFaultyPoll) {
        reply.bytes = ReplyFrame(document);
        return reply;
    }
    if (faults.silent)
        return reply;
    reply.bytes = faults.garbage   ? garbageFrame()
                  : faults.notDstv ? ReplyFrame(notDstvReply)
                                   : ReplyFrame(document);
    reply.delayMs = faults.lateMs;
    reply.pieceBytes = faults.tricklePieceBytes;
    reply.pauseMs = faults.tricklePauseMs;
    return reply;
}
