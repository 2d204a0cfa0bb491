/*
 * Decides what is sent for a request, and with which faults, without sending anything itself.
 * faultPlanner binds a document source and a fault plan into a function that the server can call
 * per request; planReply then makes the decision from its arguments alone.
 */
#include "tools/statsim/reply_plan.h"

#include <utility>

#include "link/frame_codec.h"

namespace {

const QString connectReply = QStringLiteral("<connected/>");
const QString disconnectReply = QStringLiteral("<disconnected/>");
const QString notDstvReply =
    QStringLiteral("<error><text>Keine Spieldaten verfügbar</text></error>");

// Bytes outside the Base64 alphabet around a body that decodes to no valid UTF-8.
QByteArray garbageFrame() {
    return QByteArray("\xFF\xFE !?") + encodeFrame(QByteArray("\xC3\x28\xA0\xA1\xFF", 5));
}

QByteArray textFrame(const QString& text) {
    return encodeFrame(text.toUtf8());
}

} // namespace

PlannedReply planReply(RequestKind kind, int poll, const FaultPlan& faults,
                       const QString& document) {
    switch (kind) {
    case RequestKind::Connect:
        return {textFrame(connectReply)};
    case RequestKind::Disconnect:
        return {textFrame(disconnectReply)};
    case RequestKind::Unknown:
        return {};
    case RequestKind::Data:
        break;
    }
    PlannedReply reply;
    // Set before any fault is considered, so it also applies to fault-free and silent answers.
    // With closeAfterPolls 3 the third poll asks for the close.
    reply.closeAfter = faults.closeAfterPolls > 0 && poll >= faults.closeAfterPolls;
    // With firstFaultyPoll 3, polls 1 and 2 get the plain document without delay or pieces.
    if (poll < faults.firstFaultyPoll) {
        reply.bytes = textFrame(document);
        return reply;
    }
    if (faults.silent)
        return reply;
    // If both flags are set, garbage wins. Delay and pieces combine with whichever answer is
    // chosen.
    reply.bytes = faults.garbage   ? garbageFrame()
                  : faults.notDstv ? textFrame(notDstvReply)
                                   : textFrame(document);
    reply.delayMs = faults.lateMs;
    reply.pieceBytes = faults.tricklePieceBytes;
    reply.pauseMs = faults.tricklePauseMs;
    return reply;
}

ReplyPlanner faultPlanner(DocumentProvider document, FaultPlan faults) {
    return [document = std::move(document), faults](const ReceivedRequest& request) {
        // The document is fetched only for data requests and at the moment they arrive, so each
        // poll sees the current state.
        const QString text = request.kind == RequestKind::Data ? document() : QString();
        return planReply(request.kind, request.poll, faults, text);
    };
}
