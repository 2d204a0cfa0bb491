#pragma once

#include <QString>

#include "tools/boardview/board_state.h"

/// The board as lines of text for a terminal: both teams side by side, "*" for on court,
/// ">" for the row changed last, "?" for an ambiguous row, then the latest unreadable lines.
QString renderBoardText(const BoardState& board, int undecodableShown = 5);
