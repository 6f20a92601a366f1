// Checking content: the shipped folder, and folders that grow along one
// axis (component patches on one instance, objects in one file), whose
// time must grow in step with their size.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "app/game_session.h"

namespace {

namespace fs = std::filesystem;

// A scratch content folder holding only what the loader needs.
class ScratchFolder {
 public:
  ScratchFolder() : _dir(fs::temp_directory_path() / ("twotone-bench-content-" + std::to_string(std::random_device{}()))) {
    fs::create_directories(_dir / "templates");
    Write("assets.json", "{}");
    Write("scene.json", R"({"objects": []})");
  }
  ~ScratchFolder() {
    std::error_code ec;
    fs::remove_all(_dir, ec);
  }
  void Write(const std::string& rel, const std::string& text) const { std::ofstream(_dir / rel) << text; }
  std::string dir() const { return _dir.string(); }

 private:
  fs::path _dir;
};

void BM_CheckShippedContent(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(CheckContent(TWOTONE_CONTENT_DIR));
}
BENCHMARK(BM_CheckShippedContent)->Unit(benchmark::kMillisecond);

// One instance whose entry patches (here: adds) n components.
void BM_CheckInstanceWithPatches(benchmark::State& state) {
  ScratchFolder folder;
  folder.Write("templates/Holder.json", R"({"name": "Holder", "components": [{"type": "Rigidbody"}]})");
  std::string user = R"({"name": "User", "children": [{"instance": "Holder", "components": [)";
  for (int64_t i = 0; i < state.range(0); ++i) user += std::string(i ? "," : "") + R"({"type": "BoxCollider"})";
  folder.Write("templates/User.json", user + "]}]}");
  for (auto _ : state) benchmark::DoNotOptimize(CheckContent(folder.dir()));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_CheckInstanceWithPatches)->RangeMultiplier(4)->Range(625, 10000)->Unit(benchmark::kMillisecond)->Complexity();

// One file of n objects side by side, each instancing a small template.
void BM_CheckManyInstances(benchmark::State& state) {
  ScratchFolder folder;
  folder.Write("templates/Person.json",
               R"({"name": "Person", "components": [{"type": "CapsuleCollider"}], "children": [{"name": "Body"}]})");
  std::string crowd = R"({"name": "Crowd", "children": [)";
  for (int64_t i = 0; i < state.range(0); ++i) crowd += std::string(i ? "," : "") + R"({"instance": "Person"})";
  folder.Write("templates/Crowd.json", crowd + "]}");
  for (auto _ : state) benchmark::DoNotOptimize(CheckContent(folder.dir()));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_CheckManyInstances)->RangeMultiplier(4)->Range(625, 10000)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace
