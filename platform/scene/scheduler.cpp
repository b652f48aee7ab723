// Scheduler: due timed calls run in order of their due time, then routine steps in start order.
#include "platform/scene/scheduler.h"

#include <algorithm>

#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/scene/object.h"

namespace hp {

// Keeps timed calls and coroutines in two lists tied to their owning behaviours, and advances both
// from RunDue. Cancelling and stopping only set flags, which the run loops check before each call
// or step. Compact, at the end of RunDue, then frees the flagged entries together with those whose
// owner is gone. Clear drops everything at once, destroying the coroutine handles itself.
Scheduler::~Scheduler() { Clear(); }

void Scheduler::Clear() {
  for (auto& r : routines_)
    if (r->handle) r->handle.destroy();
  routines_.clear();
  calls_.clear();
}

void Scheduler::Invoke(Behaviour& owner, const std::string& name, float delay, float every, bool repeating,
                       std::function<void()> fn) {
  auto c = std::make_unique<Call>();
  c->owner = &owner;
  // Kept only for comparing addresses, so a lookup needs nothing from the owner itself.
  c->ownerKey = &owner;
  c->name = name;
  // A negative delay counts as 0, and even then the call waits for RunDue instead of running here.
  c->due = Time::timeExact() + std::max(0.f, delay);
  c->every = every;
  c->repeating = repeating;
  c->seq = ++seq_;
  c->fn = std::move(fn);
  calls_.push_back(std::move(c));
}

void Scheduler::CancelInvoke(const Behaviour& owner, const std::string& name) {
  for (auto& c : calls_)
    if (c->ownerKey == &owner && c->name == name) c->cancelled = true;
}

void Scheduler::CancelAllInvokes(const Behaviour& owner) {
  for (auto& c : calls_)
    if (c->ownerKey == &owner) c->cancelled = true;
}

bool Scheduler::IsInvoking(const Behaviour& owner, const std::string& name) const {
  for (auto& c : calls_)
    if (c->ownerKey == &owner && c->name == name && !c->cancelled && c->owner) return true;
  return false;
}

void Scheduler::StartRoutine(Behaviour& owner, const std::string& name, Routine routine) {
  if (!routine.valid()) return;
  auto r = std::make_unique<Rec>();
  r->owner = &owner;
  r->ownerKey = &owner;
  r->name = name;
  r->handle = routine.Release();
  // The record lives on the heap, so this reference holds even if the first step starts more
  // routines and the vector grows.
  Rec& rec = *r;
  routines_.push_back(std::move(r));
  // The first step runs at once, as part of the call that starts it.
  Step(rec, Time::timeExact(), Time::frameCount());
}

void Scheduler::StopRoutine(const Behaviour& owner, const std::string& name) {
  // A routine that stops itself still runs on to its next suspension; it is just not resumed after
  // that.
  for (auto& r : routines_)
    if (r->ownerKey == &owner && r->name == name) r->stopped = true;
}

void Scheduler::StopAllRoutines(const Behaviour& owner) {
  for (auto& r : routines_)
    if (r->ownerKey == &owner) r->stopped = true;
}

bool Scheduler::IsRoutineRunning(const Behaviour& owner, const std::string& name) const {
  for (auto& r : routines_)
    if (r->ownerKey == &owner && r->name == name && !r->stopped && r->handle && !r->handle.done()) return true;
  return false;
}

void Scheduler::Step(Rec& rec, double now, std::uint64_t frame) {
  if (rec.stopped || !rec.owner || !rec.handle || rec.handle.done()) return;
  // Tells Compact not to destroy this coroutine while it is executing.
  rec.running = true;
  // Cleared so that an earlier wait in seconds cannot carry over to the next suspension.
  rec.handle.promise().wait = Routine::promise_type::WaitKind::None;
  rec.handle.resume();
  rec.running = false;
  auto& promise = rec.handle.promise();
  if (promise.exception) {
    try {
      std::rethrow_exception(promise.exception);
    } catch (const std::exception& e) {
      Log::Exception(e, "routine \"" + rec.name + "\" failed");
    } catch (...) {
      Log::Error("routine \"" + rec.name + "\" failed");
    }
    promise.exception = nullptr;
    rec.stopped = true;
    return;
  }
  if (rec.handle.done()) {
    rec.stopped = true;
    return;
  }
  // Every wait lasts at least until the next frame.
  rec.minFrame = frame + 1;
  // A 0.5 s wait made at time 10 in frame 50 resumes at 10.5 or later, and not before frame 51.
  rec.resumeAt = promise.wait == Routine::promise_type::WaitKind::Seconds ? now + promise.seconds : now;
}

void Scheduler::RunDue(double now, std::uint64_t frame) {
  // Timed calls: those due now, earliest first; calls made while running wait for a later frame.
  std::vector<Call*> due;
  for (auto& c : calls_)
    if (!c->cancelled && c->due <= now) due.push_back(c.get());
  // Calls due at the same time run in the order they were made.
  std::stable_sort(due.begin(), due.end(),
                   [](Call* a, Call* b) { return a->due != b->due ? a->due < b->due : a->seq < b->seq; });
  for (Call* c : due) {
    if (c->cancelled) continue;
    if (!c->owner) {
      c->cancelled = true;
      continue;
    }
    if (c->repeating) {
      // Counts from the due time, not from now, so lateness does not add up: due at 2.0 with an
      // interval of 0.5 and run at 2.1, it is next due at 2.5. Without a positive interval it
      // falls just past now, giving at most one run per pass.
      c->due = c->every > 0.f ? c->due + c->every : now + 1e-9;
    } else {
      // Flagged before it runs, so IsInvoking no longer counts it and the function can schedule
      // the same name afresh.
      c->cancelled = true;
    }
    auto fn = c->fn;  // the call may cancel or replace itself
    fn();
  }
  // Routines started during this loop have already taken their first step, so they are left out.
  std::size_t count = routines_.size();
  for (std::size_t i = 0; i < count; ++i) {
    Rec& r = *routines_[i];
    if (r.stopped || !r.owner) continue;
    if (frame < r.minFrame || now < r.resumeAt) continue;
    Step(r, now, frame);
  }
  Compact();
}

void Scheduler::Compact() {
  std::erase_if(calls_, [](auto& c) { return c->cancelled || !c->owner; });
  std::erase_if(routines_, [](auto& r) {
    if (r->running) return false;
    bool gone = r->stopped || !r->owner || !r->handle || r->handle.done();
    if (gone && r->handle) r->handle.destroy();
    return gone;
  });
}

}  // namespace hp
