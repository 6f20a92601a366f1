// Model files as hostile input: each file here once crashed the loader,
// read past a buffer, or passed the checker and then drew nothing (or
// spikes). Every one must be refused with a reason, never read; run under
// the asan preset these are the crash reproducers.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "platform/anim/clip_sampler.h"
#include "platform/anim/gltf_document.h"
#include "platform/anim/model_gltf.h"
#include "tests/platform/anim/gltf_writer.h"

namespace {

using animtest::Glb;
using animtest::GltfWriter;
using nlohmann::json;

// Builds a small skinned and animated model, spoils one thing in it per case, and expects the
// loader to refuse it with a reason containing given words. Rig lets a case change the arrays
// before they are written and the JSON after, while Replaced and Deep work on plain text for what
// that cannot express. The test ends by reading unspoiled files and files at or near the limits,
// which shows that the refusals come from the spoiling and not from the builders.
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
constexpr float INF = std::numeric_limits<float>::infinity();

// The arrays of a skinned triangle with a two-key clip, for a case to spoil.
struct RigParts {
  std::vector<float> positions = {0, 0, 0, 1, 0, 0, 0, 1, 0};
  std::vector<float> normals = {0, 0, 1, 0, 0, 1, 0, 0, 1};
  // Component types are kept apart from the values, so a case can write the same numbers in a type
  // the loader must refuse.
  int jointType = 5121;                                  // as JOINTS_0 is written
  // Four slots a vertex, held as floats so that a case can put NaN or 1e20 here. The first vertex
  // uses joints 0 and 1, the others one joint each.
  std::vector<float> joints = {0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0};
  // Four weights a vertex, adding up to 1: the first vertex is shared half and half.
  std::vector<float> weights = {0.5f, 0.5f, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
  int indexType = 5123;
  // Wide enough for 0xFFFFFFFF, which a case writes with type 5125.
  std::vector<uint32_t> indices = {0, 1, 2};
  // Two matrices, column by column. The second moves by -1 in y, undoing the Arm node's place at y
  // = 1.
  std::vector<float> inverseBinds = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1,
                                     1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, -1, 0, 1};
  std::vector<float> keyTimes = {0, 1};
  // One x, y, z for each key time: Arm rises from y = 1 to y = 2.
  std::vector<float> keyValues = {0, 1, 0, 0, 2, 0};
  std::function<void(json&)> document;  // a last change to the JSON
};

// Writes `values` as components of `type` (5120 byte ... 5126 float).
template <class T>
int Typed(GltfWriter& g, const std::vector<T>& values, const char* shape, int type) {
  // Each value is converted to the component type, so it must fit there: NaN or 1e20 may only be
  // written as floats.
  switch (type) {
    case 5120: return g.Accessor(std::vector<int8_t>(values.begin(), values.end()), shape, type);
    case 5121: return g.Accessor(std::vector<uint8_t>(values.begin(), values.end()), shape, type);
    case 5123: return g.Accessor(std::vector<uint16_t>(values.begin(), values.end()), shape, type);
    case 5125: return g.Accessor(std::vector<uint32_t>(values.begin(), values.end()), shape, type);
    default: return g.Accessor(std::vector<float>(values.begin(), values.end()), shape, type);
  }
}

// Without a spoiler this is a file the loader accepts. The order of the Accessor calls is fixed,
// as the expected reasons name accessors by number.
std::string Rig(const std::function<void(RigParts&)>& spoil = {}) {
  RigParts r;
  if (spoil) spoil(r);
  GltfWriter g;
  // Root names node 1 as its child before that node exists; Arm must therefore be the very next
  // node added.
  g.Node({{"name", "Root"}, {"children", {1}}}, true);
  g.Node({{"name", "Arm"}, {"translation", {0, 1, 0}}}, false);
  // Written first, so the inverse bind matrices are accessor 0.
  g.doc["skins"] = {{{"joints", {0, 1}}, {"inverseBindMatrices", g.Accessor(r.inverseBinds, "MAT4", 5126)}}};
  // A braced list is evaluated from left to right, so these become accessors 1 to 4 in the order
  // of RigAccessor.
  json attributes = {{"POSITION", g.Accessor(r.positions, "VEC3", 5126)},
                     {"NORMAL", g.Accessor(r.normals, "VEC3", 5126)},
                     {"JOINTS_0", Typed(g, r.joints, "VEC4", r.jointType)},
                     {"WEIGHTS_0", g.Accessor(r.weights, "VEC4", 5126)}};
  json primitive = {{"attributes", attributes}, {"indices", Typed(g, r.indices, "SCALAR", r.indexType)}};
  g.doc["meshes"] = {{{"primitives", {primitive}}}};
  g.Node({{"name", "Body"}, {"mesh", 0}, {"skin", 0}}, true);
  // Named before use to settle the order: the times are accessor 6 and the values 7, after the
  // indices at 5.
  const int times = g.Accessor(r.keyTimes, "SCALAR", 5126);
  const int values = g.Accessor(r.keyValues, "VEC3", 5126);
  g.doc["animations"] = {{{"name", "Lift"},
                          {"samplers", {{{"input", times}, {"output", values}}}},
                          {"channels", {{{"sampler", 0}, {"target", {{"node", 1}, {"path", "translation"}}}}}}}};
  // Runs once the document is complete, so it can reach any accessor, view or animation. The
  // buffer itself is added afterwards by Text.
  if (r.document) r.document(g.doc);
  return g.Text();
}

// The accessors Rig writes, in order.
enum RigAccessor { IBM, POSITION, NORMAL, JOINTS, WEIGHTS, INDICES, TIMES, VALUES };

// Puts in numbers the JSON value could not carry, such as 1e400, which no double holds. Only the
// first match changes; if there is none the test fails, since the file would otherwise go on
// unspoiled.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// One file to refuse. The reason has to contain the given words anywhere, and the flag tells the
// parser whether the bytes are a binary file or JSON text.
struct HostileCase {
  const char* what;
  std::string bytes;
  const char* says;  // part of the reason given
  bool binary = false;
};

// Arrays inside one another under "extras": Deep(2) holds [[]]. The enclosing object adds a level
// of its own.
std::string Deep(int levels) {
  return R"({"asset":{"version":"2.0"},"extras":)" + std::string(static_cast<size_t>(levels), '[') +
         std::string(static_cast<size_t>(levels), ']') + "}";
}

std::string ManyChannels(size_t channels) {
  // The count is captured by value in both lambdas, since the inner one is stored in the parts and
  // runs only after the outer one has returned.
  return Rig([channels](RigParts& r) {
    r.document = [channels](json& d) {
      // The copies share one sampler and one target, so the list grows without adding a byte to
      // the buffer.
      json& list = d["animations"][0]["channels"];
      while (list.size() < channels) list.push_back(list[0]);
    };
  });
}

TEST(HostileModel, EachIsRefusedWithAReason) {
  // The buffer has no uri, so in a binary file it stands for the binary chunk, yet it claims a
  // length of zero.
  const std::string empty = R"({"asset":{"version":"2.0"},"buffers":[{"byteLength":0}]})";
  // Accessor numbers in the reasons follow RigAccessor: 1 is the positions, 6 the key times. Each
  // accessor gets a view of its own, so the same names index bufferViews as well.
  const HostileCase cases[] = {
      // Crashes of the glTF library, or of what came after it.
      {"an empty buffer in a binary file (the library threw)", Glb(empty, std::string(4, '\0')), "the parser failed",
       true},
      {"extras nested 16,000 deep (the library recursed off the stack)", Deep(16000), "nested at most 64 deep"},
      {"key times that are all NaN", Rig([](RigParts& r) { r.keyTimes = {NaN, NaN}; }),
       "accessor 6 of finite numbers"},
      {"key times that do not rise", Rig([](RigParts& r) { r.keyTimes = {1, 1}; }), "each later than the one before"},
      {"key times before 0", Rig([](RigParts& r) { r.keyTimes = {-1, 0}; }), "key times from 0 up"},
      {"key values of NaN", Rig([](RigParts& r) { r.keyValues[4] = NaN; }), "accessor 7 of finite numbers"},
      {"a clip of more channels than the limit", ManyChannels(eng::MAX_CLIP_CHANNELS + 1),
       "/animations/0/channels: at most 4096 channels a clip (4097 found)"},
      {"an index of 0xFFFFFFFF",
       Rig([](RigParts& r) { r.indexType = 5125, r.indices = {0, 1, 0xFFFFFFFFu}; }), "indices inside the vertex list"},
      {"an index equal to the vertex count", Rig([](RigParts& r) { r.indices = {0, 1, 3}; }),
       "indices inside the vertex list"},
      {"indices as signed bytes", Rig([](RigParts& r) { r.indexType = 5120; }),
       "indices as unsigned bytes, shorts or ints"},
      {"indices as floats", Rig([](RigParts& r) { r.indexType = 5126; }), "indices as unsigned bytes, shorts or ints"},
      {"float joint slots holding NaN", Rig([](RigParts& r) { r.jointType = 5126, r.joints[0] = NaN; }),
       "JOINTS_0 as unsigned bytes or shorts"},
      {"float joint slots holding 1e20", Rig([](RigParts& r) { r.jointType = 5126, r.joints[1] = 1e20f; }),
       "JOINTS_0 as unsigned bytes or shorts"},
      // Accepted once, then drawn wrong.
      {"an infinite weight", Rig([](RigParts& r) { r.weights[0] = INF; }), "accessor 4 of finite numbers"},
      {"a negative weight", Rig([](RigParts& r) { r.weights[1] = -0.5f; }), "WEIGHTS_0 of 0 or more"},
      {"weights whose sum is past every float", Rig([](RigParts& r) { r.weights = {3e38f, 3e38f, 0, 0, 1, 0, 0, 0, 1,
                                                                                  0, 0, 0}; }),
       "WEIGHTS_0 that add up to a finite number"},
      {"a NaN inverse bind matrix", Rig([](RigParts& r) { r.inverseBinds[5] = NaN; }), "accessor 0 of finite numbers"},
      {"a NaN position", Rig([](RigParts& r) { r.positions[4] = NaN; }), "accessor 1 of finite numbers"},
      {"a NaN normal", Rig([](RigParts& r) { r.normals[2] = NaN; }), "accessor 2 of finite numbers"},
      {"a node placed past every float", Replaced(Rig(), R"("translation":[0,1,0])", R"("translation":[0,1e39,0])"),
       "/nodes/1: a placement of finite numbers"},
      {"a node placed past every double", Replaced(Rig(), R"("translation":[0,1,0])", R"("translation":[0,1e400,0])"),
       "number overflow parsing '1e400'"},
      {"a byte stride shorter than the element",
       Rig([](RigParts& r) { r.document = [](json& d) { d["bufferViews"][POSITION]["byteStride"] = 4; }; }),
       "with a byte stride of at least its element's 12 bytes (4 found)"},
      {"a negative accessor offset",
       Rig([](RigParts& r) { r.document = [](json& d) { d["accessors"][POSITION]["byteOffset"] = -12; }; }),
       "/accessors/1/byteOffset: a whole number from 0 to 4294967295 (found -12)"},
      {"an accessor offset that would wrap",
       Rig([](RigParts& r) {
         // This is 2^64 - 12: added to another offset in 64 bits it would wrap round and act as 12
         // bytes back, the same place as the -12 above.
         r.document = [](json& d) { d["accessors"][POSITION]["byteOffset"] = 18446744073709551604ull; };
       }),
       "/accessors/1/byteOffset: a whole number from 0 to 4294967295"},
      {"a view offset that would wrap",
       Rig([](RigParts& r) { r.document = [](json& d) { d["bufferViews"][POSITION]["byteOffset"] = 4294967295ull; }; }),
       "accessor 1 inside its buffer"},
      {"a sparse accessor",
       Rig([](RigParts& r) {
         // The views named here exist and the indices are ushorts as declared, leaving the sparse
         // storage itself as the thing to refuse.
         r.document = [](json& d) {
           d["accessors"][POSITION]["sparse"] = {{"count", 1},
                                                 {"indices", {{"bufferView", INDICES}, {"componentType", 5123}}},
                                                 {"values", {{"bufferView", POSITION}}}};
         };
       }),
       "/accessors/1/sparse: accessors without sparse storage"},
      {"a required extension the loader lacks",
       Rig([](RigParts& r) { r.document = [](json& d) { d["extensionsRequired"] = {"KHR_draco_mesh_compression"}; }; }),
       "/extensionsRequired/0: no required extension, as this loader has none (\"KHR_draco_mesh_compression\""},
      {"an interpolation nobody knows",
       Rig([](RigParts& r) { r.document = [](json& d) { d["animations"][0]["samplers"][0]["interpolation"] = "SMOOTH"; }; }),
       "/animations/0/samplers/0/interpolation: \"STEP\", \"LINEAR\" or \"CUBICSPLINE\" (found \"SMOOTH\")"},
      {"a skin of no joints",
       Rig([](RigParts& r) { r.document = [](json& d) { d["skins"][0]["joints"] = json::array(); }; }),
       "/skins/0/joints: a skin of at least one joint"},
      {"a binary file of version 1", Glb(Rig(), "", 1), "a binary glTF file of version 2 (this one says version 1)",
       true},
      {"a binary file whose JSON chunk is longer than the file", Glb(Rig()).substr(0, 40),
       "a binary glTF file whose first chunk is JSON and fits the file", true},
  };
  for (const HostileCase& c : cases) {
    SCOPED_TRACE(c.what);
    // A new model and reason for each case, so that words left by an earlier refusal cannot
    // satisfy this one.
    eng::Model m;
    std::string error;
    EXPECT_FALSE(eng::ParseGltfModel(c.bytes, c.binary, ".", m, error));
    // Being refused is not enough: a file turned away for some other reason would leave the
    // intended check untested.
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
  }
  // The other side of each bound: the plain rig as text and as binary, exactly 4096 channels where
  // 4097 is refused, and 60 nested arrays under the limit of 64.
  eng::Model good;
  std::string error;
  EXPECT_TRUE(eng::ParseGltfModel(Rig(), false, ".", good, error)) << error;
  EXPECT_TRUE(eng::ParseGltfModel(Glb(Rig()), true, ".", good, error)) << error;
  EXPECT_TRUE(eng::ParseGltfModel(ManyChannels(eng::MAX_CLIP_CHANNELS), false, ".", good, error)) << error;
  EXPECT_TRUE(eng::ParseGltfModel(Deep(60), false, ".", good, error)) << error;
}

}  // namespace
