// Shared data assets: one in-memory instance per (kind, name) for the whole run, so that two
// scenes naming the same asset see the same values (the menus' carousel focus, for one).
#pragma once
#include <map>
#include <memory>
#include <string>
#include <typeindex>

namespace hp {

class Assets {
 public:
  template <class T>
  static std::shared_ptr<T> Get(const std::string& name) {
    auto key = std::make_pair(std::type_index(typeid(T)), name);
    auto& slot = Table()[key];
    if (!slot) {
      auto made = std::make_shared<T>();
      made->assetName = name;
      slot = made;
    }
    return std::static_pointer_cast<T>(slot);
  }
  // A new run of the game (tests) starts with fresh assets.
  static void Clear() { Table().clear(); }

 private:
  static std::map<std::pair<std::type_index, std::string>, std::shared_ptr<void>>& Table() {
    static std::map<std::pair<std::type_index, std::string>, std::shared_ptr<void>> table;
    return table;
  }
};

}  // namespace hp
