// The device gyroscope: an engine module in front of a platform backend. Desktop and headless
// runs have no gyroscope and read zero rates; a phone backend, or a test, installs its own
// source.
#pragma once
#include <glm/glm.hpp>
#include <memory>

namespace hp {

class Runtime;

// What a backend provides: rotation rates in radians per second about the device's x, y and z
// axes, as phone sensors report them, with the sensor's drift taken out.
class GyroscopeSource {
 public:
  virtual ~GyroscopeSource() = default;
  virtual void SetEnabled(bool on) = 0;
  virtual glm::vec3 RotationRateUnbiased() const = 0;
};

// No sensor: always at rest.
class NoGyroscope : public GyroscopeSource {
 public:
  void SetEnabled(bool) override {}
  glm::vec3 RotationRateUnbiased() const override { return glm::vec3(0.f); }
};

class DeviceGyroscope {
 public:
  explicit DeviceGyroscope(Runtime&) : source_(std::make_unique<NoGyroscope>()) {}

  // The module of the running engine; null without an engine.
  static DeviceGyroscope* Current();

  // Null puts back the zero source.
  void SetSource(std::unique_ptr<GyroscopeSource> source);
  GyroscopeSource& source() { return *source_; }

  void SetEnabled(bool on) {
    enabled_ = on;
    source_->SetEnabled(on);
  }
  bool enabled() const { return enabled_; }
  glm::vec3 rotationRateUnbiased() const { return source_->RotationRateUnbiased(); }

 private:
  std::unique_ptr<GyroscopeSource> source_;
  bool enabled_ = false;
};

}  // namespace hp
