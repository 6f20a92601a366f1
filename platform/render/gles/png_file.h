// Writing framebuffer pixels as a PNG file.
#pragma once

#include <cstdint>
#include <string>

namespace eng::gles {

// `rgba` holds width x height pixels, bottom row first (as GL reads them);
// the file is stored top row first and fully opaque. False when it cannot
// be written whole (a missing folder, a full disk).
bool WritePng(const std::string& path, int width, int height, uint8_t* rgba);

}  // namespace eng::gles
