#include "platform/render/ui_batches.h"

namespace eng {

namespace {
constexpr float PI = 3.14159265f;
}  // namespace

// Pictures drawn from a few shapes, sized by the smaller side `s` of the
// image: a speaker with its sound waves, a phone shaking, a pointing hand,
// a standing figure; "-off" strikes either through.
void UiBatches::AddIcon(std::string_view name, Vec2 c, float s, const Color& color, float clipX) {
  bool off = name.size() > 4 && name.substr(name.size() - 4) == "-off";
  std::string_view base = off ? name.substr(0, name.size() - 4) : name;
  if (base == "sound") {
    Push(UiShape::Rect, {c.x - 0.22f * s, c.y}, {0.08f * s, 0.11f * s}, color, clipX);
    Push(UiShape::Cone, {c.x - 0.08f * s, c.y}, {0.1f * s, 0.25f * s}, color, clipX);
    if (!off)
      for (float r : {0.2f, 0.34f}) {
        UiQuad& q = Push(UiShape::Arc, {c.x - 0.04f * s, c.y}, {r * s, r * s}, color, clipX);
        q.params[0] = 0.06f * s;
        q.params[1] = 0.8f;
      }
  } else if (base == "vibrate") {
    UiQuad& phone = Push(UiShape::RoundOutline, c, {0.17f * s, 0.3f * s}, color, clipX);
    phone.params[0] = 0.06f * s;
    phone.params[1] = 0.055f * s;
    for (float side : {-1.f, 1.f}) {
      Push(UiShape::Rect, {c.x + side * 0.28f * s, c.y}, {0.025f * s, 0.12f * s}, color, clipX);
      Push(UiShape::Rect, {c.x + side * 0.38f * s, c.y}, {0.025f * s, 0.07f * s}, color, clipX);
    }
  } else if (base == "hand") {
    // A pointing hand, its finger tip at the top: a dark outline under a light glove.
    const Color outline{0.1f, 0.12f, 0.18f, color.a};
    for (int pass = 0; pass < 2; ++pass) {
      const Color& k = pass == 0 ? outline : color;
      float grow = pass == 0 ? 0.045f * s : 0;
      UiQuad& palm = Push(UiShape::Round, {c.x + 0.02f * s, c.y - 0.16f * s}, {0.2f * s + grow, 0.2f * s + grow}, k, clipX);
      palm.params[0] = 0.1f * s + grow;
      UiQuad& finger = Push(UiShape::Round, {c.x - 0.09f * s, c.y + 0.12f * s}, {0.07f * s + grow, 0.24f * s + grow}, k, clipX);
      finger.params[0] = 0.07f * s + grow;
      UiQuad& thumb = Push(UiShape::Round, {c.x - 0.2f * s, c.y - 0.12f * s}, {0.06f * s + grow, 0.14f * s + grow}, k, clipX);
      thumb.params[0] = 0.06f * s + grow;
      thumb.angle = 0.6f;
    }
  } else if (base == "person") {
    // A standing figure, facing out: head, body, arms a little out, legs.
    UiQuad& head = Push(UiShape::Round, {c.x, c.y + 0.31f * s}, {0.12f * s, 0.12f * s}, color, clipX);
    head.params[0] = 0.12f * s;
    UiQuad& body = Push(UiShape::Round, {c.x, c.y + 0.03f * s}, {0.14f * s, 0.16f * s}, color, clipX);
    body.params[0] = 0.08f * s;
    for (float side : {-1.f, 1.f}) {
      UiQuad& arm = Push(UiShape::Round, {c.x + side * 0.2f * s, c.y + 0.02f * s}, {0.045f * s, 0.15f * s}, color, clipX);
      arm.params[0] = 0.045f * s;
      arm.angle = side * 0.3f;
      UiQuad& leg = Push(UiShape::Round, {c.x + side * 0.07f * s, c.y - 0.3f * s}, {0.055f * s, 0.17f * s}, color, clipX);
      leg.params[0] = 0.055f * s;
    }
  } else {
    UiQuad& dot = Push(UiShape::Round, c, {0.3f * s, 0.3f * s}, color, clipX);
    dot.params[0] = 0.3f * s;
  }
  if (off) Push(UiShape::Rect, c, {0.45f * s, 0.035f * s}, color, clipX).angle = -PI / 4;
}

}  // namespace eng
