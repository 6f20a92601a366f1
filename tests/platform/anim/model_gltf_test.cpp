// glTF files as a designer's tool writes them come in through this loader:
// the node tree, the skin, the meshes and the clips must arrive in the
// engine's axes, and a file it cannot use must say why.
#include <gtest/gtest.h>

#include <string>

#include <cmath>

#include "platform/anim/model_gltf.h"
#include "tests/platform/anim/gltf_writer.h"

namespace {

using animtest::GltfWriter;

// Root one unit to the model's left (+x in glTF), an arm above it turned a
// quarter about y, a skinned triangle, and a clip with each kind of key.
std::string SmallRig() {
  GltfWriter g;
  // A quaternion holds the sine and cosine of half its angle, so a quarter turn (90 degrees) needs
  // those of 45, both about 0.7071. glTF writes rotations as x, y, z, w, which puts s second and c
  // last in the Arm below.
  const float s = std::sin(glm::radians(45.f)), c = std::cos(glm::radians(45.f));
  g.Node({{"name", "Root"}, {"translation", {1, 0, 0}}, {"children", {1}}}, true);
  g.Node({{"name", "Arm"}, {"translation", {0, 1, 0}}, {"rotation", {0, s, 0, c}}}, false);
  // Matrices are column by column, so the last four numbers of each are the translation: (-1, 0,
  // 0) undoes Root's place at (1, 0, 0), and (-1, -1, 0) undoes the Arm's at (1, 1, 0).
  std::vector<float> ibm = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -1, 0, 0, 1,
                            1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -1, -1, 0, 1};
  g.doc["skins"] = {{{"joints", {0, 1}}, {"inverseBindMatrices", g.Accessor(ibm, "MAT4", 5126)}}};
  // Three corners, (2, 0, 0), (1, 1, 0) and (1, 0, 1). Their bounds per axis are the min and max
  // written below, which glTF requires on a POSITION accessor, so change them together.
  std::vector<float> pos = {2, 0, 0, 1, 1, 0, 1, 0, 1};
  int position = g.Accessor(pos, "VEC3", 5126);
  g.doc["accessors"][position]["min"] = {1, 0, 0};
  g.doc["accessors"][position]["max"] = {2, 1, 1};
  // Four joint slots per vertex, matched by the four weights below. The first vertex is shared
  // half and half by joints 0 and 1, the second hangs on joint 1 and the third on joint 0; each
  // row of weights adds up to 1.
  std::vector<uint8_t> joints = {0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0};
  std::vector<float> weights = {0.5f, 0.5f, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
  std::vector<uint16_t> indices = {0, 1, 2};
  g.doc["materials"] = {{{"pbrMetallicRoughness", {{"baseColorFactor", {0.25, 0.5, 0.75, 1}}}}}};
  nlohmann::json attributes = {{"POSITION", position},
                                {"JOINTS_0", g.Accessor(joints, "VEC4", 5121)},
                                {"WEIGHTS_0", g.Accessor(weights, "VEC4", 5126)}};
  nlohmann::json primitive = {{"attributes", attributes}, {"indices", g.Accessor(indices, "SCALAR", 5123)},
                              {"material", 0}};
  // array() spells out the one-element list, because braces around a single json value can also be
  // read as a copy of that value. The mesh gets no name of its own.
  nlohmann::json mesh = {{"primitives", nlohmann::json::array({primitive})}};
  g.doc["meshes"] = nlohmann::json::array({mesh});
  g.Node({{"name", "Body"}, {"mesh", 0}, {"skin", 0}}, true);
  // All three samplers share these key times; the last one, 2, is the duration the test expects of
  // the clip.
  int times = g.Accessor(std::vector<float>{0, 2}, "SCALAR", 5126, true);
  // Two rotation keys in x, y, z, w order: no turn, then a half turn about y.
  int turns = g.Accessor(std::vector<float>{0, 0, 0, 1, 0, 1, 0, 0}, "VEC4", 5126);
  int moves = g.Accessor(std::vector<float>{1, 0, 0, 3, 0, 0}, "VEC3", 5126);
  // A cubic spline stores three entries per key: in-tangent, value, out-tangent. Two keys make six
  // vectors here, with the scale going from 1 to 2 and every tangent zero.
  int grows = g.Accessor(std::vector<float>{0, 0, 0, 1, 1, 1, 0, 0, 0, 0, 0, 0, 2, 2, 2, 0, 0, 0}, "VEC3", 5126);
  // The test reads the channels by position, so their order matters: the Arm's rotation, Root's
  // translation, the Arm's scale.
  g.doc["animations"] = {{{"name", "Wave"},
                          {"samplers", {{{"input", times}, {"output", turns}, {"interpolation", "LINEAR"}},
                                        {{"input", times}, {"output", moves}, {"interpolation", "STEP"}},
                                        {{"input", times}, {"output", grows}, {"interpolation", "CUBICSPLINE"}}}},
                          {"channels", {{{"sampler", 0}, {"target", {{"node", 1}, {"path", "rotation"}}}},
                                        {{"sampler", 1}, {"target", {{"node", 0}, {"path", "translation"}}}},
                                        {{"sampler", 2}, {"target", {{"node", 1}, {"path", "scale"}}}}}}}};
  return g.Text();
}

TEST(GltfModel, ASmallRigArrivesWholeInTheEnginesAxes) {
  eng::Model m;
  std::string error;
  ASSERT_TRUE(eng::ParseGltfModel(SmallRig(), false, "", m, error)) << error;
  // Body only carries the mesh and is not among the skin's joints, yet it counts, which is why
  // there are three and not two.
  ASSERT_EQ(m.joints.size(), 3u) << "every node is a joint";
  EXPECT_EQ(m.joints[0].name, "Root");
  EXPECT_EQ(m.joints[1].parent, 0);
  EXPECT_EQ(m.FindJoint("Body"), 2);
  EXPECT_FLOAT_EQ(m.joints[0].rest.t.x, -1) << "the model's left is the engine's -x";
  // Mirroring x leaves a quaternion's x and w alone and flips its y and z, so 0.7071 arrives as
  // -0.7071.
  EXPECT_NEAR(m.joints[1].rest.r.y, -std::sin(glm::radians(45.f)), 1e-6f) << "a turn about y reads the other way";
  EXPECT_FLOAT_EQ(m.joints[1].inverseBind[3][0], 1) << "inverse binds are mirrored too";

  ASSERT_EQ(m.meshes.size(), 1u);
  // The mesh was written without a name, so this one comes from the node that carries it.
  EXPECT_EQ(m.meshes[0].name, "Body");
  ASSERT_EQ(m.meshes[0].parts.size(), 1u);
  EXPECT_FLOAT_EQ(m.meshes[0].parts[0].color.g, 0.5f);
  ASSERT_EQ(m.vertices.size(), 3u);
  EXPECT_FLOAT_EQ(m.vertices[0].pos[0], -2);
  EXPECT_EQ(m.vertices[0].joints[1], 1);
  EXPECT_FLOAT_EQ(m.vertices[0].weights[0] + m.vertices[0].weights[1], 1);
  // The corner order arrives as written although the positions are mirrored.
  EXPECT_EQ(m.indices, (std::vector<uint32_t>{0, 1, 2}));

  ASSERT_EQ(m.clips.size(), 1u);
  const eng::Clip& wave = m.clips[0];
  EXPECT_EQ(wave.name, "Wave");
  EXPECT_FLOAT_EQ(wave.duration, 2);
  ASSERT_EQ(wave.channels.size(), 3u);
  EXPECT_EQ(wave.channels[0].interpolation, eng::Interpolation::Linear);
  EXPECT_EQ(wave.channels[1].interpolation, eng::Interpolation::Step);
  EXPECT_EQ(wave.channels[2].interpolation, eng::Interpolation::CubicSpline);
  // Three floats per key, so values[3] is the second key's x: 3 in the file, -3 here.
  EXPECT_FLOAT_EQ(wave.channels[1].values[3], -3) << "translation keys are mirrored";
  // Four floats per key, so values[5] is the second key's y: 1 in the file, -1 here.
  EXPECT_FLOAT_EQ(wave.channels[0].values[5], -1) << "rotation keys are mirrored";
}

TEST(GltfModel, AFileItCannotUseSaysWhy) {
  eng::Model m;
  std::string error;
  EXPECT_FALSE(eng::ParseGltfModel("{ not json", false, "", m, error));
  // rfind from position 0 matches at the very start or not at all, so this checks the beginning of
  // the message and leaves the detail after the bracket free.
  EXPECT_EQ(error.rfind("a glTF 2.0 file (", 0), 0u) << error;

  // A chain of 70 joints, past what the renderer's palette holds.
  GltfWriter g;
  std::vector<float> ibm;
  nlohmann::json skinJoints = nlohmann::json::array();
  for (int i = 0; i < 70; ++i) {
    std::string name = "J";  // appended, not "J" + ...: GCC 12 warns falsely on that
    name += std::to_string(i);
    nlohmann::json node = {{"name", name}};
    // Each node names the next as its only child and the last has none, which makes one chain with
    // node 0 as its root.
    if (i + 1 < 70) node["children"] = {i + 1};
    g.Node(node, i == 0);
    skinJoints.push_back(i);
    // Entries 0, 5, 10 and 15 are the diagonal, so every joint gets an identity matrix and only
    // the number of joints is left to object to.
    for (int k = 0; k < 16; ++k) ibm.push_back(k % 5 == 0 ? 1.f : 0.f);
  }
  g.doc["skins"] = {{{"joints", skinJoints}, {"inverseBindMatrices", g.Accessor(ibm, "MAT4", 5126)}}};
  EXPECT_FALSE(eng::ParseGltfModel(g.Text(), false, "", m, error));
  EXPECT_NE(error.find("at most 64"), std::string::npos) << error;

  EXPECT_FALSE(eng::LoadGltfModel("no-such-model.glb", m, error));
  EXPECT_EQ(error, "a readable file (there is none)");
}

// A one-triangle model (three zero positions in a data: buffer) with room
// for one more attribute and one more accessor.
std::string TriangleWith(const std::string& attribute, const std::string& accessor,
                         const std::string& buffer = "data:application/octet-stream;base64,"
                                                     "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA") {
  // Both additions are pasted in right after an existing entry, so each must be empty or start
  // with a comma. An added accessor becomes number 1, the number the expected messages quote. The
  // 36 bytes are three vertices of three 4-byte floats.
  return R"({"asset":{"version":"2.0"},"scenes":[{"nodes":[0]}],"nodes":[{"mesh":0}],
  "meshes":[{"primitives":[{"attributes":{"POSITION":0)" + attribute + R"(}}]}],
  "buffers":[{"byteLength":36,"uri":")" + buffer + R"("}],
  "bufferViews":[{"buffer":0,"byteLength":36}],
  "accessors":[{"bufferView":0,"componentType":5126,"count":3,"type":"VEC3"})" + accessor + "]}";
}

// Indices the parser passes on as written, counts past the buffer, and
// buffers outside the model's folder are refused with a reason, never read.
TEST(GltfModel, IndicesCountsAndBufferPathsThatLeadOutsideAreRefused) {
  struct Case {
    const char* what;
    std::string text;
    const char* expected;  // what the reason says
  };
  // Each case spoils one thing. The first points at an accessor that exists but whose view does
  // not; the second at no accessor at all. The single VEC4 colour takes 16 of the 36 bytes, so it
  // fits the buffer and only disagrees with the three positions. The count of 4000000000 fits in
  // 32 bits, but its size at 12 bytes each does not.
  const Case cases[] = {
      {"a buffer view past the file's",
       TriangleWith(R"(,"NORMAL":1)", R"(,{"bufferView":900000,"componentType":5126,"count":3,"type":"VEC3"})"),
       "accessor 1 with a buffer view inside the file"},
      {"a colour accessor past the file's", TriangleWith(R"(,"COLOR_0":900000)", ""),
       "a COLOR_0 accessor inside the file"},
      {"fewer colours than positions",
       TriangleWith(R"(,"COLOR_0":1)", R"(,{"bufferView":0,"componentType":5126,"count":1,"type":"VEC4"})"),
       "attributes of one length"},
      {"a count past every buffer",
       TriangleWith(R"(,"NORMAL":1)", R"(,{"bufferView":0,"componentType":5126,"count":4000000000,"type":"VEC3"})"),
       "accessor 1 inside its buffer"},
      {"a buffer up the folder tree", TriangleWith("", "", "../secret.bin"), "buffers in the model's own folder"},
      {"a buffer at an absolute path", TriangleWith("", "", "/etc/passwd"), "buffers in the model's own folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    eng::Model m;
    std::string error;
    EXPECT_FALSE(eng::ParseGltfModel(c.text, false, ".", m, error));
    EXPECT_NE(error.find(c.expected), std::string::npos) << error;
  }
  // The same text with nothing added must load; otherwise the cases above could be refused for a
  // reason they all share.
  eng::Model plain;
  std::string error;
  EXPECT_TRUE(eng::ParseGltfModel(TriangleWith("", ""), false, ".", plain, error)) << error;
}

}  // namespace
