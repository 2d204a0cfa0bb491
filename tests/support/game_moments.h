#pragma once

#include <QString>

/// A "dsTV" reply of a running game between KRW (home) and OES (guest). From one tick to
/// the next exactly one player scores two points; the five players on court change every
/// tenth tick and the team fouls every eighth, so a tick that is neither changes one row.
QString gameMoment(int tick, int homePlayers = 12, int guestPlayers = 12);
