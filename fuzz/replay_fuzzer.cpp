// The replay file reader (app/replay.h) as a fuzz target, with the
// structure-keeping mutator of tests/app/replay_mutator.h, so the changes
// reach past the file's checksum to its fields and its input stream.
// scripts/fuzz runs it under libFuzzer; ./test through the plain driver.
// Any crash, hang, sanitizer report or abort below is a fault of the reader.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/replay.h"
#include "tests/app/replay_mutator.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> bytes(data, data + size);
  Replay r;
  std::string problem;
  if (!ReadReplay(bytes, r, problem)) {
    if (problem.empty()) std::abort();  // a refusal always says why
    return 0;
  }
  if (r.DecodeInputs().size() != static_cast<size_t>(r.ticks)) std::abort();  // what reads decodes whole
  return 0;
}

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned int seed) {
  ReplayMutator mutator(seed);
  std::vector<uint8_t> in(data, data + size);
  if (size == 0 || seed % 32 == 0) in = WriteReplay(mutator.Start());  // now and then a fresh sound file
  std::vector<uint8_t> out = mutator.Mutate(in);
  if (out.size() > maxSize) out.resize(maxSize);
  std::memcpy(data, out.data(), out.size());
  return out.size();
}
