// Four floats the compiler works on at once, for the animation passes that
// run over every joint of every character each frame (GCC and Clang vector
// extensions: SSE on desktops, plain code lane by lane where the target has
// no vector unit). Every operation is the IEEE one lane by lane, so a pass
// written over four lanes gives the same bits as the same sums on one float.
#pragma once

#include <cmath>
#include <cstdint>

#include "platform/core/math.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace eng {

typedef float Float4 __attribute__((vector_size(16)));
// A comparison's answer lane by lane: all bits set where it holds.
typedef int32_t Mask4 __attribute__((vector_size(16)));

inline Float4 Splat(float v) { return Float4{v, v, v, v}; }

// Lane L of v in every lane (one shuffle).
template <int L>
inline Float4 SplatLane(Float4 v) {
#if defined(__SSE2__)
  return _mm_castsi128_ps(_mm_shuffle_epi32(_mm_castps_si128(v), L * 0x55));
#else
  return Splat(v[L]);
#endif
}

inline Float4 Sqrt(Float4 v) {
#if defined(__SSE2__)
  return _mm_sqrt_ps(v);
#else
  return Float4{std::sqrt(v[0]), std::sqrt(v[1]), std::sqrt(v[2]), std::sqrt(v[3])};
#endif
}

// `a` where the mask holds, `b` elsewhere.
inline Float4 Select(Mask4 mask, Float4 a, Float4 b) {
  return reinterpret_cast<Float4>((reinterpret_cast<Mask4>(a) & mask) | (reinterpret_cast<Mask4>(b) & ~mask));
}

inline bool Any(Mask4 mask) {
#if defined(__SSE2__)
  return _mm_movemask_ps(reinterpret_cast<Float4>(mask)) != 0;
#else
  return (mask[0] | mask[1] | mask[2] | mask[3]) != 0;
#endif
}

// The lanes where `flags[0..count)` are set (lanes past `count` are clear).
inline Mask4 LaneMask(const uint8_t* flags, size_t count) {
  Mask4 m = {0, 0, 0, 0};
  for (size_t i = 0; i < count && i < 4; ++i) m[i] = flags[i] ? -1 : 0;
  return m;
}

// Rows a b c d become columns (a[i], b[i], c[i], d[i]).
inline void Transpose(Float4& a, Float4& b, Float4& c, Float4& d) {
#if defined(__SSE2__)
  const Float4 ab0 = _mm_unpacklo_ps(a, b), cd0 = _mm_unpacklo_ps(c, d);
  const Float4 ab1 = _mm_unpackhi_ps(a, b), cd1 = _mm_unpackhi_ps(c, d);
  a = _mm_movelh_ps(ab0, cd0), b = _mm_movehl_ps(cd0, ab0);
  c = _mm_movelh_ps(ab1, cd1), d = _mm_movehl_ps(cd1, ab1);
#else
  const Float4 r[4] = {a, b, c, d};
  for (int i = 0; i < 4; ++i) a[i] = r[i][0], b[i] = r[i][1], c[i] = r[i][2], d[i] = r[i][3];
#endif
}

// An affine transform as four columns: the three axes (rotation and scale,
// last entry 0), then the place (last entry 1).
struct Affine {
  Float4 c[4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
  glm::mat4 Matrix() const;
  static Affine Of(const glm::mat4& m);
};

}  // namespace eng
