// Reading one content file: the bytes, then the JSON. Unlike a plain parse,
// this refuses a key written twice in one object (a plain parser keeps the
// last one without a word), stops at a nesting depth the loader's walk can
// take, and quotes the bad token of a syntax error cut short.
#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

// A key as one step of a JSON pointer ("~" and "/" escaped as "~0", "~1").
std::string JsonPointerToken(const std::string& key);

struct JsonFileProblem {
  std::string pointer;  // JSON pointer inside the file; "" for the file as a whole
  std::string expected;
};

// Reads a whole regular file of at most `maxBytes`. On failure returns false
// and sets `expected` to what the file should have been ("a readable file
// (permission denied)", "a file of at most ...").
bool ReadContentFile(const std::string& path, size_t maxBytes, std::string& text, std::string& expected);

// Parses `text` into `out`; arrays and objects nest at most `maxDepth`
// deep. Returns false when nothing usable came out (a syntax error, nesting
// too deep). A repeated key is a problem too but leaves a usable result (the
// last value stands, as in any parser); every problem lands in `problems`.
bool ParseJsonFile(std::string_view text, int maxDepth, nlohmann::json& out, std::vector<JsonFileProblem>& problems);

}  // namespace eng
