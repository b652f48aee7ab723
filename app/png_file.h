// Writing RGBA pixels as a PNG file.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace hp {

// Rows from the top. On failure `error` says why and nothing is left at `path`.
[[nodiscard]] bool WritePng(const std::filesystem::path& path, int width, int height,
                            const std::vector<std::uint8_t>& rgba, std::string& error);

}  // namespace hp
