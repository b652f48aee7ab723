// The story frames of the shipped level scene: each shows its story's picture with the pieces
// earned before and brings in the new one, and its pieces sit where the cut puts them.
#include <gtest/gtest.h>

#include <set>

#include "game/menus/selected_part.h"
#include "game/menus/story_pictures.h"
#include "platform/anim/tweens.h"
#include "platform/ui/ui_module.h"
#include "platform/ui/widgets.h"
#include "tests/flow/level_scene_fixture.h"

namespace hp::test {
namespace {

using menus::kStoryPictureSize;
using menus::StoryPieceCount;

// Loads the shipped level scene and checks its story frames, from their structure at load to the
// piece that flies in after a completion. The level and story are written into the GameManager by
// a hook that runs when the scene is built, so the hook has to be set before the load.
// SelectedPart::PartNumber, a static shared by the frames, decides which pieces rest and which one
// arrives, and is set before a frame is switched on. Pieces are then found by their scene paths,
// with story and piece numbers counted from 1.
void FrameSelectOnLoad(TestEngine& engine, int level, int story) {
  engine->scenes().onBuilt = [level, story](Scene& s) {
    for (auto& o : s.objects())
      if (auto* gm = o->GetComponent<GameManager>()) {
        gm->selectedLevel = level;
        gm->selectedStory = story;
      }
  };
}

std::string FramePath(int story) { return "/UI/Story " + std::to_string(story) + " Frame"; }

class StoryFrames : public FlowTest {
 protected:
  // Every load issue is reported as a failure of its own before the assertion, so one run lists
  // them all.
  void Load(int level = 1, int story = 1) {
    FrameSelectOnLoad(engine(), level, story);
    std::vector<LoadIssue> issues = engine()->scenes().LoadNow("Level Game");
    for (auto& i : issues) ADD_FAILURE() << i.ToString();
    ASSERT_TRUE(issues.empty());
  }
  // Piece(2, "Arriving", 4) looks up "/UI/Story 2 Frame/Frame/Picture/Arriving/Piece 4". The group
  // is "Pieces" for those at rest or "Arriving" for those that fly in.
  GameObject* Piece(int story, const char* group, int piece) {
    return engine().world().FindPath(FramePath(story) + "/Frame/Picture/" + group + "/Piece " + std::to_string(piece));
  }
  // The pieces (1-based) of that group that are switched on.
  std::vector<int> Shown(int story, const char* group) {
    std::vector<int> on;
    // Reads each piece's own flag, so the answer doesn't depend on whether the frame around it is
    // shown. A piece that isn't found counts as off.
    for (int p = 1; p <= StoryPieceCount(story); ++p)
      if (GameObject* g = Piece(story, group, p); g && g->activeSelf()) on.push_back(p);
    return on;
  }
};

TEST_F(StoryFrames, EveryStoryHasACompleteFrameOfItsPictureAndPieces) {
  Load();
  World& world = engine().world();
  for (int s = 1; s <= menus::kStoryCount; ++s) {
    SCOPED_TRACE("story " + std::to_string(s));
    GameObject* frame = world.FindPath(FramePath(s));
    ASSERT_TRUE(frame);
    EXPECT_FALSE(frame->activeSelf()) << "shown only by the completion";
    auto* part = frame->GetComponent<SelectedPart>();
    ASSERT_TRUE(part);
    const int n = StoryPieceCount(s);
    // Both lists hold one entry for each piece, with piece p at index p - 1.
    ASSERT_EQ(part->pic.size(), static_cast<std::size_t>(n));
    ASSERT_EQ(part->Staticpic.size(), static_cast<std::size_t>(n));
    auto* ghost = world.FindPath(FramePath(s) + "/Frame/Picture/Ghost")->GetComponent<Image>();
    EXPECT_EQ(ghost->sprite.name, menus::StoryPictureName(s));
    for (int p = 1; p <= n; ++p) {
      SCOPED_TRACE("piece " + std::to_string(p));
      GameObject* resting = part->Staticpic[static_cast<std::size_t>(p - 1)].get();
      GameObject* arriving = part->pic[static_cast<std::size_t>(p - 1)].get();
      ASSERT_TRUE(resting && arriving);
      // Compares the objects themselves, so a list wired in the wrong order fails even if its
      // length is right.
      EXPECT_EQ(resting, Piece(s, "Pieces", p));
      EXPECT_EQ(arriving, Piece(s, "Arriving", p));
      for (GameObject* g : {resting, arriving}) {
        // Both versions start switched off; otherwise a frame would show pieces that weren't
        // earned.
        EXPECT_FALSE(g->activeSelf());
        ASSERT_TRUE(g->GetComponent<Image>());
        EXPECT_EQ(g->GetComponent<Image>()->sprite.name, menus::StoryPieceName(s, p));
      }
      auto* tweens = arriving->GetComponent<Tweens>();
      ASSERT_TRUE(tweens);
      EXPECT_TRUE(tweens->Has(SelectedPart::kArriveTween));
    }
  }
  EXPECT_EQ(world.FindPath(FramePath(6)), nullptr);
}

// Shown with every piece but the last resting and the last arrived, each piece covers the part
// of the picture's rectangle that its cut gives it.
TEST_F(StoryFrames, PiecesLandWhereTheCutPutsThem) {
  for (int s = 1; s <= menus::kStoryCount; ++s) {
    SCOPED_TRACE("story " + std::to_string(s));
    NewRun();
    Load(1, s);
    const int n = StoryPieceCount(s);
    // The number is a zero-based index: with 10 pieces it is 9, so pieces 1 to 9 rest and piece 10
    // arrives. It has to be set before the frame is switched on.
    SelectedPart::PartNumber = n - 1;
    engine().world().FindPath(FramePath(s))->SetActive(true);
    engine().Seconds(1.5f);  // the arrival is over
    UiModule& ui = UiModule::Current();
    glm::vec4 pic;
    ASSERT_TRUE(ui.ScreenRect(*engine().world().FindPath(FramePath(s) + "/Frame/Picture"), pic));
    const menus::PieceCut& cut = menus::StoryPieceCut(s);
    // Screen units for one picture pixel. The picture is square, so the scale from its width
    // serves both axes.
    const float px = pic.z / static_cast<float>(kStoryPictureSize);
    for (int p = 1; p <= n; ++p) {
      SCOPED_TRACE("piece " + std::to_string(p));
      // The last piece is looked up among the arriving ones, as its resting twin stays off.
      GameObject* g = Piece(s, p < n ? "Pieces" : "Arriving", p);
      ASSERT_TRUE(g && g->activeInHierarchy());
      glm::vec4 r;
      ASSERT_TRUE(ui.ScreenRect(*g, r));
      const menus::PieceRect& b = cut.Bounds(p - 1);
      // The cut's bounds are in picture pixels from the picture's corner. At a scale of 0.5, a
      // piece that starts at x = 100 is expected 50 units right of that corner.
      EXPECT_NEAR(r.x, pic.x + static_cast<float>(b.x) * px, 0.05f);
      EXPECT_NEAR(r.y, pic.y + static_cast<float>(b.y) * px, 0.05f);
      EXPECT_NEAR(r.z, static_cast<float>(b.w) * px, 0.05f);
      EXPECT_NEAR(r.w, static_cast<float>(b.h) * px, 0.05f);
    }
  }
}

TEST_F(StoryFrames, AFrameShowsTheEarnedPiecesAndBringsInTheNewOne) {
  struct Case {
    int story;
    int partNumber;
    std::vector<int> resting;  // 1-based
    std::vector<int> arriving;
  };
  // The part number equals the count of resting pieces while it is within the picture: 3 leaves
  // pieces 1, 2 and 3 at rest and brings in piece 4.
  const Case cases[] = {
      {1, 0, {}, {1}},
      {2, 3, {1, 2, 3}, {4}},
      {4, 6, {1, 2, 3, 4, 5, 6}, {7}},
      {5, 9, {1, 2, 3, 4, 5, 6, 7, 8, 9}, {10}},
      // A number past the picture shows what there is and brings in nothing.
      {3, 12, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("story " + std::to_string(c.story) + ", piece index " + std::to_string(c.partNumber));
    // Each row gets a new run and a fresh load, so pieces and sound counts from the row before
    // don't leak in.
    NewRun();
    Load(1, c.story);
    ASSERT_TRUE(GameplayController::instance);
    AudioSource* hit = GameplayController::instance->pieceHitClip.get();
    ASSERT_TRUE(hit);
    SelectedPart::PartNumber = c.partNumber;
    engine().world().FindPath(FramePath(c.story))->SetActive(true);
    engine().Frame();
    EXPECT_EQ(Shown(c.story, "Pieces"), c.resting);
    EXPECT_EQ(Shown(c.story, "Arriving"), c.arriving);
    // Expected once in every row, also in the one where no piece arrives.
    EXPECT_EQ(hit->playCount(), 1);
    for (int p : c.arriving) {
      GameObject* g = Piece(c.story, "Arriving", p);
      // Checked one frame after the frame opens, while the flight is still running; the 1.5
      // seconds that follow let it finish.
      EXPECT_TRUE(g->GetComponent<Tweens>()->IsPlaying(SelectedPart::kArriveTween));
      engine().Seconds(1.5f);
      // Rest is a zero local offset, full scale and full opacity, so a tween that stops short in
      // any of them is caught.
      EXPECT_NEAR(glm::distance(g->transform().localPosition, glm::vec3(0.f)), 0.f, 1e-3f) << "landed in its place";
      EXPECT_NEAR(g->transform().localScale.x, 1.f, 1e-3f);
      EXPECT_NEAR(g->GetComponent<Image>()->color.a, 1.f, 1e-3f);
    }
    // The other stories' frames stay hidden.
    for (int s = 1; s <= menus::kStoryCount; ++s)
      if (s != c.story) {
        EXPECT_FALSE(engine().world().FindPath(FramePath(s))->activeSelf());
      }
  }
}

// A first completion of a level shows its story's frame with the piece the level earns, then
// the completion panel.
TEST_F(StoryFrames, AFirstCompletionBringsInTheLevelsPiece) {
  // Level 3 is the third of story 1, so levels 1 and 2 account for the resting pieces and piece 3
  // is the new one.
  Load(3, 1);
  engine().Frame();
  GameplayController::instance->LevelComplete();
  // The frame only comes up after the controller's own delay, so the test waits just past it.
  engine().Seconds(GameplayController::instance->waitBeforeShowingCompletePanel + 0.1f);
  EXPECT_TRUE(engine().world().FindPath(FramePath(1))->activeSelf());
  EXPECT_EQ(Shown(1, "Pieces"), (std::vector<int>{1, 2}));
  EXPECT_EQ(Shown(1, "Arriving"), std::vector<int>{3});
  // Long enough for the frame to have its turn and give way to the completion panel; the two
  // checks below prove the handover.
  engine().Seconds(3.f);
  EXPECT_FALSE(engine().world().FindPath(FramePath(1))->activeSelf());
  EXPECT_TRUE(engine().world().FindPath("/UI/Complete Panel")->activeSelf());
}

}  // namespace
}  // namespace hp::test
