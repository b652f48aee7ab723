// heartpath validate: loads every scene, prefab and level file and reports every problem.
#pragma once
#include <filesystem>
#include <ostream>

namespace hp {
// 0 when every file is clean, 1 otherwise.
int RunValidate(const std::filesystem::path& assetsDir, std::ostream& out);
}  // namespace hp
