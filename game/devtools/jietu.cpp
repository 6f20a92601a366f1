#include "game/devtools/jietu.h"

#include <cstdio>
#include <filesystem>
#include <random>
#include <system_error>

#include "platform/host/device.h"
#include "platform/input/input.h"
#include "platform/core/log.h"
#include "platform/render/render_world.h"
#include "platform/core/time.h"

namespace jietu {

namespace {
constexpr int MIDDLE_BUTTON = 2;

// The folder name takes the product name as one path part: separators and
// dot-only names would walk out of the screenshot folder.
std::string SafePathPart(const std::string& text) {
  std::string out;
  for (char c : text) {
    bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                c == '-' || c == '.' || c == ' ';
    out += keep ? c : '_';
  }
  if (out.find_first_not_of('.') == std::string::npos) out = "_" + out;
  return out;
}

std::string ReplaceAll(std::string text, const std::string& what, const std::string& with) {
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
    text.replace(at, what.size(), with);
  return text;
}

// A random identifier in the usual hyphenated form (version 4). Its bits come
// from the system, not the game's seeded stream: two launches with one seed
// must not overwrite each other's shots, and taking one must not change what
// the game draws next.
std::string NewGuid() {
  std::random_device system;
  uint8_t b[16];
  for (int i = 0; i < 16; i += 4) {
    uint32_t v = system();
    for (int k = 0; k < 4; ++k) b[i + k] = static_cast<uint8_t>(v >> (8 * k));
  }
  b[6] = static_cast<uint8_t>((b[6] & 0x0F) | 0x40);
  b[8] = static_cast<uint8_t>((b[8] & 0x3F) | 0x80);
  char text[37];
  std::snprintf(text, sizeof text, "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x", b[0], b[1],
                b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
  return text;
}
}  // namespace

void Jietu::Update() {
  if (eng::Input::GetMouseButtonDown(MIDDLE_BUTTON)) TakeScreenshot();
  if (eng::Input::GetKeyDown(eng::Key::Space)) eng::Time::SetTimeScale(0);
  if (eng::Input::GetKeyDown(eng::Key::A)) eng::Time::SetTimeScale(1);
}

std::string Jietu::ScreenshotFolder(const std::string& dataPath, const std::string& productName,
                                    const std::string& sizeText) {
  // In the authoring tool the data path ends in "/Assets": the folder lies beside it.
  std::string base = ReplaceAll(dataPath, "/Assets", "/");
  return base + SafePathPart(productName) + "_Screenshot/" + SafePathPart(sizeText);
}

std::string Jietu::ScreenshotFileName(const std::string& sizeText) {
  return SafePathPart(sizeText) + "_" + NewGuid() + ".png";
}

void Jietu::TakeScreenshot() {
  eng::RenderWorld& world = eng::RenderWorld::Of(object().scene());
  if (!world.HasScreenCapture()) {
    eng::Log::Warning("Jietu: no screen capture on this platform, no screenshot taken");
    return;
  }
  std::string sizeText = std::to_string(eng::Screen::width()) + "x" + std::to_string(eng::Screen::height());
  std::string folder = ScreenshotFolder(eng::Application::dataPath(), eng::Application::productName(), sizeText);
  std::error_code ec;
  if (!std::filesystem::is_regular_file(folder, ec)) std::filesystem::create_directories(folder, ec);
  if (ec) {
    eng::Log::Warning("Jietu: cannot make the folder " + folder + " (" + ec.message() + "), no screenshot taken");
    return;
  }
  std::string fileName = ScreenshotFileName(sizeText);
  if (!world.CaptureToFile(folder + "/" + fileName, eng::Screen::width(), eng::Screen::height())) {
    eng::Log::Warning("Jietu: could not write " + folder + "/" + fileName);
    return;
  }
  eng::Log::Info("***Screenshot" + fileName + "***");
}

}  // namespace jietu
