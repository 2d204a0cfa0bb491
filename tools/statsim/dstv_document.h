#pragma once

#include <QString>

#include "tools/statsim/game_model.h"

/// The reply document of the statistics server for the two teams: a "dsTV" root with one
/// PARTIALS element per team (home first), one FOULS element and one STATS element per
/// player, home players first.
QString dstvDocument(const SimTeam& home, const SimTeam& guest);

/// Whether the text is a well-formed XML document whose root element is "dsTV".
bool isDstvDocument(const QString& text);
