// A tiny rig for animation tests: a root with one arm a unit above it, and
// clips made in code, so expected poses can be worked out by hand.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>
#include <nlohmann/json.hpp>

#include "platform/anim/animation_world.h"
#include "platform/anim/controller.h"
#include "platform/anim/model.h"

namespace animtest {

inline eng::ClipChannel Channel(int joint, eng::ChannelPath path, eng::Interpolation interp, std::vector<float> times,
                                std::vector<float> values) {
  eng::ClipChannel c;
  c.joint = joint;
  c.path = path;
  c.interpolation = interp;
  c.times = std::move(times);
  c.values = std::move(values);
  return c;
}

// Root at the origin, "Arm" one unit up. Clips:
//   Hold  1 s, Arm's x held at 0          Shift 1 s, Arm's x held at 1
//   Swing 1 s, Arm turns 0 -> 90 degrees about z (linear)
inline std::shared_ptr<eng::Model> TwoJointRig(const std::string& name = "rig") {
  auto m = std::make_shared<eng::Model>();
  m->name = name;
  eng::ModelJoint root;
  root.name = "Root";
  eng::ModelJoint arm;
  arm.name = "Arm";
  arm.parent = 0;
  arm.rest.t = {0, 1, 0};
  arm.inverseBind = glm::translate(glm::mat4(1), glm::vec3(0, -1, 0));
  m->joints = {root, arm};
  using eng::ChannelPath;
  using eng::Interpolation;
  auto clip = [&](const char* clipName, std::vector<eng::ClipChannel> channels) {
    eng::Clip c;
    c.name = clipName;
    c.duration = 1;
    c.channels = std::move(channels);
    m->clips.push_back(std::move(c));
  };
  clip("Hold", {Channel(1, ChannelPath::Translation, Interpolation::Step, {0, 1}, {0, 1, 0, 0, 1, 0})});
  clip("Shift", {Channel(1, ChannelPath::Translation, Interpolation::Step, {0, 1}, {1, 1, 0, 1, 1, 0})});
  const float s = std::sin(glm::radians(45.f)), c = std::cos(glm::radians(45.f));
  clip("Swing", {Channel(1, ChannelPath::Rotation, Interpolation::Linear, {0, 1}, {0, 0, 0, 1, 0, 0, s, c})});
  eng::ModelMesh mesh;
  mesh.name = "Body";
  mesh.parts.push_back({0, 0, {1, 1, 1, 1}});
  m->meshes.push_back(mesh);
  return m;
}

// The two-joint rig with a "Hand" one unit up the arm, for what reaches
// below a joint. More clips:
//   Reach    1 s, Hand's x held at 1
//   Turn     1 s, Arm held a quarter turn about z
//   TurnBack 1 s, the same quarter turn written as its negative
//   Long     2 s, Arm's x held at 0
inline std::shared_ptr<eng::Model> ThreeJointRig(const std::string& name = "rig") {
  auto m = TwoJointRig(name);
  eng::ModelJoint hand;
  hand.name = "Hand";
  hand.parent = 1;
  hand.rest.t = {0, 1, 0};
  hand.inverseBind = glm::translate(glm::mat4(1), glm::vec3(0, -2, 0));
  m->joints.push_back(hand);
  using eng::ChannelPath;
  using eng::Interpolation;
  auto clip = [&](const char* clipName, float duration, eng::ClipChannel channel) {
    eng::Clip c;
    c.name = clipName;
    c.duration = duration;
    c.channels = {std::move(channel)};
    m->clips.push_back(std::move(c));
  };
  const float s = std::sin(glm::radians(45.f)), c = std::cos(glm::radians(45.f));
  clip("Reach", 1, Channel(2, ChannelPath::Translation, Interpolation::Step, {0}, {1, 1, 0}));
  clip("Turn", 1, Channel(1, ChannelPath::Rotation, Interpolation::Step, {0}, {0, 0, s, c}));
  clip("TurnBack", 1, Channel(1, ChannelPath::Rotation, Interpolation::Step, {0}, {0, 0, -s, -c}));
  clip("Long", 2, Channel(1, ChannelPath::Translation, Interpolation::Step, {0, 2}, {0, 1, 0, 0, 1, 0}));
  return m;
}

// Parses a controller for `model`; fails the test on any problem.
inline eng::AnimControllerPtr Controller(const std::string& text, eng::ModelPtr model, const std::string& name = "Rig",
                                         std::vector<eng::ControllerProblem>* problems = nullptr) {
  std::vector<eng::ControllerProblem> local;
  auto& out = problems ? *problems : local;
  return eng::ParseController(
      nlohmann::json::parse(text), name, [&](const std::string&) { return model; },
      [](const std::string& call) { return call == "Test.Ping"; }, out);
}

}  // namespace animtest
