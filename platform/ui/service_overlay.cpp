// ServiceOverlay: the local ad kit's banners and full-screen placeholder, and the sandbox
// store's question, as UI.
#include "platform/ui/service_overlay.h"

#include <cmath>
#include <string>

#include "platform/scene/world.h"
#include "platform/services/ad_kit.h"
#include "platform/services/purchasing.h"
#include "platform/services/services.h"
#include "platform/ui/canvas.h"

namespace hp {
namespace {

// Shows the state of the ad kit and the store as UI boxes and passes the player's presses back to
// them. Install switches both services to waiting for the player, then adds the component, whose
// OnCreate builds the boxes once, hidden. Update then polls the services and sets visibility and
// text from what they report. The buttons don't hide anything themselves: they call the service,
// and a box disappears when a later Update finds nothing to show.
constexpr int kOverlaySortingOrder = 1000;     // above every scene's UI
constexpr float kDpToCanvas = 1080.f / 360.f;  // a phone 360 dp wide
const glm::vec4 kOverlayInk{0.2f, 0.16f, 0.13f, 1.f};
const glm::vec4 kOverlayCard{0.98f, 0.95f, 0.9f, 1.f};

}  // namespace

// Returns null when the world has no active scene to build in.
ServiceOverlay* ServiceOverlay::Install(World& world) {
  PlatformServices& services = Services();
  services.ConfigureAdPresentation([](AdPresentation& kit) { kit.SetCloseWhenFinished(false); });
  services.ConfigurePurchaseConfirmation(
      [](PurchaseConfirmation& store) { store.SetConfirmPolicy(StoreConfirmPolicy::Ask); });
  Scene* scene = world.activeScene();
  if (!scene) return nullptr;
  GameObject* root = scene->CreateObject("Service Overlay");
  // The canvas is on the root before the overlay component builds child boxes under it.
  auto* canvas = root->AddComponent<Canvas>();
  canvas->sortingOrder = kOverlaySortingOrder;
  auto* overlay = root->AddComponent<ServiceOverlay>();  // builds its boxes in this scene first
  DontDestroyOnLoad(*root);
  return overlay;
}

// Callers that spread the anchors from 0 to 1 on an axis pass size 0 there, so the parent's extent
// sets the box; with equal anchors the size is the box's own.
GameObject* ServiceOverlay::MakeBox(GameObject* parent, const char* name, glm::vec2 anchorMin, glm::vec2 anchorMax,
                                    glm::vec2 pivot, glm::vec2 size, glm::vec3 at, glm::vec4 color,
                                    const char* sprite) {
  // Boxes are created in the active scene, which is why Install adds this component before it
  // marks the root as kept: root and boxes then start in the same scene.
  GameObject* box = gameObject().world().activeScene()->CreateObject(name, parent);
  auto* rect = box->AddComponent<RectTransform>();
  rect->anchorMin = anchorMin;
  rect->anchorMax = anchorMax;
  rect->pivot = pivot;
  rect->sizeDelta = size;
  box->transform().localPosition = at;
  auto* image = box->AddComponent<Image>();
  image->color = color;
  // Null leaves the image's default sprite, as the strips, shades and text holders do.
  if (sprite) image->sprite = sprite;
  return box;
}

// The text gets a child object of its own, apart from the parent's Image. The returned pointer
// lets OnCreate keep the labels that Update rewrites.
Text* ServiceOverlay::MakeLabel(GameObject* parent, const char* text, float size, glm::vec4 color) {
  GameObject* holder = gameObject().world().activeScene()->CreateObject("Label", parent);
  auto* label = holder->AddComponent<Text>();
  label->text = text;
  label->fontSize = size;
  label->color = color;
  return label;
}

// The position is an offset from the parent's centre, since anchors and pivot are all at the
// middle. The caller attaches the listener to the returned button.
Button* ServiceOverlay::MakeButton(GameObject* parent, const char* name, const char* label, glm::vec3 at,
                                   glm::vec2 size, glm::vec4 color) {
  GameObject* b = MakeBox(parent, name, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, size, at, color, "RoundedRect");
  MakeLabel(b, label, 52.f, kOverlayInk);
  return b->AddComponent<Button>();
}

void ServiceOverlay::OnCreate() {
  GameObject* root = &gameObject();
  const glm::vec4 strip{0.16f, 0.18f, 0.22f, 0.96f};
  // Three canvas units per dp make the 50 dp strip 150 units high.
  const float bannerHeight = 50.f * kDpToCanvas;
  // Anchors and pivot at y = 1 hang the strip from the top edge; the bottom one mirrors this with
  // y = 0.
  GameObject* top = MakeBox(root, "Top Banner", {0.f, 1.f}, {1.f, 1.f}, {0.5f, 1.f}, {0.f, bannerHeight},
                            glm::vec3(0.f), strip, nullptr);
  MakeLabel(top, "Advertisement (test)", 40.f, glm::vec4(0.85f, 0.87f, 0.9f, 1.f));
  GameObject* bottom = MakeBox(root, "Bottom Banner", {0.f, 0.f}, {1.f, 0.f}, {0.5f, 0.f}, {0.f, bannerHeight},
                               glm::vec3(0.f), strip, nullptr);
  MakeLabel(bottom, "Advertisement (test)", 40.f, glm::vec4(0.85f, 0.87f, 0.9f, 1.f));
  topBanner = top;
  bottomBanner = bottom;

  // The full-screen placeholder: it takes every press, so nothing below it is touched.
  GameObject* full = MakeBox(root, "Full Screen Ad", {0.f, 0.f}, {1.f, 1.f}, {0.5f, 0.5f}, glm::vec2(0.f),
                             glm::vec3(0.f), glm::vec4(0.08f, 0.09f, 0.12f, 0.97f), nullptr);
  GameObject* title = MakeBox(full, "Title", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {900.f, 160.f},
                              {0.f, 160.f, 0.f}, glm::vec4(0.f), nullptr);
  // This transparent image only gives the label its area, so it is kept out of press handling.
  title->GetComponent<Image>()->raycastTarget = false;
  fullScreenTitle = MakeLabel(title, "", 72.f, glm::vec4(1.f));
  GameObject* count = MakeBox(full, "Countdown", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {900.f, 120.f},
                              {0.f, 0.f, 0.f}, glm::vec4(0.f), nullptr);
  count->GetComponent<Image>()->raycastTarget = false;
  countdown = MakeLabel(count, "", 56.f, glm::vec4(0.8f, 0.82f, 0.86f, 1.f));
  // Anchored and pivoted at the top right corner, so the offset is an inset: the button ends 40
  // units from the right edge and starts 60 below the top.
  GameObject* close = MakeBox(full, "Close", {1.f, 1.f}, {1.f, 1.f}, {1.f, 1.f}, {140.f, 140.f}, {-40.f, -60.f, 0.f},
                              glm::vec4(1.f, 1.f, 1.f, 0.92f), "Circle");
  MakeLabel(close, "\u2715", 64.f, kOverlayInk);
  // The kit is looked up when pressed, not captured, so the listener holds no pointer that could
  // outlive it and does nothing if there is no kit.
  close->AddComponent<Button>()->onClick.AddListener([] {
    if (AdPresentation* kit = Services().adPresentation()) kit->CloseFullScreenAd();
  });
  fullScreen = full;

  // The store's question.
  GameObject* shade = MakeBox(root, "Confirm Purchase", {0.f, 0.f}, {1.f, 1.f}, {0.5f, 0.5f}, glm::vec2(0.f),
                              glm::vec3(0.f), glm::vec4(0.f, 0.f, 0.f, 0.55f), nullptr);
  // The card reaches 440 units sideways and 280 up and down from its centre. The question covers y
  // -20 to 240 and the buttons y -225 to -95, with 60 units between Buy and Cancel, so nothing
  // overlaps.
  GameObject* card = MakeBox(shade, "Card", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {880.f, 560.f}, glm::vec3(0.f),
                             kOverlayCard, "RoundedRect");
  GameObject* question = MakeBox(card, "Question", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {800.f, 260.f},
                                 {0.f, 110.f, 0.f}, glm::vec4(0.f), nullptr);
  question->GetComponent<Image>()->raycastTarget = false;
  confirmText = MakeLabel(question, "", 52.f, kOverlayInk);
  MakeButton(card, "Buy", "Buy", {190.f, -160.f, 0.f}, {320.f, 130.f}, glm::vec4(0.95f, 0.72f, 0.35f, 1.f))
      ->onClick.AddListener([] {
        if (PurchaseConfirmation* store = Services().purchaseConfirmation()) store->AnswerConfirmation(true);
      });
  MakeButton(card, "Cancel", "Cancel", {-190.f, -160.f, 0.f}, {320.f, 130.f}, glm::vec4(0.88f, 0.86f, 0.82f, 1.f))
      ->onClick.AddListener([] {
        if (PurchaseConfirmation* store = Services().purchaseConfirmation()) store->AnswerConfirmation(false);
      });
  // The shade is the parent of the card, so switching this one object shows or hides the whole
  // question.
  confirm = shade;

  // Hidden until an Update finds something to show.
  for (GameObject* g : {top, bottom, full, shade}) g->SetActive(false);
}

void ServiceOverlay::Update() {
  bool topShown = false, bottomShown = false;
  const FullScreenAdView* ad = nullptr;
  if (AdPresentation* kit = Services().adPresentation()) {
    // Several banners may be visible at once, and one at a position is enough to show its strip.
    // Any position other than Top counts as bottom.
    for (const BannerStrip& b : kit->visibleBanners()) (b.position == AdPosition::Top ? topShown : bottomShown) = true;
    ad = kit->fullScreenAd();
  }
  // SetActive is called only when the state differs, so an unchanged overlay isn't switched again
  // on each Update. The reference is tested first in case its object is gone.
  if (topBanner && topBanner->activeSelf() != topShown) topBanner->SetActive(topShown);
  if (bottomBanner && bottomBanner->activeSelf() != bottomShown) bottomBanner->SetActive(bottomShown);
  if (fullScreen && fullScreen->activeSelf() != (ad != nullptr)) fullScreen->SetActive(ad != nullptr);
  if (ad) {
    const bool rewarded = ad->kind == AdKind::Rewarded;
    if (fullScreenTitle) fullScreenTitle->text = rewarded ? "Rewarded video (test)" : "Advertisement (test)";
    if (countdown) {
      // Rounded up so that 0 appears only when no time is left: 4.2 shows 5 and 0.1 shows 1. A
      // negative remainder counts as 0.
      const int left = static_cast<int>(std::ceil(std::max(ad->secondsLeft, 0.f)));
      // The kit's watchedToEnd flag, not the countdown reaching 0, decides when the text changes
      // to the closing prompt.
      countdown->text = ad->watchedToEnd ? (rewarded ? "Reward earned: close to go on" : "Close to go on")
                                         : (rewarded ? "Reward in " : "Ends in ") + std::to_string(left) + " s";
    }
  }
  const PendingConfirmation* pending = nullptr;
  // Without a store, pending stays null and the question is hidden, just as a missing kit hides
  // the ads.
  if (PurchaseConfirmation* store = Services().purchaseConfirmation()) pending = store->pendingConfirmation();
  if (confirm && confirm->activeSelf() != (pending != nullptr)) confirm->SetActive(pending != nullptr);
  if (pending && confirmText) confirmText->text = "Buy " + pending->title + " for " + pending->price + "?";
}

HP_COMPONENT(ServiceOverlay);

}  // namespace hp
