/*
 * Gives the shared round state its storage, starting at None.
 */
#include "game/flow/game_state.h"

StatrList GameState::CurrentState = StatrList::None;
