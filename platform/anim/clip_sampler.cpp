#include "platform/anim/clip_sampler.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <unordered_map>

#include "platform/core/float_math.h"

namespace eng {

KeySpan FindSpan(const std::vector<float>& times, float t) {
  // Every comparison is written so that a NaN (in `t` or among the times)
  // falls to a span inside the list: whatever the floats, k and k + 1 are
  // keys of the list and u lies in 0..1.
  KeySpan s;
  const size_t n = times.size();
  if (n <= 1 || !(t > times[0])) {
    s.last = true;
    return s;
  }
  if (!(t < times[n - 1])) {
    s.k = n - 1;
    s.last = true;
    return s;
  }
  // First key after t; the span starts one before it.
  size_t hi = static_cast<size_t>(std::upper_bound(times.begin(), times.end(), t) - times.begin());
  hi = std::clamp<size_t>(hi, 1, n - 1);
  s.k = hi - 1;
  s.dt = times[hi] - times[s.k];
  const float u = s.dt > 0 ? (t - times[s.k]) / s.dt : 0;
  s.u = u >= 0 && u <= 1 ? u : (u > 1 ? 1.f : 0.f);
  if (!(s.dt > 0 && s.dt <= std::numeric_limits<float>::max())) s.dt = 0;  // tangents scale by it
  return s;
}

namespace {

Quat QuatAt(const float* v) { return Quat(v[3], v[0], v[1], v[2]); }

// One square root and four products (glm divides four times).
Quat Unit(const Quat& q) {
  const float n = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
  return n > 0 ? q * (1.f / std::sqrt(n)) : Quat(1, 0, 0, 0);
}

// Spherical blend the short way round; nearly equal keys blend linearly,
// which is indistinguishable there and avoids dividing by a tiny sine.
Quat SlerpShort(const Quat& a, Quat b, float u) {
  float d = glm::dot(a, b);
  if (d < 0) {
    b = -b;
    d = -d;
  }
  // Keys less than about 36 degrees apart blend linearly and renormalise:
  // within such a span the result strays from the true arc by far less than
  // a pixel, at a fraction of the cost of the sines.
  if (d > 0.95f) return Unit(a * (1 - u) + b * u);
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

}  // namespace

float ClipTime(float stateTime, float duration, bool loop) {
  if (!(duration > 0)) return 0;
  if (!loop) return Clamp(stateTime, 0, duration);
  float t = std::fmod(stateTime, duration);
  return t < 0 ? t + duration : t;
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

}  // namespace eng
