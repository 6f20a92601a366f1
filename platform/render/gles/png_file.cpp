#include "platform/render/gles/png_file.h"

#include <stb/stb_image_write.h>

namespace eng::gles {

bool WritePng(const std::string& path, int width, int height, uint8_t* rgba) {
  if (width <= 0 || height <= 0 || !rgba) return false;
  size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
  for (size_t i = 0; i < count; ++i) rgba[i * 4 + 3] = 255;
  int stride = width * 4;
  // A negative stride from the last row writes the picture the right way up.
  const uint8_t* top = rgba + static_cast<size_t>(height - 1) * static_cast<size_t>(stride);
  return stbi_write_png(path.c_str(), width, height, 4, top, -stride) != 0;
}

}  // namespace eng::gles
