// PNG output through stb_image_write.
#include "app/png_file.h"

#include <system_error>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>

namespace hp {

bool WritePng(const std::filesystem::path& path, int width, int height, const std::vector<std::uint8_t>& rgba,
              std::string& error) {
  if (width <= 0 || height <= 0 ||
      rgba.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4) {
    error = "no image to write";
    return false;
  }
  // Written next to the target and renamed over it, so a failed write never leaves half a file.
  std::filesystem::path partial = path;
  partial += ".partial";
  if (!stbi_write_png(partial.string().c_str(), width, height, 4, rgba.data(), width * 4)) {
    std::error_code ignored;
    std::filesystem::remove(partial, ignored);
    error = "cannot write " + path.string();
    return false;
  }
  std::error_code ec;
  std::filesystem::rename(partial, path, ec);
  if (ec) {
    std::filesystem::remove(partial, ec);
    error = "cannot write " + path.string() + ": " + ec.message();
    return false;
  }
  return true;
}

}  // namespace hp
