/*
 * Finds joints, clips and meshes by exact name through one shared linear search, and copies out
 * the rest pose.
 */
#include "platform/anim/model.h"

namespace eng {

namespace {
template <class List>
int IndexByName(const List& list, std::string_view name) {
  // Where two entries share a name, the lowest index wins.
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i].name == name) return static_cast<int>(i);
  return -1;
}
}  // namespace

int Model::FindJoint(std::string_view jointName) const { return IndexByName(joints, jointName); }
int Model::FindClip(std::string_view clipName) const { return IndexByName(clips, clipName); }
int Model::FindMesh(std::string_view meshName) const { return IndexByName(meshes, meshName); }

void Model::RestPose(std::vector<JointPose>& out) const {
  // Resizing drops leftover entries when the caller reuses a longer list.
  out.resize(joints.size());
  for (size_t i = 0; i < joints.size(); ++i) out[i] = joints[i].rest;
}

}  // namespace eng
