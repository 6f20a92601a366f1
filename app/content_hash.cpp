/*
 * Lists the content files, sorts them by relative path, then feeds each one's path, bytes and size
 * into a single running hash. The hash depends on feeding order, so the list is finished and
 * sorted before the first byte goes in.
 */
#include "app/content_hash.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <vector>

namespace {

class Fnv {
 public:
  void Bytes(const char* data, size_t size) {
    // Without the unsigned cast, bytes from 0x80 up would be sign-extended where char is signed,
    // and the hash would differ there.
    for (size_t i = 0; i < size; ++i) _h = (_h ^ static_cast<uint8_t>(data[i])) * 0x100000001B3ull;
  }
  void Size(uint64_t n) {
    char b[8];
    // Lowest byte first whatever the machine's own order: 258 goes in as 2, 1 and six zeros.
    for (int i = 0; i < 8; ++i) b[i] = static_cast<char>(n >> (8 * i));
    Bytes(b, 8);
  }
  uint64_t value() const { return _h; }

 private:
  uint64_t _h = 0xCBF29CE484222325ull;
};

}  // namespace

uint64_t ContentHash(const std::string& dir) {
  namespace fs = std::filesystem;
  std::vector<std::pair<std::string, fs::path>> files;
  const fs::path root(dir);
  for (const char* name : {"scene.json", "assets.json"}) {
    std::error_code ec;
    if (fs::is_regular_file(root / name, ec)) files.emplace_back(name, root / name);
  }
  for (const char* folder : {"templates", "levels", "models", "animators"}) {
    std::error_code ec;
    for (fs::recursive_directory_iterator it(root / folder, ec), end; !ec && it != end; it.increment(ec)) {
      std::error_code typeError;
      if (!it->is_regular_file(typeError)) continue;
      files.emplace_back(it->path().lexically_relative(root).generic_string(), it->path());
    }
  }
  // Directory iteration has no specified order.
  std::sort(files.begin(), files.end());
  Fnv h;
  std::vector<char> buffer(1 << 16);
  for (const auto& [name, path] : files) {
    h.Size(name.size());
    h.Bytes(name.data(), name.size());
    std::ifstream in(path, std::ios::binary);
    uint64_t size = 0;
    while (in) {
      // The last read falls short and ends the loop, yet gcount still reports its bytes: 70000
      // arrive as 65536, then 4464.
      in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
      const auto got = static_cast<size_t>(in.gcount());
      h.Bytes(buffer.data(), got);
      size += got;
    }
    h.Size(size);
  }
  return h.value();
}
