// Small glTF files written by tests: a document with one embedded buffer
// that accessors are appended to.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace animtest {

// Collects values in one byte buffer beside a JSON document describing them, then gives both as
// glTF text with the buffer inlined as base64; a separate function wraps such text as a binary
// file. Accessor and Node return the index to use elsewhere in the document, so whatever is
// referred to is usually added first, and Text comes last.
inline std::string Base64(const std::vector<unsigned char>& bytes) {
  static const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (size_t i = 0; i < bytes.size(); i += 3) {
    uint32_t n = static_cast<uint32_t>(bytes[i]) << 16;
    if (i + 1 < bytes.size()) n |= static_cast<uint32_t>(bytes[i + 1]) << 8;
    if (i + 2 < bytes.size()) n |= bytes[i + 2];
    out += digits[(n >> 18) & 63];
    out += digits[(n >> 12) & 63];
    // Missing bytes count as zero and their digits become '=': the single byte 77 gives "TQ==".
    out += i + 1 < bytes.size() ? digits[(n >> 6) & 63] : '=';
    out += i + 2 < bytes.size() ? digits[n & 63] : '=';
  }
  return out;
}

class GltfWriter {
 public:
  // Public so that a test can add skins, meshes and animations, or spoil what was written.
  nlohmann::json doc = {{"asset", {{"version", "2.0"}}}, {"scene", 0}, {"scenes", {{{"nodes", nlohmann::json::array()}}}},
                        {"nodes", nlohmann::json::array()}, {"accessors", nlohmann::json::array()},
                        {"bufferViews", nlohmann::json::array()}};

  // Appends values as one accessor; componentType 5126 float, 5121 ubyte, 5123 ushort.
  template <class T>
  int Accessor(const std::vector<T>& values, const char* type, int componentType, bool minmax = false) {
    while (_bytes.size() % 4) _bytes.push_back(0);
    // A multiple of four after the padding: three ushorts end at byte 6, so the next view starts
    // at 8.
    size_t offset = _bytes.size();
    _bytes.resize(offset + values.size() * sizeof(T));
    std::memcpy(_bytes.data() + offset, values.data(), values.size() * sizeof(T));
    doc["bufferViews"].push_back({{"buffer", 0}, {"byteOffset", offset}, {"byteLength", values.size() * sizeof(T)}});
    // Any other shape counts as 16 components, as for MAT4.
    int width = std::string(type) == "SCALAR" ? 1 : std::string(type) == "VEC3" ? 3 : std::string(type) == "VEC4" ? 4 : 16;
    nlohmann::json a = {{"bufferView", doc["bufferViews"].size() - 1}, {"componentType", componentType},
                        {"count", values.size() / static_cast<size_t>(width)}, {"type", type}};
    if (minmax) {
      // One number over all values, which suits a SCALAR; the list must not be empty.
      a["min"] = {*std::min_element(values.begin(), values.end())};
      a["max"] = {*std::max_element(values.begin(), values.end())};
    }
    doc["accessors"].push_back(a);
    return static_cast<int>(doc["accessors"].size() - 1);
  }
  int Node(nlohmann::json node, bool root) {
    doc["nodes"].push_back(std::move(node));
    int index = static_cast<int>(doc["nodes"].size() - 1);
    if (root) doc["scenes"][0]["nodes"].push_back(index);
    return index;
  }
  std::string Text() {
    // Works on a copy, so doc never gains the buffer and Text can be called again after more is
    // added.
    nlohmann::json d = doc;
    d["buffers"] = {{{"byteLength", _bytes.size()}, {"uri", "data:application/octet-stream;base64," + Base64(_bytes)}}};
    return d.dump();
  }

 private:
  std::vector<unsigned char> _bytes;
};

// A binary glTF: the 12-byte header, the JSON chunk and, when `bin` is not
// empty, the binary chunk, each padded to four bytes as the format asks.
inline std::string Glb(std::string json, std::string bin = "", uint32_t version = 2) {
  while (json.size() % 4) json += ' ';
  while (bin.size() % 4) bin += '\0';
  std::string out;
  auto u32 = [&](uint32_t v) { out.append(reinterpret_cast<const char*>(&v), 4); };
  // Counted after padding: 12 bytes of header, then 8 before each chunk.
  const size_t total = 12 + 8 + json.size() + (bin.empty() ? 0 : 8 + bin.size());
  out += "glTF";
  u32(version);
  u32(static_cast<uint32_t>(total));
  u32(static_cast<uint32_t>(json.size()));
  out += "JSON";
  out += json;
  if (!bin.empty()) {
    u32(static_cast<uint32_t>(bin.size()));
    // The explicit length keeps the closing zero byte.
    out += std::string("BIN\0", 4);
    out += bin;
  }
  return out;
}

}  // namespace animtest
