// HintController: the hint button, its price and its ghost hand.
#include "game/tutorial/hint_controller.h"

#include <algorithm>
#include <fstream>

#include "game/flow/game_manager.h"
#include "game/flow/pref_keys.h"
#include "game/services/vorlan_ads_manager.h"
#include "game/tutorial/tutorial_hint.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/engine/engine.h"
#include "platform/nav/nav_system.h"
#include "platform/scene/world.h"

namespace hp {
namespace {

// How often the level's state is looked at: a hint follows the player's moves within this.
constexpr float kHintCheckSeconds = 0.2f;

// Reads the file when the module is constructed and keeps the result, so Hints() returns a
// reference to this copy instead of parsing again.
struct HintSettingsModule {
  explicit HintSettingsModule(Runtime& engine)
      : settings(LoadHintSettings(engine.assetsDir() / "settings" / "hints.json")) {}
  HintSettings settings;
};

// No piece, pillar or turning part moved between the two looks (the hero may walk).
bool HintWorldStill(const HintState& a, const HintState& b) {
  // A different number of positions counts as movement, and it also keeps the loop from indexing
  // past the shorter list. Rotations are read with the same index, so they must be at least as
  // many.
  if (a.positions.size() != b.positions.size()) return false;
  constexpr float kStill = 1e-3f;
  // A position may differ by 0.001 on each axis. The dot product's absolute value is used because
  // q and -q are the same rotation; the limit of 1e-6 corresponds to a turn of about 0.16 degrees.
  for (std::size_t i = 0; i < a.positions.size(); ++i)
    if (glm::any(glm::greaterThan(glm::abs(a.positions[i] - b.positions[i]), glm::vec3(kStill))) ||
        1.f - std::abs(glm::dot(a.rotations[i], b.rotations[i])) > 1e-6f)
      return false;
  return true;
}

}  // namespace

HintSettings LoadHintSettings(const std::filesystem::path& file) {
  HintSettings settings;
  std::ifstream in(file);
  if (!in) {
    Log::Error("Hint settings: cannot read " + file.string() + "; a hint costs " + std::to_string(settings.price) +
               " coins");
    return settings;
  }
  // With exceptions switched off, broken JSON yields a discarded value, which is not an object and
  // so takes the branch below.
  const nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
  if (!j.is_object()) {
    Log::Error("Hint settings: " + file.string() + " is not a JSON object; using the built-in defaults");
    return settings;
  }
  if (auto it = j.find("price"); it != j.end()) {
    // The type test must precede get, which throws on a string, and the range test precedes the
    // narrowing to int. 25 is accepted; 25.0 is a floating-point number in JSON and is refused. A
    // bad price does not stop freeAfterSeconds from being read.
    if (it->is_number_integer() && it->get<long long>() >= 0 && it->get<long long>() <= 1000000)
      settings.price = it->get<int>();
    else
      Log::Error("Hint settings: price must be a whole number of coins from 0 to 1000000; keeping " +
                 std::to_string(settings.price));
  }
  if (auto it = j.find("freeAfterSeconds"); it != j.end()) {
    if (it->is_number() && it->get<double>() >= 0 && it->get<double>() < 1e7)
      settings.freeAfterSeconds = it->get<float>();
    else
      Log::Error("Hint settings: freeAfterSeconds must be a number of seconds; keeping the default");
  }
  return settings;
}

const HintSettings& Hints() { return Engine::Current().Module<HintSettingsModule>().settings; }

// The value kept under a key such as "Level 3 Hints" is a count: how many of the level's moves,
// from the first on, are already paid for.
std::string keys::LevelHintsKey(int level) { return "Level " + std::to_string(level) + " Hints"; }

void HintController::OnCreate() {
  if (!instance) instance = this;
}

void HintController::Start() {
  level_ = GameManager::instance ? GameManager::instance->selectedLevel : 0;
  std::string error;
  path_ = HintPath::Load(HintFileFor(Engine::Current().assetsDir() / "levels", level_), error);
  // A file for another level is dropped before the warning below, so that one line reports this
  // case and a failed load alike. Without a path, Update does nothing and ShowHint only shows a
  // message.
  if (path_ && path_->level != level_) {
    error = "the hints file is level " + std::to_string(path_->level) + "'s";
    path_.reset();
  }
  if (!path_) Log::Warning("Hints: level " + std::to_string(level_) + " has none: " + error);
  hintsLoaded = path_.has_value();
  Hide();
  if (offerPanel) offerPanel->SetActive(false);
  if (message) message->SetActive(false);
  // The callback is stored outside this object, so it holds a Ref and checks it instead of
  // capturing this, which may be gone when a reward arrives.
  Ref<HintController> self(this);
  VorlanAdsManager::onRewardEarned = [self] {
    if (HintController* h = self.get()) h->RewardEarned();
  };
}

// Needs path_ to be set. It captures the world afresh, whereas Update passes in the state it has
// just captured.
HintChoice HintController::Choose() const { return Choose(path_->Capture(gameObject().world())); }

HintChoice HintController::Choose(const HintState& now) const {
  return path_->Next(now, [](const glm::vec3& from, const glm::vec3& to) {
    NavSystem* nav = NavSystem::Current();
    if (!nav) return true;
    glm::vec3 corners[64];
    int count = 0;
    // Only the status counts, not the corners. A partial path stops short of the goal, so it is no
    // more walkable than a failed one; with no navigation system at all, every walk is taken as
    // possible.
    const NavStatus status = nav->FindPath(from, to, corners, count);
    return !HasNavDetail(status, NavStatus::Failed) && !HasNavDetail(status, NavStatus::Partial);
  });
}

void HintController::Update() {
  if (!path_) return;
  // Stuck time is game time: a paused level does not earn its free hint.
  stuckSeconds += Time::deltaTime();
  // Unscaled time keeps the checks running while the game time stands still.
  sinceCheck_ += Time::unscaledDeltaTime();
  if (sinceCheck_ < kHintCheckSeconds) return;
  sinceCheck_ = 0.f;
  const HintState now = path_->Capture(gameObject().world());
  moving_ = !HintWorldStill(now, last_);
  last_ = now;
  const HintChoice c = Choose(now);
  // Only a new furthest milestone restarts the stuck clock. Going from 3 back to 2 and again to 3
  // leaves it running, so repeating old ground does not delay the free hint.
  if (c.milestone > progress) {
    progress = c.milestone;
    stuckSeconds = 0.f;
  }
  // A shown hint goes once the player has made its move, or another.
  if (shownMove >= 0 && (c.kind != HintChoice::Kind::Move || c.move != shownMove)) Hide();
}

void HintController::ShowHint() {
  if (!path_) return Say("No hint for this level yet");
  const HintChoice c = Choose();
  if (c.kind == HintChoice::Kind::Unknown)
    return Say(moving_ ? "Wait until everything stops" : "Restart to get a hint");
  if (c.kind == HintChoice::Kind::Done) return Say("Walk on to your partner!");
  const int paid = Prefs().GetInt(keys::LevelHintsKey(level_));
  // With 3 moves paid for, moves 0, 1 and 2 are shown again at no cost, and move 3 goes on to the
  // offer.
  if (c.move < paid) return Show(c.move);
  // The free hint needs an empty record for the level. Grant then stores at least 1, so this
  // branch is not taken again while that record stands.
  if (paid == 0 && stuckSeconds >= Hints().freeAfterSeconds) {
    Grant(c.move);
    return Show(c.move);
  }
  // Only remembers the move; nothing is spent or granted until BuyHint or WatchVideoForHint takes
  // the offer up.
  offeredMove_ = c.move;
  const int price = Hints().price;
  if (priceText) priceText->text = "Use " + std::to_string(price) + " coins";
  if (coinsButton) coinsButton->SetInteractable(Prefs().GetInt(keys::kCoins) >= price);
  if (offerPanel) offerPanel->SetActive(true);
}

void HintController::Grant(int move) {
  const std::string key = keys::LevelHintsKey(level_);
  // The count covers the earlier moves too: granting move 4 stores 5. The maximum keeps a grant
  // for an earlier move from shrinking it.
  Prefs().SetInt(key, std::max(Prefs().GetInt(key), move + 1));
}

void HintController::BuyHint() {
  if (offeredMove_ < 0) return;
  const int price = Hints().price;
  // The balance is read again because the button's state dates from when the panel opened.
  const int coins = Prefs().GetInt(keys::kCoins);
  if (coins < price) return;
  const int move = offeredMove_;
  // Cleared before paying, so a second press finds no offer and cannot charge twice.
  offeredMove_ = -1;
  // The coins and the record go into the store in the same frame, so one commit holds both: a
  // crash can lose the hint only with its price.
  Prefs().SetInt(keys::kCoins, coins - price);
  Grant(move);
  if (offerPanel) offerPanel->SetActive(false);
  Show(move);
}

void HintController::WatchVideoForHint() {
  if (offeredMove_ < 0) return;
  VorlanAdsManager* ads = VorlanAdsManager::Instance.get();
  // Tested before the offer is touched, so without a video the panel stays open and coins can
  // still be used.
  if (!ads || !ads->rewardedAd() || !ads->rewardedAd()->IsLoaded()) return Say("No video right now; try again soon");
  // The move is kept apart from offeredMove_, which CloseHintOffer clears, and is set before the
  // ad starts so that RewardEarned finds it.
  videoMove_ = offeredMove_;
  offeredMove_ = -1;
  if (offerPanel) offerPanel->SetActive(false);
  ads->ShowRewardedAd();
}

void HintController::RewardEarned() {
  if (videoMove_ < 0) return;
  const int move = videoMove_;
  // Cleared first, so one video is counted once; a reward that comes with no move waiting is
  // ignored above.
  videoMove_ = -1;
  Grant(move);
  // The player may have moved on while the video played; he is shown what is next now, which
  // the video paid for as well.
  const HintChoice c = Choose();
  // If a video for move 2 ends when move 3 is next, both are granted and the record becomes 4.
  // When there is no move to show, the first grant still stands and ShowHint honours it later.
  if (c.kind == HintChoice::Kind::Move) {
    Grant(c.move);
    Show(c.move);
  }
}

void HintController::CloseHintOffer() {
  // Withdraws the offer, so BuyHint and WatchVideoForHint do nothing until ShowHint makes a new
  // one.
  offeredMove_ = -1;
  if (offerPanel) offerPanel->SetActive(false);
}

void HintController::Show(int move) {
  const HintMove& m = path_->moves[static_cast<std::size_t>(move)];
  // Must come before the fields are set, since Hide puts shownMove back to -1 and clears the
  // names. It also switches off the other ghost when the kind of move changes.
  Hide();
  shownMove = move;
  shownKind = HintMoveKindName(m.kind);
  shownTarget = m.target;
  shownDragBy = m.dragBy;
  shownSwipe = m.swipe;
  shownFraction = m.fraction;
  shownSeconds = m.seconds;
  if (ghostLabel) {
    switch (m.kind) {
      case HintMoveKind::Tap:
        ghostLabel->text = "Tap here";
        break;
      case HintMoveKind::Drag:
        ghostLabel->text = "Drag it this far";
        break;
      case HintMoveKind::Press:
        ghostLabel->text = "Give this";
        break;
      case HintMoveKind::Swipe:
        ghostLabel->text = "Swipe this way";
        break;
      case HintMoveKind::Turn:
        ghostLabel->text = m.degrees >= 0.f ? "Turn it to the right" : "Turn it to the left";
        break;
    }
  }
  if (m.kind == HintMoveKind::Swipe) {
    if (TutorialHint* g = swipeGhost.get()) {
      // A fraction of 0.25 gives 270 across or 480 up or down. Any word other than left, right or
      // up is drawn as a swipe down.
      const float w = 1080.f * m.fraction, h = 1920.f * m.fraction;
      g->swipeBy = m.swipe == "left"    ? glm::vec2(-w, 0.f)
                   : m.swipe == "right" ? glm::vec2(w, 0.f)
                   : m.swipe == "up"    ? glm::vec2(0.f, h)
                                        : glm::vec2(0.f, -h);
      g->gameObject().SetActive(true);
    }
    return;
  }
  if (TutorialHint* g = ghost.get()) {
    g->target = gameObject().world().FindPath(m.target);
    // The same ghost serves the other kinds of move, so the offset is zeroed for them; otherwise
    // the last drag's would remain.
    g->dragBy = m.kind == HintMoveKind::Drag ? m.dragBy : glm::vec3(0.f);
    g->gameObject().SetActive(true);
  }
}

void HintController::Hide() {
  // -1 marks that no hint is shown, which is what Update tests before it compares moves.
  shownMove = -1;
  shownKind.clear();
  shownTarget.clear();
  if (TutorialHint* g = ghost.get()) g->gameObject().SetActive(false);
  if (TutorialHint* g = swipeGhost.get()) g->gameObject().SetActive(false);
}

void HintController::Say(const std::string& text) {
  if (messageText) messageText->text = text;
  if (!message) return;
  message->SetActive(true);
  // Stops the timer of an earlier message, which would otherwise hide this one too soon.
  CancelInvoke("HideHintMessage");
  Ref<GameObject> m = message;
  Invoke("HideHintMessage", messageSeconds, [m] {
    if (GameObject* g = m.get()) g->SetActive(false);
  });
}

HP_COMPONENT(HintController);

}  // namespace hp
