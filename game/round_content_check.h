// The pieces a round cannot do without, checked over a whole content folder
// once it is loaded. Each component's own range rules run at load; these
// look at how the pieces fit together, as the game's behaviours will look
// them up: the managers of the running scene and the HUD's pages, and for
// every level the level manager lists, its rider, chase camera and road, the
// road's pieces with their exits, and the boss pieces with the finish, the
// attack point and one boss of each colour.
//
// A missing piece is one problem, placed where it belongs ("a collider on
// the rider's root (found none)" at the rider template's components); a
// fault of a template is named in the template once, however many levels
// use it. Meant for content that loaded without a problem: on anything else
// the rules would only restate the loader's findings.
#pragma once

#include "platform/content/content.h"

void CheckRoundPieces(eng::ContentLoader& loader);
