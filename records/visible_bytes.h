#pragma once

#include <QByteArrayView>
#include <QString>

/// Bytes for the board as support reads them, in the event log and in the virtual
/// scoreboard's unreadable lines: ESC, CR and LF as <ESC>, <CR>, <LF>; every other control
/// byte, and the five bytes Windows-1252 leaves unassigned, as <0x..>; every other byte as
/// the board's Windows-1252 character.
QString visibleBytes(QByteArrayView bytes);
