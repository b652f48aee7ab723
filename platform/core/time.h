// Game time: scaled seconds (stand still at time scale 0), unscaled seconds, frame count.
#pragma once
#include <cstdint>

namespace hp {

// The frame rate of the command line tools, the tests and the benchmarks, which step the engine
// by a fixed frame time so that a run repeats to the bit; the window holds about the same pace
// when the driver does not.
inline constexpr int kToolFrameRate = 60;
inline constexpr float kToolFrameTime = 1.f / kToolFrameRate;

class Time {
 public:
  static float time() { return static_cast<float>(time_); }
  static double timeExact() { return time_; }
  static float deltaTime() { return deltaTime_; }
  static float unscaledTime() { return static_cast<float>(unscaledTime_); }
  static float unscaledDeltaTime() { return unscaledDeltaTime_; }
  static float timeScale() { return timeScale_; }
  static void SetTimeScale(float scale) { timeScale_ = scale < 0.f ? 0.f : scale; }
  static float fixedDeltaTime() { return 0.02f; }
  static std::uint64_t frameCount() { return frameCount_; }

 private:
  friend class Engine;
  static void Reset() {
    time_ = unscaledTime_ = 0;
    deltaTime_ = unscaledDeltaTime_ = 0.f;
    timeScale_ = 1.f;
    frameCount_ = 0;
  }
  static inline double time_ = 0;
  static inline double unscaledTime_ = 0;
  static inline float deltaTime_ = 0.f;
  static inline float unscaledDeltaTime_ = 0.f;
  static inline float timeScale_ = 1.f;
  static inline std::uint64_t frameCount_ = 0;
};

}  // namespace hp
