// The difficulty chart of a rating: pass rate per level and persona with
// their 95 % interval bars, over each level's bands, as a PNG.
#pragma once

#include <string>

#include "app/rate_report.h"

// False with `why` set when the picture cannot be drawn (no font, or a
// build without the renderer's font and PNG writer) or written.
bool DrawDifficultyChart(const Rating& rating, const std::string& path, std::string& why);
