#pragma once

#include <QString>

#include "game/reply_diagnosis.h"
#include "game/snapshot.h"

/// What one reply told the poll.
struct ReplyOutcome {
    bool proceed = false;
    bool ScoreChanged = false;
    bool TeamFoulsChanged = false;
    /// Why proceed is false; no problem when it is true.
    ReplyProblem problem;
};

/// Merges one "dsTV" reply into the snapshot, setting row marks; touches nothing else. A reply
/// that is not a "dsTV" document changes nothing and gives proceed false with the problem. A
/// PNTS or CM value that is not a number throws ConversionError, keeping what was applied
/// before it.
ReplyOutcome ApplyReply(TXMLData& data, const QString& reply);
