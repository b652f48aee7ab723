// The device gyroscope module.
#include "platform/services/gyroscope.h"

#include "platform/core/runtime.h"

namespace hp {

DeviceGyroscope* DeviceGyroscope::Current() {
  Runtime* e = Runtime::CurrentOrNull();
  return e ? &e->Module<DeviceGyroscope>() : nullptr;
}

void DeviceGyroscope::SetSource(std::unique_ptr<GyroscopeSource> source) {
  // Never left null, since the accessors dereference source_ unchecked.
  source_ = source ? std::move(source) : std::make_unique<NoGyroscope>();
  // Carries the current switch over, so an earlier SetEnabled also holds for the new source.
  source_->SetEnabled(enabled_);
}

}  // namespace hp
