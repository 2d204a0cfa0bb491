#pragma once

#include <QString>

/// A "dsTV" reply with the given numbers of players per team. The tick moves points and
/// fouls, so that consecutive ticks change rows; the first five players of a team are on court.
/// strayPlayers are appended with a team code that matches neither team.
QString gameReply(const QString& homeCode, int homePlayers, const QString& guestCode,
                  int guestPlayers, int tick, int strayPlayers = 0);
