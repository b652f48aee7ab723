// SelectedPart: the earned pieces and the arrival of the new one.
#include "game/menus/selected_part.h"

#include <string>

#include "game/flow/gameplay_controller.h"
#include "platform/anim/tweens.h"
#include "platform/core/log.h"

namespace hp {

// Shows the pieces earned earlier and brings in the new one, both chosen by the static PartNumber,
// which must be set before Start runs.
void SelectedPart::Start() {
  activate();
  PlayAnim();
}

void SelectedPart::activate() {
  enablepart = PartNumber;
  // A frame with fewer pieces than the number asks for shows those it has.
  if (enablepart > static_cast<int>(Staticpic.size())) {
    Log::Warning("SelectedPart on " + gameObject().Path() + ": piece " + std::to_string(PartNumber + 1) +
                 " is past its " + std::to_string(Staticpic.size()) + " resting pieces");
    enablepart = static_cast<int>(Staticpic.size());
  }
  // Counts down on the clamped copy, so PartNumber stays intact for PlayAnim: with 3, pieces 2, 1
  // and 0 are shown and piece 3 is left to arrive.
  while (enablepart > 0) {
    if (Ref<GameObject>& piece = Staticpic[static_cast<std::size_t>(enablepart - 1)]) piece->SetActive(true);
    --enablepart;
  }
}

void SelectedPart::PlayAnim() {
  if (GameplayController* gc = GameplayController::instance.get())
    if (gc->pieceHitClip) gc->pieceHitClip->Play();
  // The sound has already played by now, so a number out of range loses only the arriving piece.
  if (PartNumber < 0 || PartNumber >= static_cast<int>(pic.size())) {
    Log::Warning("SelectedPart on " + gameObject().Path() + ": no arriving piece " + std::to_string(PartNumber + 1) +
                 " (it has " + std::to_string(pic.size()) + ")");
    return;
  }
  Ref<GameObject>& piece = pic[static_cast<std::size_t>(PartNumber)];
  if (!piece) return;
  piece->SetActive(true);
  if (Tweens* tweens = piece->GetComponent<Tweens>()) tweens->Restart(kArriveTween);
}

HP_COMPONENT(SelectedPart);

}  // namespace hp
