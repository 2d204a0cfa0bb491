#pragma once

#include "tools/statsim/game_model.h"

/// The home team as the game starts: twelve players, the first five on court.
SimTeam HomeRoster();
/// The guest team as the game starts.
SimTeam GuestRoster();
