// An OpenGL ES 3.0 context with no window and no display server, on Mesa's
// surfaceless platform: drawing goes into framebuffer objects. Makes itself
// current and loads the GL entry points.
#pragma once

#include <string>

namespace eng::gles {

class EglContext {
 public:
  EglContext() = default;
  ~EglContext();
  EglContext(const EglContext&) = delete;
  EglContext& operator=(const EglContext&) = delete;

  // False, with the step that failed in `error`, when there is no such context here.
  bool Create(std::string& error);
  bool valid() const { return _context != nullptr; }

 private:
  void Destroy();

  void* _display = nullptr;
  void* _context = nullptr;
};

}  // namespace eng::gles
