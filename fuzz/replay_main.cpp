// Runs a fuzz target where libFuzzer is not at hand (a GCC build): every
// input file once, then mutations of them by the target's own mutator, from
// a fixed seed so that a run repeats. A fault aborts the process as it
// would under libFuzzer (the asan preset turns memory and undefined-
// behaviour faults into aborts); the last input is written out first.
//
//   fuzz_glb [--runs N] [--seed S] [--max-len BYTES] [--last FILE] PATH...
//
// PATH is a file or a folder of files (not recursive).
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned int seed)
    __attribute__((weak));

namespace {

std::mt19937 g_bytes;  // the stand-in byte mutator's own random numbers

// The byte changes libFuzzer's mutator makes most: a bit flipped, a byte
// set to a value that matters to parsers, a byte put in or taken out, a
// stretch copied over another.
size_t MutateBytes(uint8_t* data, size_t size, size_t maxSize) {
  static const uint8_t SPECIAL[] = {0, 0xFF, 0x7F, 0x80, '"', '[', ']', '{', '}', ',', ':', '-', '9', '.', 'e'};
  switch (g_bytes() % 5) {
    case 0:
      if (size) data[g_bytes() % size] ^= static_cast<uint8_t>(1u << (g_bytes() % 8));
      break;
    case 1:
      if (size) data[g_bytes() % size] = SPECIAL[g_bytes() % sizeof SPECIAL];
      break;
    case 2:
      if (size < maxSize) {
        const size_t at = size ? g_bytes() % (size + 1) : 0;
        std::memmove(data + at + 1, data + at, size - at);
        data[at] = SPECIAL[g_bytes() % sizeof SPECIAL];
        ++size;
      }
      break;
    case 3:
      if (size) {
        const size_t at = g_bytes() % size;
        std::memmove(data + at, data + at + 1, size - at - 1);
        --size;
      }
      break;
    default:
      if (size > 1) {
        const size_t from = g_bytes() % size, to = g_bytes() % size;
        const size_t n = std::min({size - from, size - to, size_t{1} + g_bytes() % 16});
        std::memmove(data + to, data + from, n);
      }
      break;
  }
  return size;
}

std::vector<std::string> ReadInputs(const std::vector<std::string>& paths) {
  namespace fs = std::filesystem;
  std::vector<fs::path> files;
  for (const auto& p : paths) {
    if (fs::is_directory(p)) {
      for (const auto& e : fs::directory_iterator(p))
        if (e.is_regular_file()) files.push_back(e.path());
    } else {
      files.emplace_back(p);
    }
  }
  std::sort(files.begin(), files.end());
  std::vector<std::string> out;
  for (const auto& f : files) {
    std::ifstream in(f, std::ios::binary);
    out.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return out;
}

}  // namespace

// The stand-in for libFuzzer's own, which the targets' mutators call.
extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize) {
  const int changes = 1 + static_cast<int>(g_bytes() % 4);
  for (int i = 0; i < changes; ++i) size = MutateBytes(data, size, maxSize);
  return size;
}

int main(int argc, char** argv) {
  long long runs = 1000;
  unsigned seed = 1;
  size_t maxLen = 1 << 20;
  std::string last;
  std::vector<std::string> paths;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const bool hasValue = i + 1 < argc;
    if (a == "--runs" && hasValue) runs = std::atoll(argv[++i]);
    else if (a == "--seed" && hasValue) seed = static_cast<unsigned>(std::strtoul(argv[++i], nullptr, 10));
    else if (a == "--max-len" && hasValue) maxLen = static_cast<size_t>(std::atoll(argv[++i]));
    else if (a == "--last" && hasValue) last = argv[++i];
    else paths.push_back(a);
  }
  std::vector<std::string> pool = ReadInputs(paths);
  if (pool.empty()) {
    std::cerr << argv[0] << ": no inputs (give files or folders of them)\n";
    return 2;
  }
  g_bytes.seed(seed);
  std::mt19937 random(seed);
  const auto start = std::chrono::steady_clock::now();
  auto run = [&](const std::string& input) {
    if (!last.empty()) std::ofstream(last, std::ios::binary | std::ios::trunc) << input;
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(input.data()), input.size());
  };
  for (const std::string& input : pool) run(input);
  const size_t seeds = pool.size();
  std::vector<uint8_t> buffer;
  for (long long i = 0; i < runs; ++i) {
    std::string& from = pool[random() % pool.size()];
    buffer.assign(from.begin(), from.end());
    const size_t size = buffer.size();
    buffer.resize(std::max(maxLen, size));
    const size_t out = LLVMFuzzerCustomMutator ? LLVMFuzzerCustomMutator(buffer.data(), size, buffer.size(), random())
                                               : LLVMFuzzerMutate(buffer.data(), size, buffer.size());
    std::string input(reinterpret_cast<const char*>(buffer.data()), std::min(out, buffer.size()));
    run(input);
    // Mutants breed further now and then, so changes can stack up; the
    // seeds stay, so the pool never drifts wholly away from valid files.
    if (random() % 4 == 0) {
      if (pool.size() < seeds + 256) pool.push_back(std::move(input));
      else pool[seeds + random() % 256] = std::move(input);
    }
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::cout << argv[0] << ": " << seeds << " inputs and " << runs << " mutations in " << seconds << " s, no fault\n";
  return 0;
}
