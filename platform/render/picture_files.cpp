// Reading picture files through stb_image (its implementation comes with Debian's libstb).
#include "platform/render/picture_files.h"

#include <stb_image.h>

namespace hp {

// `error` is written only on failure; success leaves the caller's text as it was.
std::shared_ptr<UiImage> ReadPictureFile(const std::filesystem::path& path, std::string& error) {
  int w = 0, h = 0, channels = 0;
  // The final 4 makes stb_image deliver four channels even for grey or RGB files; `channels`
  // receives the file's own count.
  stbi_uc* pixels = stbi_load(path.string().c_str(), &w, &h, &channels, 4);
  if (!pixels) {
    const char* why = stbi_failure_reason();
    error = "cannot read " + path.string() + ": " + (why ? why : "unknown error");
    return nullptr;
  }
  auto img = std::make_shared<UiImage>();
  img->width = w;
  img->height = h;
  // Copied because stb_image's buffer is freed next; 2 x 3 pixels take 24 bytes.
  img->rgba.assign(pixels, pixels + static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
  stbi_image_free(pixels);
  img->version = 1;
  return img;
}

}  // namespace hp
