// Prepared tweens on an object, played or restarted by id. This first cut records what was asked
// of it (so game code and tests can rely on the ids); the animating part comes with the tween
// library.
#pragma once
#include <map>
#include <string>

#include "platform/scene/object.h"

namespace hp {

class Tweens : public Behaviour {
 public:
  void Restart(const std::string& id) { ++restarts_[id]; playing_[id] = true; }
  void Play(const std::string& id) { playing_[id] = true; }
  void Pause(const std::string& id) { playing_[id] = false; }
  int RestartCount(const std::string& id) const {
    auto it = restarts_.find(id);
    return it == restarts_.end() ? 0 : it->second;
  }
  bool IsPlaying(const std::string& id) const {
    auto it = playing_.find(id);
    return it != playing_.end() && it->second;
  }
  static void Describe(ClassInfo<Tweens>& c) {
    c.Operation("Restart", &Tweens::Restart);
    c.Operation("Play", &Tweens::Play);
    c.Operation("Pause", &Tweens::Pause);
  }

 private:
  std::map<std::string, int> restarts_;
  std::map<std::string, bool> playing_;
};

}  // namespace hp
