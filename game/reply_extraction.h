#pragma once

#include <QString>

#include "game/snapshot.h"

/// What one reply told the poll.
struct ReplyOutcome {
    bool proceed = false;
    bool ScoreChanged = false;
    bool TeamFoulsChanged = false;
};

/// Where and whether the reply is kept on disk.
struct ReplySaving {
    bool enabled = false; // "XML speichern"
    QString path;         // full path of "Mondrel.xml"
};

/// Merges one "dsTV" reply into the snapshot, setting row marks. A PNTS or CM value that is
/// not a number throws ConversionError, keeping what was applied before it.
ReplyOutcome ApplyReply(TXMLData& data, const QString& reply, const ReplySaving& saving);
