// HintController: the level HUD's hint button. It reads the level's milestones (level-NN.hints),
// finds the next move of the shipped solution from the state the level is in now, and shows it
// with a ghost hand: over the tile to tap, over the piece to drag with how far it must go, over
// the inventory button to press. A hint costs coins or a rewarded video; the first one of a level
// is free once the player has been stuck in it for a while. A move once paid for is never charged
// again, so a second press (or a restart) shows it at no cost.
#pragma once
#include <optional>
#include <string>

#include "game/tutorial/level_hints.h"
#include "game/tutorial/tutorial_hint.h"
#include "platform/scene/object.h"
#include "platform/ui/text.h"
#include "platform/ui/widgets.h"

namespace hp {

// assets/settings/hints.json.
struct HintSettings {
  int price = 50;                  // coins per hint
  float freeAfterSeconds = 180.f;  // game seconds without progress before the first hint is free
};
HintSettings LoadHintSettings(const std::filesystem::path& file);
const HintSettings& Hints();

namespace keys {
// "Level 7 Hints": how many of the level's solution moves the player has been shown for coins, a
// video or free (a hint for an earlier move is then free). Written with the coins it cost.
std::string LevelHintsKey(int level);
}  // namespace keys

class HintController : public Behaviour {
 public:
  static inline Ref<HintController> instance;

  Ref<TutorialHint> ghost;       // the hand (and ring) that follow a target in the level or the UI
  Ref<TutorialHint> swipeGhost;  // a hand in the middle of the screen, for a swipe
  Ref<Text> ghostLabel;          // what the hand asks for
  Ref<GameObject> message;       // "Restart to get a hint" and the like
  Ref<Text> messageText;
  Ref<GameObject> offerPanel;  // coins or a video
  Ref<Text> priceText;
  Ref<Button> coinsButton;
  float messageSeconds = 2.5f;

  // What is shown, for the HUD and for scripts: the move's index in the solution (-1: none), its
  // kind ("tap", "drag", "press", "swipe") and its target's path.
  int shownMove = -1;
  std::string shownKind;
  std::string shownTarget;
  glm::vec3 shownDragBy{0.f};
  std::string shownSwipe;
  float shownFraction = 0.f;
  float shownSeconds = 0.f;  // how long the solution waits after this move
  // The furthest milestone the player has reached, and game seconds since he last got further.
  int progress = -1;
  float stuckSeconds = 0.f;
  bool hintsLoaded = false;

  void OnCreate() override;
  void Start() override;
  void Update() override;

  void ShowHint();  // the HUD button
  void BuyHint();   // the offer's coins button
  void WatchVideoForHint();
  void CloseHintOffer();

  const HintPath* path() const { return path_ ? &*path_ : nullptr; }
  // The hint for the level as it is now (the path must be loaded), walking paths checked on the
  // level's navigation mesh.
  HintChoice Choose() const;
  HintChoice Choose(const HintState& now) const;

  static void Describe(ClassInfo<HintController>& c) {
    c.Static("instance", &HintController::instance);
    c.Field("ghost", &HintController::ghost);
    c.Field("swipeGhost", &HintController::swipeGhost);
    c.Field("ghostLabel", &HintController::ghostLabel);
    c.Field("message", &HintController::message);
    c.Field("messageText", &HintController::messageText);
    c.Field("offerPanel", &HintController::offerPanel);
    c.Field("priceText", &HintController::priceText);
    c.Field("coinsButton", &HintController::coinsButton);
    c.Field("messageSeconds", &HintController::messageSeconds);
    c.Field("shownMove", &HintController::shownMove);
    c.Field("shownKind", &HintController::shownKind);
    c.Field("shownTarget", &HintController::shownTarget);
    c.Field("shownDragBy", &HintController::shownDragBy);
    c.Field("shownSwipe", &HintController::shownSwipe);
    c.Field("shownFraction", &HintController::shownFraction);
    c.Field("shownSeconds", &HintController::shownSeconds);
    c.Field("progress", &HintController::progress);
    c.Field("stuckSeconds", &HintController::stuckSeconds);
    c.Field("hintsLoaded", &HintController::hintsLoaded);
    c.Operation("ShowHint", &HintController::ShowHint);
    c.Operation("BuyHint", &HintController::BuyHint);
    c.Operation("WatchVideoForHint", &HintController::WatchVideoForHint);
    c.Operation("CloseHintOffer", &HintController::CloseHintOffer);
  }

 private:
  void Grant(int move);  // records the move as the player's, in the frame that pays for it
  void Show(int move);
  void Hide();
  void Say(const std::string& text);
  void RewardEarned();

  int level_ = 0;
  std::optional<HintPath> path_;
  HintState last_;
  bool moving_ = false;
  float sinceCheck_ = 0.f;
  int offeredMove_ = -1;
  int videoMove_ = -1;
};

}  // namespace hp
