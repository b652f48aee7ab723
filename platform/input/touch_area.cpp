// OnScreenTouchArea registration.
#include "platform/input/touch_area.h"

#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/input/input.h"

namespace hp {

// Enabling copies the component's settings into the current Input under areaName, and disabling
// removes that entry. Later edits to the fields take effect only when it is enabled again.
void OnScreenTouchArea::OnEnable() {
  Input* in = Input::Current();
  if (!in) return;
  if (areaName.empty()) {
    Log::Warning("OnScreenTouchArea on " + gameObject().Path() + ": no areaName; nothing registered");
    return;
  }
  Input::TouchArea a;
  a.rect = rect;
  a.sensitivity = sensitivity;
  a.overColliders = overColliders;
  in->SetTouchArea(areaName, a);
  registered_ = areaName;
}

void OnScreenTouchArea::OnDisable() {
  Runtime* e = Runtime::CurrentOrNull();
  Input* in = e ? e->FindModule<Input>() : nullptr;
  // registered_ is empty when OnEnable stored nothing, so there is nothing to remove.
  if (in && !registered_.empty()) in->RemoveTouchArea(registered_);
  registered_.clear();
}

HP_COMPONENT(OnScreenTouchArea);

}  // namespace hp
