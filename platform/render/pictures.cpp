// The picture registry.
#include "platform/render/pictures.h"

#include <cstdint>
#include <map>
#include <mutex>

namespace hp {
namespace {

struct PictureEntry {
  Pictures::Maker make;
  std::shared_ptr<const UiImage> made;
  std::uint64_t registration = 0;  // which Register call the maker came from
};

std::mutex& PicturesLock() {
  static std::mutex m;
  return m;
}
std::uint64_t& PictureRegistrations() {
  static std::uint64_t n = 0;
  return n;
}
std::map<std::string, PictureEntry>& PictureTable() {
  static std::map<std::string, PictureEntry> t;
  return t;
}

}  // namespace

void Pictures::Register(const std::string& name, Maker make) {
  std::lock_guard<std::mutex> guard(PicturesLock());
  PictureTable()[name] = PictureEntry{std::move(make), nullptr, ++PictureRegistrations()};
}

// The maker runs outside the lock: it may ask for the pictures it is cut from (a story's pieces
// ask for the story's picture), and a picture being made on a worker thread must not hold up
// the renderer asking for others. Two threads that make the same picture at once keep the first.
std::shared_ptr<const UiImage> Pictures::Find(const std::string& name) {
  Maker make;
  std::uint64_t registration = 0;
  {
    std::lock_guard<std::mutex> guard(PicturesLock());
    auto it = PictureTable().find(name);
    if (it == PictureTable().end()) return nullptr;
    if (it->second.made || !it->second.make) return it->second.made;
    make = it->second.make;
    registration = it->second.registration;
  }
  std::shared_ptr<const UiImage> made = make();
  std::lock_guard<std::mutex> guard(PicturesLock());
  auto it = PictureTable().find(name);
  // Registered anew meanwhile: the new maker's picture is the one to keep, made next time.
  if (it == PictureTable().end() || it->second.registration != registration) return made;
  if (!it->second.made) it->second.made = std::move(made);
  return it->second.made;
}

bool Pictures::Has(const std::string& name) {
  std::lock_guard<std::mutex> guard(PicturesLock());
  return PictureTable().count(name) != 0;
}

std::vector<std::string> Pictures::Names() {
  std::lock_guard<std::mutex> guard(PicturesLock());
  std::vector<std::string> out;
  for (const auto& [name, entry] : PictureTable()) out.push_back(name);
  return out;
}

}  // namespace hp
