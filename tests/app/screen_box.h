// Where things land on the screen, as the camera draws them: boxes in
// pixels (origin bottom-left), a character's posed mesh projected vertex by
// vertex, and the screen's own bounds.
#pragma once

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>
#include <ostream>
#include <string_view>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/anim/animation_world.h"
#include "platform/anim/animator.h"
#include "platform/core/math.h"
#include "game/presentation/ui_manager.h"
#include "platform/render/render.h"
#include "platform/ui/ui.h"

// The camera's mapping from world points to pixels of a w x h screen (the
// same as Camera::WorldToScreenPoint on a screen of that size), worked out
// once for many points.
class ScreenProjection {
 public:
  ScreenProjection(const eng::Camera& camera, float width, float height)
      : _toCamera(glm::mat3_cast(glm::inverse(camera.object().rotation()))),
        _from(camera.object().position()),
        _tanHalf(std::tan(glm::radians(camera.fieldOfView) * 0.5f)),
        _aspect(height > 0 ? width / height : 1.f),
        _width(width),
        _height(height) {}
  // Pixels from the bottom-left corner; z is the depth along the view.
  eng::Vec3 operator()(const eng::Vec3& world) const {
    // Written out: this runs for every vertex of a character, also in debug builds.
    const float dx = world.x - _from.x, dy = world.y - _from.y, dz = world.z - _from.z;
    const glm::mat3& m = _toCamera;
    const float x = m[0][0] * dx + m[1][0] * dy + m[2][0] * dz;
    const float y = m[0][1] * dx + m[1][1] * dy + m[2][1] * dz;
    const float z = m[0][2] * dx + m[1][2] * dy + m[2][2] * dz;
    const float depth = std::fabs(z) < 1e-6f ? std::copysign(1e-6f, z) : z;
    const float half = _tanHalf * depth;
    return {(x / (half * _aspect) + 1) * 0.5f * _width, (y / half + 1) * 0.5f * _height, z};
  }
  float width() const { return _width; }
  float height() const { return _height; }

 private:
  glm::mat3 _toCamera;
  eng::Vec3 _from;
  float _tanHalf, _aspect, _width, _height;
};

struct ScreenBox {
  eng::Vec2 min{1e9f, 1e9f}, max{-1e9f, -1e9f};
  // Every point added so far lay in front of the camera.
  bool inFront = true;

  void Add(eng::Vec2 p) {
    min.x = std::min(min.x, p.x);
    min.y = std::min(min.y, p.y);
    max.x = std::max(max.x, p.x);
    max.y = std::max(max.y, p.y);
  }
  // A world point as the camera projects it.
  void Add(const ScreenProjection& project, const eng::Vec3& world) {
    eng::Vec3 at = project(world);
    inFront = inFront && at.z > 0;
    Add({at.x, at.y});
  }
  bool Empty() const { return min.x > max.x; }
  float Width() const { return max.x - min.x; }
  float Height() const { return max.y - min.y; }
  bool Overlaps(const ScreenBox& o) const {
    return min.x < o.max.x && o.min.x < max.x && min.y < o.max.y && o.min.y < max.y;
  }
  // Inside a screen of w x h pixels, `margin` pixels clear of each side.
  bool Inside(float w, float h, float margin) const {
    return inFront && min.x >= margin && min.y >= margin && max.x <= w - margin && max.y <= h - margin;
  }
};

inline std::ostream& operator<<(std::ostream& os, const ScreenBox& b) {
  return os << "(" << b.min.x << ", " << b.min.y << ")-(" << b.max.x << ", " << b.max.y << ")"
            << (b.inFront ? "" : " partly behind the camera");
}

// The vertices each model mesh's triangles use, each once, worked out on
// first use. Good for one run: a run's models live as long as it does.
class MeshVertices {
 public:
  const std::vector<uint32_t>& Of(const eng::Model& model, int mesh) {
    auto [it, fresh] = _known.try_emplace({&model, mesh});
    if (fresh) {
      std::vector<bool> seen(model.vertices.size(), false);
      for (const eng::ModelMesh::Part& part : model.meshes[static_cast<size_t>(mesh)].parts)
        for (uint32_t i = part.firstIndex; i < part.firstIndex + part.indexCount; ++i)
          if (!seen[model.indices[i]]) {
            seen[model.indices[i]] = true;
            it->second.push_back(model.indices[i]);
          }
    }
    return it->second;
  }

 private:
  std::map<std::pair<const eng::Model*, int>, std::vector<uint32_t>> _known;
};

// Every vertex of a skinned renderer's model mesh ("rider/Board") in the pose
// its animator holds now, in the world, where the renderer draws it. A
// renderer without a posed model adds nothing.
inline void AddPosedMesh(const eng::SkinnedMeshRenderer& r, MeshVertices& vertices, std::vector<eng::Vec3>& out) {
  const eng::Animator* a = r.animator();
  const eng::AnimController* controller = a ? a->boundController() : nullptr;
  const eng::Model* model = controller ? controller->model.get() : nullptr;
  if (!model || !a->posed()) return;
  std::string_view name = r.mesh();
  size_t slash = name.find('/');
  int mesh = model->FindMesh(slash == std::string_view::npos ? name : name.substr(slash + 1));
  if (mesh < 0) return;
  const eng::SceneObject& o = a->object();
  const glm::mat4 world = glm::translate(glm::mat4(1.f), o.position()) * glm::mat4_cast(o.rotation()) *
                          glm::scale(glm::mat4(1.f), o.lossyScale());
  glm::mat4 skin[eng::MAX_MODEL_JOINTS];
  const size_t joints = std::min<size_t>(model->joints.size(), eng::MAX_MODEL_JOINTS);
  for (size_t j = 0; j < joints; ++j)
    skin[j] = world * a->JointMatrix(static_cast<int>(j)) * model->joints[j].inverseBind;
  for (uint32_t index : vertices.Of(*model, mesh)) {
    const eng::SkinVertex& v = model->vertices[index];
    const glm::vec4 at(v.pos[0], v.pos[1], v.pos[2], 1.f);
    glm::vec4 posed(0.f);
    for (int k = 0; k < 4; ++k)
      if (v.weights[k] > 0 && v.joints[k] < joints) posed += v.weights[k] * (skin[v.joints[k]] * at);
    out.emplace_back(posed);
  }
}

// The posed meshes of every skinned renderer switched on at `character` and below.
inline void PosedPoints(const eng::SceneObject& character, MeshVertices& vertices, std::vector<eng::Vec3>& out) {
  out.clear();
  std::vector<eng::SkinnedMeshRenderer*> renderers;
  character.GetBehavioursInChildren(renderers, false);
  for (const eng::SkinnedMeshRenderer* r : renderers)
    if (r->enabled()) AddPosedMesh(*r, vertices, out);
}

inline ScreenBox BoxOf(const std::vector<eng::Vec3>& points, const ScreenProjection& project) {
  ScreenBox box;
  for (const eng::Vec3& p : points) box.Add(project, p);
  return box;
}

// How far down the HUD's top row reaches (the level label, the coin counter
// and the switch buttons): the lowest bottom edge of their rectangles, in
// pixels from the bottom of the screen; the screen's height when there is no HUD.
inline float HudTopRowBottom(float screenHeight) {
  const UIManager* hud = UIManager::Instance();
  float bottom = screenHeight;
  const eng::Behaviour* parts[] = {hud->levelTxt.Get(), hud->coinTxt.Get(), hud->VIB_Btn.Get()};
  for (const eng::Behaviour* part : parts) {
    const eng::UIRect* rect = part ? part->object().GetBehaviour<eng::UIRect>() : nullptr;
    if (!rect) continue;
    eng::Vec2 lo, hi;
    rect->ScreenRect(lo, hi);
    bottom = std::min(bottom, lo.y);
  }
  return bottom;
}
