// A scratch copy of the game's content folder that a test may break on purpose.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <random>
#include <string>

class ContentCopy {
 public:
  ContentCopy() {
    std::random_device rd;
    _dir = std::filesystem::temp_directory_path() / ("twotone-content-" + std::to_string(rd()));
    std::filesystem::copy(TWOTONE_CONTENT_DIR, _dir, std::filesystem::copy_options::recursive);
  }
  ~ContentCopy() {
    std::error_code ec;
    std::filesystem::remove_all(_dir, ec);
  }
  std::string dir() const { return _dir.string(); }
  std::string path(const std::string& rel) const { return (_dir / rel).string(); }

  nlohmann::json Read(const std::string& rel) const {
    std::ifstream in(path(rel));
    return nlohmann::json::parse(in);
  }
  void Write(const std::string& rel, const nlohmann::json& j) const { WriteText(rel, j.dump(2)); }
  void WriteText(const std::string& rel, const std::string& text) const { std::ofstream(path(rel)) << text; }
  std::string ReadText(const std::string& rel) const {
    std::ifstream in(path(rel));
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // Changes one value at a JSON pointer of a file.
  void Patch(const std::string& rel, const std::string& pointer, const nlohmann::json& value) const {
    nlohmann::json j = Read(rel);
    j[nlohmann::json::json_pointer(pointer)] = value;
    Write(rel, j);
  }
  // Takes out the value at a JSON pointer (a key of an object or an element of a list).
  void Delete(const std::string& rel, const std::string& pointer) const {
    nlohmann::json j = Read(rel);
    const nlohmann::json::json_pointer at(pointer);
    nlohmann::json& parent = j[at.parent_pointer()];
    if (parent.is_array()) parent.erase(std::stoul(at.back()));
    else parent.erase(at.back());
    Write(rel, j);
  }
  void Remove(const std::string& rel) const { std::filesystem::remove(path(rel)); }

 private:
  std::filesystem::path _dir;
};
