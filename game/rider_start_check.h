// A content rule that no single component can check: nothing may stand on
// a level's rider where it starts. The road's first pieces are built with
// the level, so a person whose shape meets the rider's there is joined or
// killed before the player has tapped.
#pragma once

#include "platform/content/content.h"

// Adds one problem for each level and road template that would put a person
// in touch with the rider at its start: every template the level's road may
// build first, placed as the road manager places it, and the people of the
// level itself. Shapes are compared by their boxes at the authored scale,
// which errs on the side of a clear start.
void CheckRiderStartIsClear(eng::ContentLoader& loader);
