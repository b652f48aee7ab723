// Pictures kept as image files among the assets (the level pictures rendered from the levels):
// read into the UI's RGBA pixels.
#pragma once
#include <filesystem>
#include <memory>
#include <string>

#include "platform/render/draw_list.h"

namespace hp {

// The PNG at `path` as RGBA8, rows from the top; null with `error` saying why when it cannot
// be read.
[[nodiscard]] std::shared_ptr<UiImage> ReadPictureFile(const std::filesystem::path& path, std::string& error);

}  // namespace hp
