// Pictures of a headless run: a surfaceless GLES3 context draws the frame
// offscreen only when one is asked for. While open it is also what the
// game's own screenshot key writes through.
#pragma once

#include <memory>
#include <string>

namespace eng {
class Engine;
}

class HeadlessCapture {
 public:
  HeadlessCapture();
  ~HeadlessCapture();

  // False, with the reason, when this machine or build cannot render offscreen.
  bool Open(std::string& why);
  // Offers the engine's game (its screenshot key) this capture; after Open.
  void Attach(eng::Engine& engine);
  // Draws the engine's current frame at the screen's size and writes it as a PNG.
  bool Save(eng::Engine& engine, const std::string& path, std::string& why);

 private:
  struct Offscreen;
  std::unique_ptr<Offscreen> _offscreen;
};
