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

std::mutex& PicturesLock() {
  static std::mutex m;
  return m;
}
std::map<std::string, PictureEntry>& PictureTable() {
  static std::map<std::string, PictureEntry> t;
  return t;
}

}  // namespace

void Pictures::Register(const std::string& name, Maker make) {
  std::lock_guard<std::mutex> guard(PicturesLock());
  PictureTable()[name] = PictureEntry{std::move(make), nullptr};
}

std::shared_ptr<const UiImage> Pictures::Find(const std::string& name) {
  std::lock_guard<std::mutex> guard(PicturesLock());
  auto it = PictureTable().find(name);
  if (it == PictureTable().end()) return nullptr;
  if (!it->second.made && it->second.make) it->second.made = it->second.make();
  return it->second.made;
}

}  // namespace hp
