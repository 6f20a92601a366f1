// Where the game puts a template's objects when it clones one: the
// template's root at `at` with no rotation, its children keeping their
// places relative to it. The content checks use it to see a template's
// boxes where they will stand in play.
#pragma once

#include "platform/core/math.h"
#include "platform/core/scene.h"
#include "platform/physics/physics.h"

struct TemplatePlacement {
  eng::Vec3 origin{0, 0, 0};
  eng::Quat rotation{1, 0, 0, 0};
  eng::Vec3 at{0, 0, 0};

  static TemplatePlacement Of(const eng::SceneObject& root, const eng::Vec3& at) {
    return {root.position(), root.rotation(), at};
  }
  eng::Vec3 Place(const eng::Vec3& p) const { return at + glm::inverse(rotation) * (p - origin); }
  eng::Bounds Place(const eng::Bounds& b) const {
    eng::Bounds out{eng::Vec3(1e30f), eng::Vec3(-1e30f)};
    for (int corner = 0; corner < 8; ++corner) {
      const eng::Vec3 p = Place(eng::Vec3{corner & 1 ? b.max.x : b.min.x, corner & 2 ? b.max.y : b.min.y,
                                          corner & 4 ? b.max.z : b.min.z});
      out.min = glm::min(out.min, p);
      out.max = glm::max(out.max, p);
    }
    return out;
  }
};
