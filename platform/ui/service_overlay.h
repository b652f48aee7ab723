// ServiceOverlay: what the window shows of the local ad kit and the sandbox store, drawn with
// the game's own UI on a canvas above everything: the banner strips that are showing, the
// full-screen placeholder of an interstitial or rewarded video with its countdown and close
// button, and the store's "buy this?" question with its two answers. A device build has the real
// kit and store draw their own; headless runs need none of it (ads close by themselves there and
// the store answers by its policy).
#pragma once

#include "platform/scene/object.h"
#include "platform/ui/text.h"
#include "platform/ui/widgets.h"

namespace hp {

class ServiceOverlay : public Behaviour {
 public:
  // Makes the overlay's object, keeps it across scene loads, and sets the local kit and store to
  // wait for the player (close button, confirmation) rather than answer by themselves.
  static ServiceOverlay* Install(World& world);

  void OnCreate() override;
  void Update() override;

  static void Describe(ClassInfo<ServiceOverlay>&) {}

 private:
  GameObject* MakeBox(GameObject* parent, const char* name, glm::vec2 anchorMin, glm::vec2 anchorMax, glm::vec2 pivot,
                      glm::vec2 size, glm::vec3 at, glm::vec4 color, const char* sprite);
  Text* MakeLabel(GameObject* parent, const char* text, float size, glm::vec4 color);
  Button* MakeButton(GameObject* parent, const char* name, const char* label, glm::vec3 at, glm::vec2 size,
                     glm::vec4 color);

  Ref<GameObject> topBanner, bottomBanner;
  Ref<GameObject> fullScreen;
  Ref<Text> fullScreenTitle, countdown;
  Ref<GameObject> confirm;
  Ref<Text> confirmText;
};

}  // namespace hp
