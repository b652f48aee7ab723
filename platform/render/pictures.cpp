// The picture registry.
#include "platform/render/pictures.h"

#include <map>
#include <mutex>

namespace hp {
namespace {

struct PictureEntry {
  Pictures::Maker make;
  std::shared_ptr<const UiImage> made;
};

// Recursive: a maker may make the pictures it is cut from (a story's pieces make the story's
// picture).
std::recursive_mutex& PicturesLock() {
  static std::recursive_mutex m;
  return m;
}
std::map<std::string, PictureEntry>& PictureTable() {
  static std::map<std::string, PictureEntry> t;
  return t;
}

}  // namespace

void Pictures::Register(const std::string& name, Maker make) {
  std::lock_guard<std::recursive_mutex> guard(PicturesLock());
  PictureTable()[name] = PictureEntry{std::move(make), nullptr};
}

std::shared_ptr<const UiImage> Pictures::Find(const std::string& name) {
  std::lock_guard<std::recursive_mutex> guard(PicturesLock());
  auto it = PictureTable().find(name);
  if (it == PictureTable().end()) return nullptr;
  if (!it->second.made && it->second.make) it->second.made = it->second.make();
  return it->second.made;
}

bool Pictures::Has(const std::string& name) {
  std::lock_guard<std::recursive_mutex> guard(PicturesLock());
  return PictureTable().count(name) != 0;
}

std::vector<std::string> Pictures::Names() {
  std::lock_guard<std::recursive_mutex> guard(PicturesLock());
  std::vector<std::string> out;
  for (const auto& [name, entry] : PictureTable()) out.push_back(name);
  return out;
}

}  // namespace hp
