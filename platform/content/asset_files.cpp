#include "platform/content/asset_files.h"

#include <cmath>

#include "platform/render/render.h"
#include "platform/ui/ui.h"

namespace eng {

using nlohmann::json;

namespace {

constexpr int kSampleRate = 22050;
constexpr float kTwoPi = 6.2831853f;

bool ReadColor(const json& j, Color& c) {
  if (!j.is_array() || (j.size() != 3 && j.size() != 4)) return false;
  float f[4] = {1, 1, 1, 1};
  for (size_t i = 0; i < j.size(); ++i) {
    if (!j[i].is_number()) return false;
    f[i] = j[i].get<float>();
  }
  c = {f[0], f[1], f[2], f[3]};
  return true;
}

float Wave(const std::string& kind, float phase, uint32_t& noise) {
  float p = phase - std::floor(phase);
  if (kind == "square") return p < 0.5f ? 1.f : -1.f;
  if (kind == "triangle") return p < 0.5f ? 4 * p - 1 : 3 - 4 * p;
  if (kind == "saw") return 2 * p - 1;
  if (kind == "noise") {
    noise = noise * 1664525u + 1013904223u;
    return static_cast<float>(noise >> 8) / 8388608.f - 1.f;
  }
  return std::sin(phase * kTwoPi);
}

bool Number(const json& params, const char* key, float lo, float hi, float& out, std::string& error) {
  if (!params.contains(key)) return true;
  const json& v = params[key];
  if (!v.is_number() || v.get<float>() < lo || v.get<float>() > hi) {
    error = std::string(key) + ": a number from " + std::to_string(lo) + " to " + std::to_string(hi);
    return false;
  }
  out = v.get<float>();
  return true;
}

// One tone with a short attack and release so clips do not click.
void Tone(std::vector<float>& out, const std::string& wave, float freq, float sweep, float duration, float volume,
          float attack, float release, uint32_t& noise) {
  int n = static_cast<int>(duration * kSampleRate);
  float phase = 0;
  for (int i = 0; i < n; ++i) {
    float t = static_cast<float>(i) / kSampleRate;
    float env = 1;
    if (attack > 0 && t < attack) env = t / attack;
    if (release > 0 && duration - t < release) env = std::min(env, (duration - t) / release);
    out.push_back(Wave(wave, phase, noise) * volume * env);
    phase += std::max(0.f, freq + sweep * t) / kSampleRate;
  }
}

}  // namespace

AudioClipPtr SynthesizeClip(const std::string& name, const json& params, std::string& error) {
  if (!params.is_object()) {
    error = "an object of clip parameters";
    return nullptr;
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
  if (!Number(params, "frequency", 20, 20000, freq, error) || !Number(params, "sweep", -20000, 20000, sweep, error) ||
      !Number(params, "duration", 0.01f, 30, duration, error) || !Number(params, "volume", 0, 1, volume, error) ||
      !Number(params, "attack", 0, 5, attack, error) || !Number(params, "release", 0, 5, release, error) ||
      !Number(params, "noteLength", 0.02f, 5, noteLength, error))
    return nullptr;

  auto clip = std::make_shared<AudioClip>();
  clip->name = name;
  clip->sampleRate = kSampleRate;
  uint32_t noise = 12345;
  if (params.contains("notes")) {
    const json& notes = params["notes"];
    if (!notes.is_array() || notes.empty()) {
      error = "notes: a list of MIDI note numbers";
      return nullptr;
    }
    for (auto& note : notes) {
      // Compared as 64-bit: read as int, 2^32 + 60 would pass as note 60.
      bool inRange = note.is_number_unsigned() ? note.get<uint64_t>() <= 127
                                                : note.is_number_integer() && note.get<int64_t>() >= 0 &&
                                                      note.get<int64_t>() <= 127;
      if (!inRange) {
        error = "notes: whole numbers from 0 to 127";
        return nullptr;
      }
      int m = static_cast<int>(note.get<int64_t>());
      if (m == 0) clip->samples.insert(clip->samples.end(), static_cast<size_t>(noteLength * kSampleRate), 0.f);
      else Tone(clip->samples, wave, 440.f * std::pow(2.f, (m - 69) / 12.f), 0, noteLength, volume, attack, release, noise);
    }
  } else {
    Tone(clip->samples, wave, freq, sweep, duration, volume, attack, release, noise);
  }
  clip->length = static_cast<float>(clip->samples.size()) / kSampleRate;
  return clip;
}

void LoadAssets(const json& j, const std::string& file, AssetCatalog& catalog, std::vector<ContentProblem>& problems,
                const std::string& folder) {
  (void)folder;
  if (!j.is_object()) {
    problems.push_back({file, "", "an object with \"materials\", \"sprites\" and \"clips\""});
    return;
  }
  for (auto& [key, value] : j.items()) {
    if (key != "materials" && key != "sprites" && key != "clips")
      problems.push_back({file, "/" + key, "\"materials\", \"sprites\" or \"clips\""});
  }
  if (j.contains("materials")) {
    for (auto& [name, m] : j["materials"].items()) {
      std::string at = "/materials/" + name;
      auto mat = std::make_shared<Material>();
      mat->name = name;
      if (!m.is_object()) { problems.push_back({file, at, "an object with \"color\""}); continue; }
      if (m.contains("color") && !ReadColor(m["color"], mat->color)) problems.push_back({file, at + "/color", "[r, g, b, a]"});
      if (m.contains("shader")) {
        if (m["shader"].is_string()) mat->shader = m["shader"].get<std::string>();
        else problems.push_back({file, at + "/shader", "a shader name"});
      }
      if (m.contains("emission") && !ReadColor(m["emission"], mat->emission))
        problems.push_back({file, at + "/emission", "[r, g, b, a]"});
      if (m.contains("keywords") && m["keywords"].is_array())
        for (auto& k : m["keywords"])
          if (k.is_string()) mat->EnableKeyword(k.get<std::string>());
      catalog.Add(mat);
    }
  }
  if (j.contains("sprites")) {
    for (auto& [name, s] : j["sprites"].items()) {
      std::string at = "/sprites/" + name;
      auto sprite = std::make_shared<Sprite>();
      sprite->name = name;
      if (!s.is_object()) { problems.push_back({file, at, "an object with \"color\""}); continue; }
      if (s.contains("color") && !ReadColor(s["color"], sprite->color)) problems.push_back({file, at + "/color", "[r, g, b, a]"});
      if (s.contains("shape") && s["shape"].is_string()) sprite->shape = s["shape"].get<std::string>();
      catalog.Add(sprite);
    }
  }
  if (j.contains("clips")) {
    for (auto& [name, c] : j["clips"].items()) {
      std::string error;
      auto clip = SynthesizeClip(name, c, error);
      if (!clip) {
        problems.push_back({file, "/clips/" + name, error});
        continue;
      }
      catalog.Add(clip);
    }
  }
}

}  // namespace eng
