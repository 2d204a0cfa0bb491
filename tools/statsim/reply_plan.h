#pragma once

#include <functional>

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

/// One request as a connection received it.
struct ReceivedRequest {
    QString message;
    RequestKind kind = RequestKind::Unknown;
    int index = 0; ///< requests the connection received before this one
    int poll = 0;  ///< data requests of the connection so far, this one included
};

/// Decides the answer to each request.
using ReplyPlanner = std::function<PlannedReply(const ReceivedRequest& request)>;
/// The "dsTV" document in force when a data request comes in.
using DocumentProvider = std::function<QString()>;

/// The answer to one request. poll counts the data requests of the connection from 1;
/// document is the "dsTV" document in force.
PlannedReply planReply(RequestKind kind, int poll, const FaultPlan& faults,
                       const QString& document);

/// The simulator's own answers: the document in force, with the faults of the plan.
ReplyPlanner faultPlanner(DocumentProvider document, FaultPlan faults);
