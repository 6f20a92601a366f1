#include "platform/render/gles/png_file.h"

#include <cstdio>
#include <string>

#include <stb/stb_image_write.h>

namespace eng::gles {

namespace {

void Append(void* context, void* data, int size) {
  static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<size_t>(size));
}

// stb's own file writer does not look at what fwrite and fclose say, so a
// full disk would pass for a picture written: the bytes are made in memory
// and every step of writing them is checked here.
bool WriteFile(const std::string& path, const std::string& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  ok = std::fflush(f) == 0 && ok;
  ok = std::fclose(f) == 0 && ok;
  return ok;
}

}  // namespace

bool WritePng(const std::string& path, int width, int height, uint8_t* rgba) {
  if (width <= 0 || height <= 0 || !rgba) return false;
  size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
  for (size_t i = 0; i < count; ++i) rgba[i * 4 + 3] = 255;
  int stride = width * 4;
  // A negative stride from the last row writes the picture the right way up.
  const uint8_t* top = rgba + static_cast<size_t>(height - 1) * static_cast<size_t>(stride);
  std::string png;
  if (!stbi_write_png_to_func(Append, &png, width, height, 4, top, -stride) || png.empty()) return false;
  return WriteFile(path, png);
}

}  // namespace eng::gles
