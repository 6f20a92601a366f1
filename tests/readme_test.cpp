// The README's map from what the player sees to the file and functions that
// do it stays true: a function renamed or moved fails here until the map
// follows.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string SOURCE_DIR = std::string(TWOTONE_CONTENT_DIR) + "/..";
constexpr const char* MAP_HEADING = "## Where the game does what";

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return in ? s.str() : std::string();
}

struct MapRow {
  std::string line;
  std::string file;
  std::vector<std::string> functions;
};

// The table's rows: | what happens | `file` | `Class::Function`, ... |
std::vector<MapRow> MapRows(const std::string& readme) {
  std::vector<MapRow> rows;
  const size_t start = readme.find(MAP_HEADING);
  if (start == std::string::npos) return rows;
  const size_t end = readme.find("\n## ", start + 1);
  std::istringstream section(readme.substr(start, end == std::string::npos ? std::string::npos : end - start));
  const std::regex row(R"(^\|[^|]*\| `([^`]+)` \|(.*)\|$)");
  const std::regex code("`([^`]+)`");
  for (std::string line; std::getline(section, line);) {
    std::smatch m;
    if (!std::regex_match(line, m, row)) continue;
    MapRow r{line, m[1].str(), {}};
    const std::string names = m[2].str();
    for (std::sregex_iterator it(names.begin(), names.end(), code), done; it != done; ++it)
      r.functions.push_back((*it)[1].str());
    rows.push_back(std::move(r));
  }
  return rows;
}

TEST(ReadmeMap, EachFunctionIsInTheFileItsRowNames) {
  const std::string readme = ReadText(SOURCE_DIR + "/README.md");
  ASSERT_FALSE(readme.empty()) << "README.md did not read";
  const std::vector<MapRow> rows = MapRows(readme);
  ASSERT_FALSE(rows.empty()) << "no table under \"" << MAP_HEADING << "\"";
  for (const MapRow& r : rows) {
    SCOPED_TRACE(r.line);
    const std::string source = ReadText(SOURCE_DIR + "/" + r.file);
    if (source.empty()) {
      ADD_FAILURE() << r.file << " is not a file of the project";
      continue;
    }
    EXPECT_FALSE(r.functions.empty()) << "a row names no function";
    // Where a function is defined its name is followed by its parameters.
    for (const std::string& f : r.functions)
      EXPECT_NE(source.find(f + "("), std::string::npos) << f << " is not in " << r.file;
  }
}

}  // namespace
