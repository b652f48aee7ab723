// Timed calls and deferred routines, keyed by the behaviour that owns them. Both count scaled
// game time, so they stand still while the time scale is 0.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/handle.h"
#include "platform/core/routine.h"

namespace hp {

class Behaviour;

class Scheduler {
 public:
  ~Scheduler();
  void Invoke(Behaviour& owner, const std::string& name, float delay, float every, bool repeating,
              std::function<void()> fn);
  void CancelInvoke(const Behaviour& owner, const std::string& name);
  void CancelAllInvokes(const Behaviour& owner);
  bool IsInvoking(const Behaviour& owner, const std::string& name) const;

  void StartRoutine(Behaviour& owner, const std::string& name, Routine routine);
  void StopRoutine(const Behaviour& owner, const std::string& name);
  void StopAllRoutines(const Behaviour& owner);
  bool IsRoutineRunning(const Behaviour& owner, const std::string& name) const;

  // Runs every timed call and routine step that is due at game time `now` in frame `frame`.
  void RunDue(double now, std::uint64_t frame);
  void Clear();
  // Frees what has ended (stopped routines, cancelled calls, those of destroyed owners).
  void Compact();
  std::size_t pendingCalls() const { return calls_.size(); }
  std::size_t runningRoutines() const { return routines_.size(); }

 private:
  struct Call {
    Ref<Behaviour> owner;
    const Behaviour* ownerKey;
    std::string name;
    double due;
    float every;
    bool repeating;
    bool cancelled = false;
    std::uint64_t seq;
    std::function<void()> fn;
  };
  struct Rec {
    Ref<Behaviour> owner;
    const Behaviour* ownerKey;
    std::string name;
    Routine::Handle handle;
    double resumeAt = 0;
    std::uint64_t minFrame = 0;
    bool stopped = false;
    bool running = false;
  };
  void Step(Rec& rec, double now, std::uint64_t frame);
  std::vector<std::unique_ptr<Call>> calls_;
  std::vector<std::unique_ptr<Rec>> routines_;
  std::uint64_t seq_ = 0;
};

}  // namespace hp
