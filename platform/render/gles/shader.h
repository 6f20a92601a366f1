// Compiling and linking "#version 300 es" shader programs.
#pragma once

#include <string>

#include "platform/render/gles/gl.h"

namespace eng::gles {

// A linked program, or 0 with the compiler's or linker's message in `error`.
GLuint BuildProgram(const char* vertexSource, const char* fragmentSource, std::string& error);

}  // namespace eng::gles
