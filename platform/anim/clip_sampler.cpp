#include "platform/anim/clip_sampler.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <unordered_map>

#include "platform/core/float_math.h"

namespace eng {

// ---- Finding keys -------------------------------------------------------------------------

namespace {

// The span from key k to k + 1 (both keys of the list) at time t. Whatever
// the floats (NaN or unordered key times), u stays in 0..1.
KeySpan SpanAt(const std::vector<float>& times, size_t k, float t) {
  KeySpan s;
  s.k = k;
  s.dt = times[k + 1] - times[k];
  const float u = s.dt > 0 ? (t - times[k]) / s.dt : 0;
  s.u = u >= 0 && u <= 1 ? u : (u > 1 ? 1.f : 0.f);
  if (!(s.dt > 0 && s.dt <= std::numeric_limits<float>::max())) s.dt = 0;  // tangents scale by it
  return s;
}

// The span holding t, for t strictly between the first and the last of
// n >= 2 keys: times[k] <= t < times[k + 1] when the list is in order, and
// some span of the list when it is not.
size_t Search(const std::vector<float>& times, float t) {
  size_t lo = 0, hi = times.size() - 1;
  while (hi - lo > 1) {
    const size_t mid = lo + (hi - lo) / 2;
    if (t < times[mid]) hi = mid;
    else lo = mid;
  }
  return lo;
}

// Where t lies when it is not in the cursor's span or the next one.
size_t FindFar(const std::vector<float>& times, size_t k, float t) {
  const size_t n = times.size();
  // Earlier than last time: the span before, or the first (a clip played
  // backwards, or a loop come round). Later: the last (a loop played
  // backwards come round). Anything else is a search.
  if (!(times[k] <= t)) {
    if (k > 0 && times[k - 1] <= t) return k - 1;
    if (t < times[1]) return 0;
  } else if (times[n - 2] <= t) {
    return n - 2;
  }
  return Search(times, t);
}

inline KeySpan FindFrom(const std::vector<float>& times, float t, KeyCursor& cursor) {
  // Every comparison is written so that a NaN (in t or among the times)
  // falls to a span inside the list.
  KeySpan s;
  const size_t n = times.size();
  if (n <= 1 || !(t > times[0])) {
    cursor.k = 0;
    s.last = true;
    return s;
  }
  if (!(t < times[n - 1])) {
    cursor.k = static_cast<uint32_t>(n - 1);
    s.k = n - 1;
    s.last = true;
    return s;
  }
  // The cursor's span, or the next one (a clock moving on), without a branch
  // to guess; anything further is found the long way.
  size_t k = std::min<size_t>(cursor.k, n - 2);
  k += static_cast<size_t>((k + 2 < n) & (times[k + 1] <= t));
  if (!(static_cast<int>(times[k] <= t) & static_cast<int>(t < times[k + 1]))) k = FindFar(times, k, t);
  cursor.k = static_cast<uint32_t>(k);
  return SpanAt(times, k, t);
}

}  // namespace

KeySpan FindSpan(const std::vector<float>& times, float t, KeyCursor& cursor) { return FindFrom(times, t, cursor); }

KeySpan FindSpan(const std::vector<float>& times, float t) {
  KeyCursor start;
  return FindSpan(times, t, start);
}

// ---- Values between keys ------------------------------------------------------------------

namespace {

Quat QuatAt(const float* v) { return Quat(v[3], v[0], v[1], v[2]); }

// One square root and four products (glm divides four times).
Quat Unit(const Quat& q) {
  const float n = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
  return n > 0 ? q * (1.f / std::sqrt(n)) : Quat(1, 0, 0, 0);
}

// Keys less than about 36 degrees apart blend linearly and renormalise:
// within such a span the result strays from the true arc by far less than
// a pixel, at a fraction of the cost of the sines.
constexpr float NEAR_KEYS_DOT = 0.95f;

// Spherical blend the short way round; nearly equal keys blend linearly,
// which is indistinguishable there and avoids dividing by a tiny sine.
Quat SlerpShort(const Quat& a, Quat b, float u) {
  float d = glm::dot(a, b);
  if (d < 0) {
    b = -b;
    d = -d;
  }
  if (d > NEAR_KEYS_DOT) return Unit(a * (1 - u) + b * u);
  float theta = Acos(d);
  float s = 1.f / Sin(theta);
  return a * (Sin((1 - u) * theta) * s) + b * (Sin(u * theta) * s);
}

// Hermite blend of one component row (width floats) between keys k and k+1
// of a cubic spline, whose keys are in-tangent, value, out-tangent.
template <int W>
void Hermite(const std::vector<float>& v, const KeySpan& s, float* out) {
  const float u = s.u, u2 = u * u, u3 = u2 * u;
  const float h00 = 2 * u3 - 3 * u2 + 1, h10 = u3 - 2 * u2 + u, h01 = -2 * u3 + 3 * u2, h11 = u3 - u2;
  const float* k0 = &v[s.k * 3 * W];
  const float* k1 = k0 + 3 * W;
  for (int c = 0; c < W; ++c)
    out[c] = h00 * k0[W + c] + h10 * s.dt * k0[2 * W + c] + h01 * k1[W + c] + h11 * s.dt * k1[c];
}

// Whole clips a loop count may reach and still be multiplied out exactly.
constexpr int32_t MAX_LOOPS = 1 << 28;

// fmod(x, y) for y > 0, to the bit, without the C library's digit-by-digit
// loop. For a whole q below 2^28 in size, x - q y in doubles is exact when
// it lands in fmod's range (0..y, or -y..0 for a negative x), and lands
// there only for fmod's own q; so last time's count of loops, or one more
// or one less, is tried first, then the count a division gives (mended when
// x / y rounded across a whole number). NaN, infinities and clocks too far
// past the clip go to the C library.
float Remainder(float x, float y, int32_t& loops) {
  const double dx = x, dy = y;
  auto inRange = [&](double r) { return x >= 0 ? r >= 0 && r < dy : r <= 0 && r > -dy; };
  auto result = [&](double r) { return r == 0 ? x * 0.f : static_cast<float>(r); };  // a zero keeps x's sign
  if (loops > -MAX_LOOPS && loops < MAX_LOOPS)
    for (int32_t step : {0, 1, -1}) {
      const double r = dx - static_cast<double>(loops + step) * dy;
      if (inRange(r)) {
        loops += step;
        return result(r);
      }
    }
  const double q = std::trunc(dx / dy);
  if (!(std::fabs(q) < MAX_LOOPS - 1)) {
    loops = 0;
    return std::fmod(x, y);
  }
  loops = static_cast<int32_t>(q);
  for (int32_t step : {0, 1, -1}) {
    const double r = dx - static_cast<double>(loops + step) * dy;
    if (inRange(r)) {
      loops += step;
      return result(r);
    }
  }
  loops = 0;
  return std::fmod(x, y);  // not reached: the division is off by one at most
}

}  // namespace

float ClipTime(float stateTime, float duration, bool loop, int32_t& loops) {
  if (!(duration > 0)) return 0;
  if (!loop) return Clamp(stateTime, 0, duration);
  float t = Remainder(stateTime, duration, loops);
  return t < 0 ? t + duration : t;
}

float ClipTime(float stateTime, float duration, bool loop) {
  int32_t loops = 0;
  return ClipTime(stateTime, duration, loop, loops);
}

Vec3 SampleVec3(const ClipChannel& c, float t) { return SampleVec3(c, FindSpan(c.times, t)); }
Quat SampleRotation(const ClipChannel& c, float t) { return SampleRotation(c, FindSpan(c.times, t)); }

Vec3 SampleVec3(const ClipChannel& c, const KeySpan& s) {
  if (c.interpolation == Interpolation::CubicSpline) {
    if (s.last) return Vec3(c.values[s.k * 9 + 3], c.values[s.k * 9 + 4], c.values[s.k * 9 + 5]);
    Vec3 out;
    Hermite<3>(c.values, s, &out.x);
    return out;
  }
  const float* a = &c.values[s.k * 3];
  if (s.last || c.interpolation == Interpolation::Step) return Vec3(a[0], a[1], a[2]);
  const float* b = a + 3;
  return Vec3(a[0] + (b[0] - a[0]) * s.u, a[1] + (b[1] - a[1]) * s.u, a[2] + (b[2] - a[2]) * s.u);
}

Quat SampleRotation(const ClipChannel& c, const KeySpan& s) {
  if (c.interpolation == Interpolation::CubicSpline) {
    if (s.last) return Unit(QuatAt(&c.values[s.k * 12 + 4]));
    float q[4];
    Hermite<4>(c.values, s, q);
    return Unit(QuatAt(q));
  }
  Quat a = QuatAt(&c.values[s.k * 4]);
  if (s.last || c.interpolation == Interpolation::Step) return a;
  return SlerpShort(a, QuatAt(&c.values[s.k * 4 + 4]), s.u);
}

// ---- Whole clips, channel by channel --------------------------------------------------------

namespace {
void Apply(const ClipChannel& c, const KeySpan& span, JointPose* pose) {
  JointPose& p = pose[c.joint];
  switch (c.path) {
    case ChannelPath::Translation: p.t = SampleVec3(c, span); break;
    case ChannelPath::Rotation: p.r = SampleRotation(c, span); break;
    case ChannelPath::Scale: p.s = SampleVec3(c, span); break;
  }
}
}  // namespace

void SampleClip(const Clip& clip, float t, JointPose* pose) {
  for (const ClipChannel& c : clip.channels) Apply(c, FindSpan(c.times, t), pose);
}

ClipTracks ClipTracks::Of(const Clip& clip) {
  // Lists are told apart by a hash of their bytes first, so a clip of
  // thousands of channels is grouped in one pass, not by comparing every
  // pair.
  auto hashOf = [](const std::vector<float>& v) {
    uint64_t h = 1469598103934665603ull;
    for (float f : v) {
      uint32_t bits;
      std::memcpy(&bits, &f, 4);
      h = (h ^ bits) * 1099511628211ull;
    }
    return h;
  };
  ClipTracks out;
  std::unordered_multimap<uint64_t, size_t> byHash;
  for (const ClipChannel& c : clip.channels) {
    const uint64_t h = hashOf(c.times);
    size_t k = out.times.size();
    for (auto [it, end] = byHash.equal_range(h); it != end; ++it)
      if (*out.times[it->second] == c.times) {
        k = it->second;
        break;
      }
    if (k == out.times.size()) {
      out.times.push_back(&c.times);
      byHash.emplace(h, k);
    }
    out.channelTrack.push_back(static_cast<uint32_t>(k));
  }
  return out;
}

void SampleClip(const Clip& clip, const ClipTracks& tracks, float t, JointPose* pose) {
  // A clip rarely has more than a few time lists; more fall back to a search each.
  constexpr size_t SPANS = 8;
  KeySpan spans[SPANS];
  const size_t n = std::min(tracks.times.size(), SPANS);
  for (size_t i = 0; i < n; ++i) spans[i] = FindSpan(*tracks.times[i], t);
  for (size_t i = 0; i < clip.channels.size(); ++i) {
    const ClipChannel& c = clip.channels[i];
    const size_t track = tracks.channelTrack[i];
    Apply(c, track < SPANS ? spans[track] : FindSpan(c.times, t), pose);
  }
}

// ---- Clips laid out in lanes ----------------------------------------------------------------

namespace {

// Groups of four joints a model may have.
constexpr size_t MAX_GROUPS = (MAX_MODEL_JOINTS + 3) / 4;

size_t Width(ChannelPath path) { return path == ChannelPath::Rotation ? 4 : 3; }

bool Usable(const ClipChannel& c, size_t joints) {
  const size_t perKey = Width(c.path) * (c.interpolation == Interpolation::CubicSpline ? 3 : 1);
  return c.joint >= 0 && static_cast<size_t>(c.joint) < joints && !c.times.empty() &&
         c.values.size() >= c.times.size() * perKey;
}

// Whether a clip can keep its keys side by side: one list of times, every
// channel usable and linear, no joint's property moved twice.
bool CanLane(const Clip& clip, const LanedClip& out) {
  if (out.tracks.times.size() != 1) return false;
  std::vector<uint8_t> seen(out.joints * 3, 0);
  for (size_t i = 0; i < clip.channels.size(); ++i) {
    const ClipChannel& c = clip.channels[i];
    if (!out.usable[i] || c.interpolation != Interpolation::Linear) return false;
    uint8_t& s = seen[static_cast<size_t>(c.joint) * 3 + static_cast<size_t>(c.path)];
    if (s) return false;
    s = 1;
  }
  return true;
}

std::vector<LanedClip::Moved>& MovedOf(LanedClip& out, ChannelPath path) {
  return path == ChannelPath::Rotation ? out.rotations : path == ChannelPath::Translation ? out.places : out.scales;
}

// Where a group's property starts within a key.
size_t KeyOffset(const LanedClip& out, ChannelPath path, size_t index) {
  switch (path) {
    case ChannelPath::Rotation: return index * 4;
    case ChannelPath::Translation: return out.rotations.size() * 4 + index * 3;
    case ChannelPath::Scale: break;
  }
  return out.rotations.size() * 4 + out.places.size() * 3 + index * 3;
}

void LayOutKeys(const Clip& clip, LanedClip& out) {
  for (const ClipChannel& c : clip.channels) {
    auto& moved = MovedOf(out, c.path);
    const uint32_t group = static_cast<uint32_t>(c.joint / 4);
    auto it = std::find_if(moved.begin(), moved.end(), [&](const LanedClip::Moved& m) { return m.group == group; });
    if (it == moved.end()) it = moved.insert(moved.end(), LanedClip::Moved{group, {0, 0, 0, 0}});
    it->lanes[c.joint % 4] = -1;
  }
  for (ChannelPath path : {ChannelPath::Rotation, ChannelPath::Translation, ChannelPath::Scale}) {
    auto& moved = MovedOf(out, path);
    std::sort(moved.begin(), moved.end(), [](const auto& a, const auto& b) { return a.group < b.group; });
  }
  out.keyStride = out.rotations.size() * 4 + out.places.size() * 3 + out.scales.size() * 3;
  const size_t keys = out.tracks.times[0]->size();
  out.keys.assign(keys * out.keyStride, Splat(0.f));
  // Lanes no channel moves hold an identity, so they never call for the slow blend.
  for (size_t k = 0; k < keys; ++k) {
    Float4* key = &out.keys[k * out.keyStride];
    for (size_t i = 0; i < out.rotations.size(); ++i) key[i * 4 + 3] = Splat(1.f);
    for (size_t i = 0; i < out.scales.size(); ++i)
      for (size_t c = 0; c < 3; ++c) key[KeyOffset(out, ChannelPath::Scale, i) + c] = Splat(1.f);
  }
  for (const ClipChannel& c : clip.channels) {
    const auto& moved = MovedOf(out, c.path);
    const uint32_t group = static_cast<uint32_t>(c.joint / 4);
    const size_t index = static_cast<size_t>(
        std::find_if(moved.begin(), moved.end(), [&](const LanedClip::Moved& m) { return m.group == group; }) -
        moved.begin());
    const size_t at = KeyOffset(out, c.path, index), width = Width(c.path), lane = static_cast<size_t>(c.joint % 4);
    for (size_t k = 0; k < keys; ++k)
      for (size_t i = 0; i < width; ++i) out.keys[k * out.keyStride + at + i][lane] = c.values[k * width + i];
  }
}

}  // namespace

LanedClip LanedClip::Of(const Clip& clip, size_t joints) {
  LanedClip out;
  out.tracks = ClipTracks::Of(clip);
  out.joints = joints;
  for (const ClipChannel& c : clip.channels) out.usable.push_back(Usable(c, joints) ? 1 : 0);
  out.laned = LaneGroups(joints) <= MAX_GROUPS && CanLane(clip, out);
  if (out.laned) LayOutKeys(clip, out);
  return out;
}

namespace {

// v with its sign turned where `sign` holds the sign bit.
inline Float4 FlipSign(Float4 v, Mask4 sign) { return reinterpret_cast<Float4>(reinterpret_cast<Mask4>(v) ^ sign); }

// The moved rotations between keys a and b, as SlerpShort does them: the
// short way round, linearly and renormalised for near keys; the rare lane
// whose keys lie far apart (or have no length) goes on its own. In two
// loops, so that the square roots and divisions of all groups, the slow
// part, follow one another instead of each waiting for the one before.
void BlendKeyRotations(const LanedClip& c, const Float4* a, const Float4* b, float u, const PoseLanes* rest,
                       PoseLanes* out) {
  const Float4 U = Splat(u), V = Splat(1 - u);
  const Mask4 SIGN = {INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN};
  const size_t count = c.rotations.size();
  Float4 q[MAX_GROUPS][4], n[MAX_GROUPS];
  Mask4 slow[MAX_GROUPS], anySlow = {0, 0, 0, 0};
  for (size_t g = 0; g < count; ++g, a += 4, b += 4) {
    const Float4 d = (a[3] * b[3] + a[0] * b[0]) + (a[1] * b[1] + a[2] * b[2]);
    const Mask4 sign = (d < Splat(0.f)) & SIGN;
    for (int i = 0; i < 4; ++i) q[g][i] = a[i] * V + FlipSign(b[i], sign) * U;
    n[g] = ((q[g][0] * q[g][0] + q[g][1] * q[g][1]) + q[g][2] * q[g][2]) + q[g][3] * q[g][3];
    slow[g] = ~((FlipSign(d, sign) > Splat(NEAR_KEYS_DOT)) & (n[g] > Splat(0.f))) & c.rotations[g].lanes;
    anySlow |= slow[g];
  }
  for (size_t g = 0; g < count; ++g) {
    const LanedClip::Moved& m = c.rotations[g];
    const Float4 inv = Splat(1.f) / Sqrt(n[g]);
    for (int i = 0; i < 4; ++i) out[m.group].r[i] = Select(m.lanes, q[g][i] * inv, rest[m.group].r[i]);
  }
  if (!Any(anySlow)) return;
  a -= count * 4, b -= count * 4;
  for (size_t g = 0; g < count; ++g)
    for (int l = 0; l < 4; ++l) {
      if (!slow[g][l]) continue;
      const Float4* ka = a + g * 4;
      const Float4* kb = b + g * 4;
      const Quat r = SlerpShort(Quat(ka[3][l], ka[0][l], ka[1][l], ka[2][l]), Quat(kb[3][l], kb[0][l], kb[1][l], kb[2][l]), u);
      Float4* o = out[c.rotations[g].group].r;
      o[0][l] = r.x, o[1][l] = r.y, o[2][l] = r.z, o[3][l] = r.w;
    }
}

// Every moved property of a laned clip at span s; `out` holds `rest` already.
void SampleKeys(const LanedClip& c, const KeySpan& s, const PoseLanes* rest, PoseLanes* out) {
  const Float4* a = &c.keys[s.k * c.keyStride];
  const Float4* b = a + c.keyStride;
  if (s.last) {
    for (const LanedClip::Moved& m : c.rotations) {
      for (int i = 0; i < 4; ++i) out[m.group].r[i] = Select(m.lanes, a[i], rest[m.group].r[i]);
      a += 4;
    }
  } else {
    BlendKeyRotations(c, a, b, s.u, rest, out);
    a += c.rotations.size() * 4, b += c.rotations.size() * 4;
  }
  const Float4 U = Splat(s.u);
  for (const auto* moved : {&c.places, &c.scales})
    for (const LanedClip::Moved& m : *moved) {
      const bool place = moved == &c.places;
      Float4* o = place ? out[m.group].t : out[m.group].s;
      const Float4* base = place ? rest[m.group].t : rest[m.group].s;
      for (int i = 0; i < 3; ++i) o[i] = Select(m.lanes, s.last ? a[i] : a[i] + (b[i] - a[i]) * U, base[i]);
      a += 3, b += 3;
    }
}

void ApplyToLanes(const ClipChannel& c, const KeySpan& span, PoseLanes* pose) {
  PoseLanes& g = pose[c.joint / 4];
  const int l = c.joint % 4;
  if (c.path == ChannelPath::Rotation) {
    const Quat q = SampleRotation(c, span);
    g.r[0][l] = q.x, g.r[1][l] = q.y, g.r[2][l] = q.z, g.r[3][l] = q.w;
    return;
  }
  const Vec3 v = SampleVec3(c, span);
  Float4* to = c.path == ChannelPath::Translation ? g.t : g.s;
  to[0][l] = v.x, to[1][l] = v.y, to[2][l] = v.z;
}

}  // namespace

void SampleLanes(const Clip& clip, const LanedClip& lanes, float t, KeyCursor* cursors, KeySpan* spans,
                 const PoseLanes* rest, PoseLanes* out) {
  for (size_t g = 0, groups = LaneGroups(lanes.joints); g < groups; ++g) out[g] = rest[g];
  if (lanes.laned) {
    SampleKeys(lanes, FindFrom(*lanes.tracks.times[0], t, cursors[0]), rest, out);
    return;
  }
  for (size_t i = 0; i < lanes.tracks.times.size(); ++i) spans[i] = FindFrom(*lanes.tracks.times[i], t, cursors[i]);
  for (size_t i = 0; i < clip.channels.size(); ++i)
    if (lanes.usable[i]) ApplyToLanes(clip.channels[i], spans[lanes.tracks.channelTrack[i]], out);
}

}  // namespace eng
