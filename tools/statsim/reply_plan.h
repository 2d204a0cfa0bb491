#pragma once

#include <QByteArray>
#include <QString>

#include "tools/statsim/fault_plan.h"
#include "tools/statsim/request_reader.h"

/// What the simulator sends for one request, and how.
struct PlannedReply {
    QByteArray bytes; ///< empty: nothing is sent
    int delayMs = 0;
    int pieceBytes = 0; ///< > 0: in pieces of this size ...
    int pauseMs = 0;    ///< ... with this pause between them
    bool closeAfter = false;
};

/// A reply frame: the text's UTF-8 in Base64, broken like a request, then "#" and CR LF.
QByteArray ReplyFrame(const QString& text);

/// The answer to one request. poll counts the data requests of the connection from 1;
/// document is the "dsTV" document in force.
PlannedReply PlanReply(RequestKind kind, int poll, const FaultPlan& faults,
                       const QString& document);
