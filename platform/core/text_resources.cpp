// Text resources: name checks and the lookup under assets/text/.
#include "platform/core/text_resources.h"

#include <fstream>
#include <iterator>
#include <string_view>
#include <system_error>

#include "platform/core/runtime.h"

namespace hp {
namespace fs = std::filesystem;

namespace {
// Turns a resource name into a file's bytes: the name is checked part by part, then the extensions
// are tried in order under the text folder. The check comes before any path is built from the
// name. Failures give an empty result and a message, but the overload without a folder throws when
// no engine is running.
bool TextResourceNameIsPlain(std::string_view name) {
  if (name.empty()) return false;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = name.find('/', start);
    const std::string_view part =
        name.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    // "/a", "a/" and "a//b" each contain an empty part. Refusing a leading slash matters because
    // joining an absolute path would discard the folder.
    if (part.empty() || part == "." || part == ".." || part.find('\\') != std::string_view::npos ||
        part.find('\0') != std::string_view::npos)
      return false;
    if (end == std::string_view::npos) return true;
    start = end + 1;
  }
}
}  // namespace

std::optional<TextResource> LoadTextResource(const fs::path& assetsDir, const std::string& name, std::string* error) {
  auto fail = [error](std::string why) -> std::optional<TextResource> {
    if (error) *error = std::move(why);
    return std::nullopt;
  };
  if (!TextResourceNameIsPlain(name)) return fail("\"" + name + "\" is not a text resource name");
  const fs::path folder = assetsDir / "text";
  for (const char* extension : kTextResourceExtensions) {
    // The extension is appended, not swapped in: "a.b" looks for "a.b.xml" first.
    const fs::path file = folder / (name + extension);
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) continue;
    std::ifstream in(file, std::ios::binary);
    // Once a regular file is found the search ends with it; a failure to open does not fall
    // through to the next extension.
    if (!in.is_open()) return fail("cannot open the text resource " + file.string());
    TextResource found{file, std::string(std::istreambuf_iterator<char>(in), {})};
    if (in.bad()) return fail("cannot read the text resource " + file.string());
    return found;
  }
  return fail("no text resource \"" + name + "\" in " + folder.string());
}

std::optional<TextResource> LoadTextResource(const std::string& name, std::string* error) {
  return LoadTextResource(Runtime::Current().assetsDir(), name, error);
}

}  // namespace hp
