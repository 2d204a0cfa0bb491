#pragma once

#include <cstdint>

#include <QByteArray>
#include <QString>

#include "board/ansi_text.h"
#include "game/snapshot.h"

/// Which half of the board a line addresses.
enum class BoardTeam { Home, Guest };

/// Characters of the name field before conversion, and its bytes after.
constexpr int nameFieldWidth = 13;

/// The command that writes one board row: number, fouls, points, on-court mark, board row
/// and the spelled name in a field of exactly 13 bytes, ended by CR.
QByteArray playerLine(BoardTeam team, const TPlayer& row, int boardRow, const QString& spelledName,
                      AnsiText& ansi);

/// The command that sets a team's team-foul counter.
QByteArray teamFoulLine(BoardTeam team, std::int32_t fouls);
