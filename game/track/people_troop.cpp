#include "game/track/people_troop.h"

#include "game/crowd/people_item.h"
#include "platform/core/float_text.h"
#include "platform/core/log.h"
#include "platform/core/random.h"

namespace {
constexpr float BLUE_ABOVE = 50.f;

// The group's people are not switched on yet while the troop is being
// created, so the walk goes by each object's own active flag.
void ColourActivePeople(eng::SceneObject& o, ColorState colour) {
  if (!o.activeSelf()) return;
  for (auto& b : o.behaviours())
    if (eng::IsA<PeopleItem>(b.get())) static_cast<PeopleItem*>(b.get())->SetCurColorState(colour);
  for (int i = 0; i < o.childCount(); ++i) ColourActivePeople(*o.GetChild(i), colour);
}

void LogDraw(float r) {
  char text[64];
  eng::Log::Info(eng::ShortestFloatText(r, text));
}
}  // namespace

void PeopleTroop::Awake() {
  eng::SceneObject* parent = object().parent();
  _road = parent ? parent->GetBehaviour<Road>() : nullptr;
  float r = eng::Random::Range(0.f, 100.f);
  ColourActivePeople(object(), r > BLUE_ABOVE ? ColorState::Blue : ColorState::Red);
  LogDraw(r);
}
