#pragma once

#include <QString>

#include "game/reply_extraction.h"
#include "game/snapshot.h"

enum RowMarks : unsigned {
    NoMarks = 0,
    MarkActive = 1,
    MarkChanged = 2,
    MarkFound = 4,
    MarkCaptain = 8
};

/// The text of a reply kept under tests/game/fixtures.
QString fixtureReply(const char* fileName);

/// A snapshot row with its marks given as RowMarks flags and the server's player code.
TPlayer playerRow(const char* name, const char* code, const char* nr, int fouls, int score,
                  unsigned marks, const char* playerCode = "");

/// What game.xml makes of an empty snapshot.
TXMLData gameSnapshot();

/// What the board does between two polls: every row it sends loses its Changed mark.
void clearSentMarks(TXMLData& data);
