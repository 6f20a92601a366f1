/*
 * Appends a quad with zeroed params and angle, returning a reference that holds only until the
 * next Push, which may move the list's storage.
 */
#include "platform/render/ui_batches.h"

namespace eng {

UiQuad& UiBatches::Push(UiShape kind, Vec2 center, Vec2 half, const Color& c, float clipX) {
  UiQuad& q = _quads.emplace_back();
  q.center[0] = center.x;
  q.center[1] = center.y;
  q.half[0] = half.x;
  q.half[1] = half.y;
  q.color[0] = c.r;
  q.color[1] = c.g;
  q.color[2] = c.b;
  q.color[3] = c.a;
  q.params[0] = q.params[1] = q.params[2] = q.params[3] = 0;
  q.kind = static_cast<float>(kind);
  q.angle = 0;
  q.clipX = clipX;
  return q;
}

}  // namespace eng
