// The head count of a crowd: a badge with the number of people in the crowd
// of one colour, floating at the crowd's outer side (red crowds trail to the
// rider's left, blue ones to its right, so the badges never cover the rider)
// while it follows the rider. Once handed to the battle it stands in front of
// the people still standing against their boss, toward the fight camera, low
// over the road: over their middle it would sit on the boss's legs, seen from
// the fight camera behind the crowds, and read as the boss's own. When that
// boss has fallen it rises over the survivors' middle, where the boss stood,
// clear of the win page's button below. Hidden while the crowd is empty. The
// badge glides between these places instead of jumping.
//
// Layout: this object moves; its first child is the badge (a world canvas)
// and carries, somewhere below it, the number's text.
#pragma once

#include "game/flow/color_types.h"
#include "platform/core/scene.h"
#include "platform/ui/ui.h"

class CrowdCountLabel : public eng::BehaviourOf<CrowdCountLabel> {
 public:
  ColorType colorType = ColorType::Blue;
  float height = 1.1f;  // over the crowd's feet
  float gap = 0.45f;    // between the crowd's outermost person and the badge
  // At the fight: between the crowd's front row and the badge, on the way
  // from the boss to the fight camera; the badge's height over the crowd's
  // feet; and its size, for the fight camera stands farther off than the
  // chase camera.
  float battleGap = 1.2f;
  float battleHeight = 0.f;
  float battleScale = 1.25f;
  float wonHeight = 3.f;  // over the survivors' middle once their boss has fallen, clear of it lying there
  // How quickly the badge settles on a new place (per second of game time):
  // most of the way in a quarter of a second.
  static constexpr float SETTLE_RATE = 12.f;

  void Start() override;
  void LateUpdate() override;
  void Describe(eng::FieldVisitor& v) override;

 private:
  // Where the crowd's people stand; count 0 when there are none.
  struct Gathered {
    int count = 0;
    bool atBattle = false;
    bool bossFell = false;
    eng::Vec3 middle{0, 0, 0};
    float spread = 0;  // how far the outermost stands from the middle across the road
    eng::Vec3 ahead{0, 0, 0};  // from the boss toward the fight camera, level; zero without a boss
    float front = 0;  // how far the front row stands ahead of the middle
  };
  Gathered Gather() const;
  // Where the badge belongs, from the crowd's middle, and how large it is.
  eng::Vec3 OffsetFor(const Gathered& g, float& scale) const;
  void Show(int count);

  eng::ObjectRef _badge;
  eng::Ref<eng::Text> _number;
  int _shown = -1;
  eng::Vec3 _offset{0, 0, 0};  // the glide's current place and size
  float _scale = 1.f;
};
