// A scratch folder per test for the preference store's file; the store goes
// back to memory afterwards.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/log.h"
#include "platform/host/prefs.h"

namespace save_dir {

namespace fs = std::filesystem;

inline std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

inline void WriteAll(const fs::path& p, const std::string& text) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << text;
}

// The file's identity: a replaced file is a new one.
inline ino_t Inode(const fs::path& p) {
  struct stat st {};
  return stat(p.c_str(), &st) == 0 ? st.st_ino : 0;
}

class SaveDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir = fs::temp_directory_path() / ("twotone-prefs-" + std::to_string(getpid()) + "-" + info->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    path = (dir / "prefs.json").string();
    eng::Log::SetEcho(false);
    eng::Prefs::ForgetDeclaredKeys();  // the store alone, without the game's keys
  }
  void TearDown() override {
    eng::Prefs::OpenInMemory();
    eng::Prefs::ForgetDeclaredKeys();
    eng::Log::SetEcho(true);
    std::error_code ec;
    fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(dir, ec);
  }
  // Files in the folder whose names start with `prefix`.
  std::vector<fs::path> FilesStartingWith(const std::string& prefix) const {
    std::vector<fs::path> out;
    for (auto& e : fs::directory_iterator(dir))
      if (e.path().filename().string().rfind(prefix, 0) == 0) out.push_back(e.path());
    return out;
  }
  // Copies of bad saves kept next to the store.
  std::vector<fs::path> SetAside() const { return FilesStartingWith("prefs.json.corrupt-"); }
  // Temporary files of writes.
  std::vector<fs::path> Temporaries() const { return FilesStartingWith("prefs.json.tmp"); }

  fs::path dir;
  std::string path;
};

}  // namespace save_dir
