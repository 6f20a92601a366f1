/*
 * Builds materials, sprites and sound clips from one JSON document and adds them to the catalog.
 * LoadAssets reads materials and sprites through ReadKind, then makes the clips with
 * SynthesizeClip, which writes them sample by sample from a wave, an envelope and optional notes.
 * Problems are collected with a pointer to their place and loading goes on, so one run can show
 * many. A wrong field in a material or sprite leaves its default and the asset is still added,
 * while a clip with a wrong parameter is dropped whole.
 */
#include "platform/content/asset_files.h"

#include <algorithm>
#include <cmath>

#include "platform/content/json_file.h"
#include "platform/core/excerpt.h"
#include "platform/core/float_text.h"

#include "platform/render/render.h"
#include "platform/ui/ui.h"

namespace eng {

using nlohmann::json;

namespace {

constexpr int SAMPLE_RATE = 22050;
constexpr float TWO_PI = 6.2831853f;

// Each channel from 0 to 1; read as double, so 1e300 is refused rather than
// turned into infinity.
bool ReadColor(const json& j, Color& c) {
  if (!j.is_array() || (j.size() != 3 && j.size() != 4)) return false;
  // The alpha stays 1 when three channels are given: [1, 0, 0] reads as 1, 0, 0, 1. On failure `c`
  // is left as it was.
  float f[4] = {1, 1, 1, 1};
  for (size_t i = 0; i < j.size(); ++i) {
    if (!j[i].is_number()) return false;
    const double v = j[i].get<double>();
    if (!(v >= 0 && v <= 1)) return false;
    f[i] = static_cast<float>(v);
  }
  c = {f[0], f[1], f[2], f[3]};
  return true;
}

const char* const SHADERS[] = {"lit", "unlit", "sky", "particle", "soft"};

const char* const COLOUR_EXPECTED = "[r, g, b, a] with each channel from 0 to 1";

std::string Shown(const json& j) { return Excerpt(j.dump(), 60); }

std::string Num(float v) {
  char buffer[64];
  return std::string(ShortestFloatText(v, buffer));
}

// Takes the phase in cycles and uses its fraction, giving values from -1 to 1. A triangle starts
// at -1, crosses 0 at 0.25, peaks at 1 at 0.5 and comes back.
float Wave(const std::string& kind, float phase, uint32_t& noise) {
  float p = phase - std::floor(phase);
  if (kind == "square") return p < 0.5f ? 1.f : -1.f;
  if (kind == "triangle") return p < 0.5f ? 4 * p - 1 : 3 - 4 * p;
  if (kind == "saw") return 2 * p - 1;
  if (kind == "noise") {
    // Unsigned overflow wraps. The top 24 bits, 0 to 16777215, divided by 8388608 give 0 to just
    // under 2, so the result runs from -1 to just under 1. Each call advances the caller's state,
    // whatever the phase.
    noise = noise * 1664525u + 1013904223u;
    return static_cast<float>(noise >> 8) / 8388608.f - 1.f;
  }
  // "sine" ends up here, as would an unknown name; SynthesizeClip lets none through.
  return std::sin(phase * TWO_PI);
}

// A missing key is fine and leaves the default in `out`; a wrong value leaves it too, but sets
// `error` and returns false. The range is checked as double, before narrowing.
bool Number(const json& params, const char* key, float lo, float hi, float& out, std::string& error) {
  if (!params.contains(key)) return true;
  const json& v = params[key];
  if (!v.is_number() || !(v.get<double>() >= lo && v.get<double>() <= hi)) {
    error = std::string(key) + ": a number from " + Num(lo) + " to " + Num(hi) + " (found " + Shown(v) + ")";
    return false;
  }
  out = static_cast<float>(v.get<double>());
  return true;
}

// One tone with a short attack and release so clips do not click.
void Tone(std::vector<float>& out, const std::string& wave, float freq, float sweep, float duration, float volume,
          float attack, float release, uint32_t& noise) {
  // Rounds down: 0.25 s gives 5512 samples, not 5512.5.
  int n = static_cast<int>(duration * SAMPLE_RATE);
  float phase = 0;
  for (int i = 0; i < n; ++i) {
    float t = static_cast<float>(i) / SAMPLE_RATE;
    float env = 1;
    // A zero attack or release skips its ramp and the division by zero. Where the two overlap the
    // lower one wins; with a release of 0.03 s the ramp is at half 0.015 s before the end.
    if (attack > 0 && t < attack) env = t / attack;
    if (release > 0 && duration - t < release) env = std::min(env, (duration - t) / release);
    out.push_back(Wave(wave, phase, noise) * volume * env);
    // Phase counts cycles, so 440 Hz adds 440 / 22050, about 0.02, a sample. Sweep is in Hz per
    // second: from 440 with -880 the pitch reaches 0 after half a second, and max keeps the phase
    // from running backwards.
    phase += std::max(0.f, freq + sweep * t) / SAMPLE_RATE;
  }
}

}  // namespace

AudioClipPtr SynthesizeClip(const std::string& name, const json& params, std::string& error) {
  if (!params.is_object()) {
    error = "an object of clip parameters";
    return nullptr;
  }
  static const char* const KEYS[] = {"wave",   "frequency", "sweep", "duration", "volume",
                                     "attack", "release",   "notes", "noteLength"};
  // Unknown keys are refused, so a misspelt one does not quietly fall back to its default.
  for (auto it = params.begin(); it != params.end(); ++it) {
    const std::string& key = it.key();
    if (std::find_if(std::begin(KEYS), std::end(KEYS), [&key](const char* k) { return key == k; }) == std::end(KEYS)) {
      error = Excerpt(key) + ": one of wave, frequency, sweep, duration, volume, attack, release, notes, noteLength";
      return nullptr;
    }
  }
  std::string wave = "sine";
  if (params.contains("wave")) {
    static const char* kinds[] = {"sine", "square", "triangle", "saw", "noise"};
    bool known = params["wave"].is_string() &&
                 std::any_of(std::begin(kinds), std::end(kinds), [&](const char* k) { return params["wave"] == k; });
    if (!known) {
      error = "wave: one of sine, square, triangle, saw, noise";
      return nullptr;
    }
    wave = params["wave"].get<std::string>();
  }
  float freq = 440, sweep = 0, duration = 0.2f, volume = 0.6f, attack = 0.005f, release = 0.03f, noteLength = 0.25f;
  // Stops at the first number that is wrong, so `error` names just that one.
  if (!Number(params, "frequency", 20, 20000, freq, error) || !Number(params, "sweep", -20000, 20000, sweep, error) ||
      !Number(params, "duration", 0.01f, 30, duration, error) || !Number(params, "volume", 0, 1, volume, error) ||
      !Number(params, "attack", 0, 5, attack, error) || !Number(params, "release", 0, 5, release, error) ||
      !Number(params, "noteLength", 0.02f, 5, noteLength, error))
    return nullptr;

  // With notes, frequency, sweep and duration are still checked but have no effect: each note sets
  // its own pitch and lasts noteLength.
  const json* notes = params.contains("notes") ? &params["notes"] : nullptr;
  if (notes && (!notes->is_array() || notes->empty())) {
    error = "notes: a list of MIDI note numbers (found " + Shown(*notes) + ")";
    return nullptr;
  }
  // Known before a sample is made: a long list of long notes would otherwise ask for gigabytes.
  const double seconds = notes ? static_cast<double>(notes->size()) * noteLength : duration;
  if (seconds > MAX_CLIP_SECONDS) {
    error = std::string(notes ? "notes" : "duration") + ": at most " + Num(MAX_CLIP_SECONDS) +
            " s of sound in one clip (this one lasts " + Num(static_cast<float>(seconds)) + " s)";
    return nullptr;
  }

  auto clip = std::make_shared<AudioClip>();
  clip->name = name;
  clip->sampleRate = SAMPLE_RATE;
  // One spare sample covers rounding: 8 notes of 0.25 s reserve 44101 and fill 8 times 5512,
  // 44096.
  clip->samples.reserve(static_cast<size_t>(seconds * SAMPLE_RATE) + 1);
  // A fixed start makes the same parameters give the same noise on each load. The state runs on
  // from note to note, so noise notes do not restart the same sequence.
  uint32_t noise = 12345;
  if (notes) {
    for (auto& note : *notes) {
      // Compared as 64-bit: read as int, 2^32 + 60 would pass as note 60.
      bool inRange = note.is_number_unsigned() ? note.get<uint64_t>() <= 127
                                                : note.is_number_integer() && note.get<int64_t>() >= 0 &&
                                                      note.get<int64_t>() <= 127;
      if (!inRange) {
        error = "notes: whole numbers from 0 to 127";
        return nullptr;
      }
      int m = static_cast<int>(note.get<int64_t>());
      // Note 0 is a rest, with as many silent samples as a tone of that length. The others go 12
      // to the octave from 69 at 440 Hz: 81 gives 880, 60 about 261.6.
      if (m == 0) clip->samples.insert(clip->samples.end(), static_cast<size_t>(noteLength * SAMPLE_RATE), 0.f);
      else Tone(clip->samples, wave, 440.f * std::pow(2.f, (m - 69) / 12.f), 0, noteLength, volume, attack, release, noise);
    }
  } else {
    Tone(clip->samples, wave, freq, sweep, duration, volume, attack, release, noise);
  }
  // Taken from the samples made, not the time asked for: 44096 samples last 1.9998 s, not 2.
  clip->length = static_cast<float>(clip->samples.size()) / SAMPLE_RATE;
  return clip;
}

namespace {

// Reads the entries of one kind ("materials", ...) with `read`, which fills
// the asset and adds what it finds wrong; names are shared by every kind.
template <class A, class Read>
void ReadKind(const json& j, const char* kind, const std::string& file, AssetCatalog& catalog,
              std::vector<ContentProblem>& problems, Read read) {
  if (!j.contains(kind)) return;
  const json& entries = j[kind];
  if (!entries.is_object()) {
    problems.push_back({file, std::string("/") + kind, "an object of entries by name (found " + Shown(entries) + ")"});
    return;
  }
  for (auto& [name, entry] : entries.items()) {
    std::string at = std::string("/") + kind + "/" + JsonPointerToken(name);
    // The catalog also holds what was added before this call, so the first asset to take a name
    // keeps it.
    if (catalog.Find(name)) {
      problems.push_back({file, at, "a name no other asset has (\"" + Excerpt(name) + "\" is taken)"});
      continue;
    }
    auto asset = std::make_shared<A>();
    asset->name = name;
    if (read(*asset, entry, at)) catalog.Add(asset);
  }
}

// Keys of an entry beyond `known`.
void ReportUnknownKeys(const json& entry, std::initializer_list<const char*> known, const std::string& file,
                       const std::string& at, std::vector<ContentProblem>& problems) {
  for (auto& [key, value] : entry.items()) {
    bool ok = false;
    std::string names;
    for (const char* k : known) {
      ok = ok || key == k;
      names += (names.empty() ? "" : ", ") + std::string(k);
    }
    if (!ok) problems.push_back({file, at + "/" + JsonPointerToken(key), "one of " + names + " (\"" + Excerpt(key) + "\" is not)"});
  }
}

}  // namespace

void LoadAssets(const json& j, const std::string& file, AssetCatalog& catalog, std::vector<ContentProblem>& problems,
                const std::string& folder) {
  (void)folder;
  if (!j.is_object()) {
    problems.push_back({file, "", "an object with \"materials\", \"sprites\" and \"clips\" (found " + Shown(j) + ")"});
    return;
  }
  // Unknown sections are reported, and the known ones are still read.
  for (auto& [key, value] : j.items()) {
    if (key != "materials" && key != "sprites" && key != "clips")
      problems.push_back({file, "/" + JsonPointerToken(key), "\"materials\", \"sprites\" or \"clips\" (\"" + Excerpt(key) + "\" is not one)"});
  }
  ReadKind<Material>(j, "materials", file, catalog, problems, [&](Material& mat, const json& m, const std::string& at) {
    if (!m.is_object()) {
      problems.push_back({file, at, "an object with \"color\" (found " + Shown(m) + ")"});
      return false;
    }
    ReportUnknownKeys(m, {"color", "shader", "keywords", "emission"}, file, at, problems);
    if (m.contains("color") && !ReadColor(m["color"], mat.color))
      problems.push_back({file, at + "/color", std::string(COLOUR_EXPECTED) + " (found " + Shown(m["color"]) + ")"});
    if (m.contains("emission") && !ReadColor(m["emission"], mat.emission))
      problems.push_back({file, at + "/emission", std::string(COLOUR_EXPECTED) + " (found " + Shown(m["emission"]) + ")"});
    if (m.contains("shader")) {
      const json& shader = m["shader"];
      // is_string comes first because get<std::string> throws on another type.
      bool known = shader.is_string() && std::find(std::begin(SHADERS), std::end(SHADERS), shader.get<std::string>()) !=
                                             std::end(SHADERS);
      if (known) mat.shader = shader.get<std::string>();
      else problems.push_back({file, at + "/shader", "one of lit, unlit, sky, particle, soft (found " + Shown(shader) + ")"});
    }
    if (m.contains("keywords")) {
      const json& keywords = m["keywords"];
      // An empty list passes, and one wrong item leaves all the keywords out.
      bool names = keywords.is_array() && std::all_of(keywords.begin(), keywords.end(), [](const json& k) { return k.is_string(); });
      if (!names) problems.push_back({file, at + "/keywords", "a list of keyword names (found " + Shown(keywords) + ")"});
      else
        for (auto& k : keywords) mat.EnableKeyword(k.get<std::string>());
    }
    return true;
  });
  ReadKind<Sprite>(j, "sprites", file, catalog, problems, [&](Sprite& sprite, const json& sp, const std::string& at) {
    if (!sp.is_object()) {
      problems.push_back({file, at, "an object with \"color\" (found " + Shown(sp) + ")"});
      return false;
    }
    ReportUnknownKeys(sp, {"color", "shape"}, file, at, problems);
    if (sp.contains("color") && !ReadColor(sp["color"], sprite.color))
      problems.push_back({file, at + "/color", std::string(COLOUR_EXPECTED) + " (found " + Shown(sp["color"]) + ")"});
    if (sp.contains("shape")) {
      // Any text is taken here as a shape, without a check against known names.
      if (sp["shape"].is_string()) sprite.shape = sp["shape"].get<std::string>();
      else problems.push_back({file, at + "/shape", "a shape name (found " + Shown(sp["shape"]) + ")"});
    }
    return true;
  });
  // Counts down within this call, so each document gets the full allowance.
  double secondsLeft = MAX_TOTAL_CLIP_SECONDS;
  // Clips do not go through ReadKind: SynthesizeClip makes the whole asset or none, and the clips
  // share one time budget.
  if (j.contains("clips") && !j["clips"].is_object()) {
    problems.push_back({file, "/clips", "an object of entries by name (found " + Shown(j["clips"]) + ")"});
    return;
  }
  if (!j.contains("clips")) return;
  for (auto& [name, c] : j["clips"].items()) {
    std::string at = "/clips/" + JsonPointerToken(name);
    if (catalog.Find(name)) {
      problems.push_back({file, at, "a name no other asset has (\"" + Excerpt(name) + "\" is taken)"});
      continue;
    }
    std::string error;
    auto clip = SynthesizeClip(name, c, error);
    if (!clip) {
      problems.push_back({file, at, error});
      continue;
    }
    if (clip->length > secondsLeft) {
      problems.push_back({file, at, "at most " + Num(MAX_TOTAL_CLIP_SECONDS) +
                                        " s of sound in all clips together (this one goes past it)"});
      // With nothing left each later clip is refused too, even a short one that would have fitted.
      // They are still synthesized, so errors in their own parameters show.
      secondsLeft = 0;
      continue;
    }
    secondsLeft -= clip->length;
    catalog.Add(clip);
  }
}

}  // namespace eng
