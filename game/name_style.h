#pragma once

#include <cstdint>

#include <QString>

/// Spells a player's name in one of the eight styles; any style other than 1..7 spells as 0.
QString FormatPlayerName(const QString& name, std::int32_t style);
