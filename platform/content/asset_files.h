// The assets file of a content folder: materials, pictures and sound clips by
// name. Sounds are synthesized from a few parameters kept in the file, so the
// game ships no binary assets.
//
//   { "materials": { "red": { "color": [1,0,0,1], "shader": "lit" } },
//     "sprites":   { "button": { "color": [1,1,1,1], "shape": "round" } },
//     "clips":     { "pop":   { "wave": "square", "frequency": 660, "duration": 0.08 },
//                    "music": { "notes": [60, 64, 67, 72], "noteLength": 0.25, "wave": "triangle" } } }
//
// Clip parameters: wave ("sine", "square", "triangle", "saw", "noise"),
// frequency (Hz), sweep (Hz per second), duration (s), volume (0..1),
// attack and release (s); or notes (MIDI numbers, 0 is a rest) with
// noteLength, which makes a phrase of that wave. A clip lasts at most
// MAX_CLIP_SECONDS and all clips together MAX_TOTAL_CLIP_SECONDS: the
// length is known from the parameters before any sample is made.
//
// Materials: color ([r, g, b, a], each 0..1), shader ("lit", "unlit",
// "sky" or "particle"), keywords (names). Sprites: color, shape ("rect",
// "round", "icon:<name>"). One name per asset, across every kind.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/content/content.h"

namespace eng {

inline constexpr float MAX_CLIP_SECONDS = 60;
inline constexpr float MAX_TOTAL_CLIP_SECONDS = 300;

void LoadAssets(const nlohmann::json& j, const std::string& file, AssetCatalog& catalog,
                std::vector<ContentProblem>& problems, const std::string& folder);

// Renders a clip from its parameters; on a bad parameter sets `error`
// to "<key>: what was expected" and returns null.
AudioClipPtr SynthesizeClip(const std::string& name, const nlohmann::json& params, std::string& error);

}  // namespace eng
