#pragma once

#include "tools/statsim/game_model.h"

/// The home team as the game starts: twelve players, the first five on court.
SimTeam homeRoster();
/// The guest team as the game starts.
SimTeam guestRoster();
