/*
 * Screens the bytes of a glTF file before the glTF library parses them, so that a file the loader
 * would misread is turned away with a message. CheckGltfDocument finds the JSON (the whole text,
 * or the first chunk of a binary file), parses it under a depth limit and hands the tree to
 * DocumentCheck. Its passes run in a fixed order and stop at the first complaint, written to the
 * caller's `error` as a JSON pointer and an expectation. The number ranges kept here are what the
 * offset sums in model_gltf.cpp rely on.
 */
#include "platform/anim/gltf_document.h"

#include <cstdint>
#include <cstring>
#include <nlohmann/json.hpp>
#include <string_view>
#include <vector>

#include "platform/content/json_file.h"
#include "platform/core/excerpt.h"

namespace eng {

namespace {

using nlohmann::json;

// Compared with what ReadU32 gives on a little-endian machine: the bytes 67 6C 54 46 read as
// 0x46546C67.
constexpr uint32_t GLB_MAGIC = 0x46546C67;       // "glTF"
constexpr uint32_t GLB_JSON_CHUNK = 0x4E4F534A;  // "JSON"

// The caller makes sure that four bytes lie at `at`; nothing is checked here. Copying avoids a
// misaligned read.
uint32_t ReadU32(const std::string& bytes, size_t at) {
  uint32_t v = 0;
  std::memcpy(&v, bytes.data() + at, 4);
  return v;
}

// The JSON chunk of a binary file, or false with what is wrong with its framing.
bool JsonChunk(const std::string& bytes, std::string_view& text, std::string& error) {
  // 20 bytes are the 12-byte file header and the 8-byte header of the first chunk. The size is
  // tested first, so the reads up to offset 16 stay inside.
  if (bytes.size() < 20 || ReadU32(bytes, 0) != GLB_MAGIC) {
    error = "a binary glTF file (a 12-byte header starting \"glTF\", then a JSON chunk)";
    return false;
  }
  const uint32_t version = ReadU32(bytes, 4);
  if (version != 2) {
    error = "a binary glTF file of version 2 (this one says version " + std::to_string(version) + ")";
    return false;
  }
  const uint32_t length = ReadU32(bytes, 12);
  // Written as a subtraction, which cannot wrap because the size is at least 20 by now: a 100-byte
  // file may hold a chunk of up to 80.
  if (ReadU32(bytes, 16) != GLB_JSON_CHUNK || length > bytes.size() - 20) {
    error = "a binary glTF file whose first chunk is JSON and fits the file";
    return false;
  }
  // The view borrows from `bytes`, which must outlive it.
  text = std::string_view(bytes).substr(20, length);
  return true;
}

// The keys passed in are fixed names without "/" or "~", so they need no JSON pointer escaping.
std::string At(const std::string& pointer, size_t index) { return pointer + "/" + std::to_string(index); }
std::string At(const std::string& pointer, const char* key) { return pointer + "/" + key; }

class DocumentCheck {
 public:
  explicit DocumentCheck(const json& doc) : _doc(doc) {}

  // The && chain ends at the first failing pass, so `error` holds one problem, not a list.
  bool Run(std::string& error) {
    if (!_doc.is_object()) return Fail("", "a glTF document (a JSON object)", error);
    return Extensions(error) && Buffers(error) && Views(error) && Accessors(error) && Animations(error);
  }

 private:
  // Returns false so that a pass can report and stop in one statement.
  static bool Fail(const std::string& pointer, const std::string& expected, std::string& error) {
    error = pointer.empty() ? expected : pointer + ": " + expected;
    return false;
  }

  // The members of the document's list `key`, when it is a list.
  const json* List(const char* key) const {
    // A missing list and a member of another type both give null, which the passes take as nothing
    // to check.
    auto it = _doc.find(key);
    return it != _doc.end() && it->is_array() ? &*it : nullptr;
  }

  bool Extensions(std::string& error) {
    const json* required = List("extensionsRequired");
    if (!required || required->empty()) return true;
    // One name is enough to refuse the file. An entry that is not a string is dumped as JSON so
    // the message can still show it.
    const json& first = (*required)[0];
    return Fail("/extensionsRequired/0",
                "no required extension, as this loader has none (\"" +
                    Excerpt(first.is_string() ? first.get<std::string>() : first.dump(), 60) + "\" is required)",
                error);
  }

  // A model's buffers lie beside it: a data: URI or a plain file name in the
  // model's own folder, never a path that climbs out or starts elsewhere.
  bool Buffers(std::string& error) {
    const json* buffers = List("buffers");
    if (!buffers) return true;
    for (size_t i = 0; i < buffers->size(); ++i) {
      const json& b = (*buffers)[i];
      // A buffer without a uri names no file; in a binary file its bytes are the chunk after the
      // JSON.
      if (!b.is_object() || !b.contains("uri") || !b["uri"].is_string()) continue;
      const std::string uri = b["uri"].get<std::string>();
      // Tested before the plain-name rule, which would refuse a data: URI for its colon.
      if (uri.rfind("data:", 0) == 0) continue;
      bool plain = !uri.empty() && uri.find('/') == std::string::npos && uri.find('\\') == std::string::npos &&
                   uri.find(':') == std::string::npos && uri != "." && uri != "..";
      // "robot.bin" passes; "../robot.bin" fails for its slash and "c:robot.bin" for its colon.
      if (!plain)
        return Fail(At(At("/buffers", i), "uri"),
                    "buffers in the model's own folder (\"" + Excerpt(uri, 40) + "\" is not a plain file name there)",
                    error);
    }
    return true;
  }

  // The library reads a negative or fractional offset as if none were
  // written, and lets a huge one wrap: every such number is refused.
  static bool WholeNumbers(const json& o, const std::string& at, std::initializer_list<const char*> keys,
                           std::string& error) {
    if (!o.is_object()) return true;  // the library says what an entry must be
    for (const char* key : keys) {
      auto it = o.find(key);
      if (it == o.end()) continue;
      // The parser marks only integers written without a sign or fraction as unsigned, so -1, 1.5
      // and 2.0 all fail here, and 4294967296 fails the range test.
      if (!it->is_number_unsigned() || it->get<uint64_t>() > UINT32_MAX)
        return Fail(At(at, key), "a whole number from 0 to 4294967295 (found " + Excerpt(it->dump(), 40) + ")",
                    error);
    }
    return true;
  }

  bool Views(std::string& error) {
    const json* views = List("bufferViews");
    if (!views) return true;
    for (size_t i = 0; i < views->size(); ++i)
      if (!WholeNumbers((*views)[i], At("/bufferViews", i), {"buffer", "byteOffset", "byteLength", "byteStride"},
                        error))
        return false;
    return true;
  }

  bool Accessors(std::string& error) {
    const json* accessors = List("accessors");
    if (!accessors) return true;
    for (size_t i = 0; i < accessors->size(); ++i) {
      const json& a = (*accessors)[i];
      const std::string at = At("/accessors", i);
      if (!WholeNumbers(a, at, {"bufferView", "byteOffset", "count", "componentType"}, error)) return false;
      // The model builder reads an accessor's plain elements alone, so sparse replacements would
      // be lost without a word.
      if (a.is_object() && a.contains("sparse"))
        return Fail(At(at, "sparse"), "accessors without sparse storage (this loader does not read it)", error);
    }
    return true;
  }

  bool Animations(std::string& error) {
    const json* animations = List("animations");
    if (!animations) return true;
    for (size_t i = 0; i < animations->size(); ++i) {
      const json& a = (*animations)[i];
      if (!a.is_object()) continue;
      const std::string at = At("/animations", i);
      auto channels = a.find("channels");
      if (channels != a.end() && channels->is_array() && channels->size() > MAX_CLIP_CHANNELS)
        return Fail(At(at, "channels"),
                    "at most " + std::to_string(MAX_CLIP_CHANNELS) + " channels a clip (" +
                        std::to_string(channels->size()) + " found)",
                    error);
      auto samplers = a.find("samplers");
      if (samplers == a.end() || !samplers->is_array()) continue;
      for (size_t s = 0; s < samplers->size(); ++s) {
        const json& sampler = (*samplers)[s];
        // Leaving the interpolation out is allowed and means linear.
        if (!sampler.is_object() || !sampler.contains("interpolation")) continue;
        const json& how = sampler["interpolation"];
        const std::string name = how.is_string() ? how.get<std::string>() : "";
        // The match is exact, so "linear" is refused. The model builder plays whatever is neither
        // STEP nor CUBICSPLINE as linear, so an unknown name must not get that far.
        if (name != "STEP" && name != "LINEAR" && name != "CUBICSPLINE")
          return Fail(At(At(At(at, "samplers"), s), "interpolation"),
                      "\"STEP\", \"LINEAR\" or \"CUBICSPLINE\" (found " + Excerpt(how.dump(), 40) + ")", error);
      }
    }
    return true;
  }

  const json& _doc;
};

}  // namespace

bool CheckGltfDocument(const std::string& bytes, bool binary, std::string& error) {
  std::string_view text = bytes;
  if (binary && !JsonChunk(bytes, text, error)) return false;
  json doc;
  std::vector<JsonFileProblem> problems;
  // Either a failed parse or a listed problem refuses the file, and the first problem is the one
  // reported.
  if (!ParseJsonFile(text, MAX_GLTF_JSON_DEPTH, doc, problems) || !problems.empty()) {
    const JsonFileProblem p = problems.empty() ? JsonFileProblem{"", "valid JSON"} : problems[0];
    if (!p.pointer.empty()) {
      error = p.pointer + ": " + p.expected;
    } else {
      // "valid JSON (why)" reads as the parser's own complaint: "a glTF 2.0 file (why)".
      const std::string prefix = "valid JSON (";
      // Avoids brackets within brackets: from "valid JSON (bad comma)", 22 characters, the 12 of
      // the prefix and the last one go, leaving "bad comma". The prefix test comes first, so
      // back() is not called on an empty string.
      const bool wrapped = p.expected.rfind(prefix, 0) == 0 && p.expected.back() == ')';
      error = "a glTF 2.0 file (" +
              (wrapped ? p.expected.substr(prefix.size(), p.expected.size() - prefix.size() - 1) : p.expected) + ")";
    }
    return false;
  }
  return DocumentCheck(doc).Run(error);
}

}  // namespace eng
