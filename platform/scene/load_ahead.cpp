// The makers of content ahead of a scene's activation, and the names a scene's files hold.
#include "platform/scene/load_ahead.h"

#include <mutex>
#include <set>

namespace hp {
namespace {

// Holds the registered makers in one mutex-guarded list and runs them over the names found in a
// set of parsed files. Registration just appends to the list. A gathering call copies the wanted
// makers under the lock, collects the strings, then calls the copies one after another with the
// same list of names.
struct LoadAheadEntry {
  LoadAheadMaker make;
  std::function<bool()> wanted;
};
struct LoadAheadMakers {
  std::mutex lock;
  std::vector<LoadAheadEntry> makers;
};
LoadAheadMakers& LoadAheadRegistry() {
  static LoadAheadMakers registry;
  return registry;
}

}  // namespace

void AddLoadAheadMaker(LoadAheadMaker maker, std::function<bool()> wanted) {
  LoadAheadMakers& r = LoadAheadRegistry();
  std::lock_guard guard(r.lock);
  r.makers.push_back({std::move(maker), std::move(wanted)});
}

void MakeAheadWhatTheFilesName(const std::filesystem::path& assetsDir, const std::map<std::string, Json>& files) {
  std::vector<LoadAheadMaker> makers;
  {
    LoadAheadMakers& r = LoadAheadRegistry();
    std::lock_guard guard(r.lock);
    // `wanted` runs with the lock held, so it must not register a maker itself.
    for (const LoadAheadEntry& e : r.makers)
      if (!e.wanted || e.wanted()) makers.push_back(e.make);
  }
  if (makers.empty()) return;
  std::set<std::string> seen;
  std::vector<std::string> names;
  for (const auto& [path, doc] : files) {
    std::vector<const Json*> todo{&doc};
    while (!todo.empty()) {
      const Json* j = todo.back();
      todo.pop_back();
      if (j->is_string()) {
        if (seen.insert(j->get<std::string>()).second) names.push_back(j->get<std::string>());
      } else if (j->is_structured()) {
        // Pushed in reverse, so that the stack hands the first child back first.
        for (auto it = j->rbegin(); it != j->rend(); ++it) todo.push_back(&*it);
      }
    }
  }
  for (const LoadAheadMaker& make : makers) make(assetsDir, names);
}

}  // namespace hp
