/*
 * Defines the function pointers listed in gl.h, null at first, and fills them by name through the
 * given loader.
 */
#include "platform/render/gles/gl.h"

namespace eng::gles {

#define TWOTONE_GL_DEFINE(type, name) type name = nullptr;
TWOTONE_GL_FUNCTIONS(TWOTONE_GL_DEFINE)
#undef TWOTONE_GL_DEFINE

bool LoadGl(GlProcLoader load, std::string& missing) {
  missing.clear();
// A miss does not stop the loading; only the first missing name is kept.
#define TWOTONE_GL_LOAD(type, name)                                   \
  name = reinterpret_cast<type>(load(#name));                         \
  if (!name && missing.empty()) missing = #name;
  TWOTONE_GL_FUNCTIONS(TWOTONE_GL_LOAD)
#undef TWOTONE_GL_LOAD
  return missing.empty();
}

}  // namespace eng::gles
