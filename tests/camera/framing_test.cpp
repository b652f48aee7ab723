// Framing: a box fitted to a screen of any shape lies wholly inside the part the margins leave,
// touches that part's edges on the axis that binds, and is centred on the other.
#include "platform/camera/framing.h"

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/camera/virtual_camera.h"
#include "tests/support/test_engine.h"

namespace hp::test {
namespace {

struct FramingCase {
  const char* what;
  FrameBox box;
  float heading;  // degrees about y
  float pitch;    // degrees down
  float fov;
  float aspect;
  glm::vec4 margins;  // fractions: left, top, right, bottom
};

FrameBox FramingTestBox(glm::vec3 a, glm::vec3 b) {
  FrameBox box;
  box.AddBox(a, b);
  return box;
}

// The points' extent in normalised device coordinates, as the renderer projects them.
glm::vec4 FramingScreenExtent(const FramingCase& c, const glm::vec3& eye, const glm::quat& rot) {
  const glm::mat4 view = glm::lookAtLH(eye, eye + rot * glm::vec3(0, 0, 1), rot * glm::vec3(0, 1, 0));
  const glm::mat4 proj = glm::perspectiveLH_NO(glm::radians(c.fov), c.aspect, 0.1f, 500.f);
  glm::vec4 e{1e9f, 1e9f, -1e9f, -1e9f};  // min x, min y, max x, max y
  for (const glm::vec3& p : c.box.points) {
    const glm::vec4 clip = proj * view * glm::vec4(p, 1.f);
    EXPECT_GT(clip.w, 0.f) << c.what << ": a point behind the camera";
    const glm::vec2 ndc = glm::vec2(clip) / clip.w;
    e = {glm::min(e.x, ndc.x), glm::min(e.y, ndc.y), glm::max(e.z, ndc.x), glm::max(e.w, ndc.y)};
  }
  return e;
}

TEST(Framing, TheBoxFillsTheSafePartOfEveryScreenShape) {
  const FrameBox slab = FramingTestBox({-7.f, -2.75f, -4.f}, {7.f, 1.9f, 4.f});
  const FrameBox tower = FramingTestBox({-1.f, 0.f, -1.f}, {1.f, 9.f, 1.f});
  const FrameBox offCentre = FramingTestBox({30.f, -2.f, -3.f}, {42.f, 2.f, 5.f});
  FrameBox ell = FramingTestBox({-7.f, -0.5f, -4.f}, {7.f, 0.5f, -2.f});  // a long arm and a tall one at its end
  ell.Add(FramingTestBox({5.f, -0.5f, -4.f}, {7.f, 6.f, 4.f}));
  const glm::vec4 hud{0.05f, 0.12f, 0.05f, 0.13f};
  const FramingCase cases[] = {
      {"a slab on a 9:16 phone", slab, 25.f, 55.f, 50.f, 9.f / 16.f, hud},
      {"on a 9:20 phone", slab, 25.f, 55.f, 50.f, 1080.f / 2400.f, hud},
      {"on a 3:4 tablet", slab, 25.f, 55.f, 50.f, 1536.f / 2048.f, hud},
      {"in a landscape window", slab, 25.f, 55.f, 50.f, 1920.f / 1080.f, hud},
      {"seen end on from low down", slab, 90.f, 20.f, 50.f, 9.f / 16.f, hud},
      {"seen from straight above", slab, -140.f, 88.f, 50.f, 9.f / 16.f, hud},
      {"a tower, which binds upright", tower, 10.f, 30.f, 50.f, 1920.f / 1080.f, hud},
      {"a box far from the origin", offCentre, 200.f, 60.f, 35.f, 9.f / 16.f, hud},
      {"an L, whose box has empty corners", ell, 25.f, 55.f, 50.f, 1920.f / 1080.f, hud},
      {"no margins", slab, 25.f, 55.f, 60.f, 9.f / 16.f, glm::vec4(0.f)},
      {"lopsided margins", slab, 25.f, 55.f, 50.f, 9.f / 16.f, {0.f, 0.3f, 0.2f, 0.f}},
  };
  for (const FramingCase& c : cases) {
    const float pitch = glm::radians(c.pitch);
    const glm::quat rot = LookRotation(glm::angleAxis(glm::radians(c.heading), glm::vec3(0, 1, 0)) *
                                       glm::vec3(0.f, -std::sin(pitch), std::cos(pitch)));
    const glm::vec3 eye = FramePosition(c.box, rot, c.fov, c.aspect, c.margins);
    const glm::vec4 e = FramingScreenExtent(c, eye, rot);
    // The safe part in device coordinates: -1..1 less twice each margin fraction.
    const glm::vec4 safe{-1.f + 2.f * c.margins.x, -1.f + 2.f * c.margins.w, 1.f - 2.f * c.margins.z,
                         1.f - 2.f * c.margins.y};
    constexpr float eps = 1e-3f;
    EXPECT_GE(e.x, safe.x - eps) << c.what;
    EXPECT_GE(e.y, safe.y - eps) << c.what;
    EXPECT_LE(e.z, safe.z + eps) << c.what;
    EXPECT_LE(e.w, safe.w + eps) << c.what;
    const bool fillsWidth = e.x < safe.x + eps && e.z > safe.z - eps;
    const bool fillsHeight = e.y < safe.y + eps && e.w > safe.w - eps;
    EXPECT_TRUE(fillsWidth || fillsHeight) << c.what << ": the box could have come nearer";
    // The axis with room to spare has it shared out on both sides.
    if (!fillsWidth) {
      EXPECT_NEAR(e.x - safe.x, safe.z - e.z, 0.05f) << c.what;
    }
    if (!fillsHeight) {
      EXPECT_NEAR(e.y - safe.y, safe.w - e.w, 0.05f) << c.what;
    }
  }
}

TEST(Framing, MarginsFollowTheUiScaleAndNeverEatTheScreen) {
  CameraFraming f;
  f.margins = {60.f, 250.f, 60.f, 250.f};
  // The reference screen: the margins are as given.
  EXPECT_EQ(FrameMarginFractions(f, 1080, 1920),
            glm::vec4(60.f / 1080.f, 250.f / 1920.f, 60.f / 1080.f, 250.f / 1920.f));
  // A taller phone keeps the UI's size across the width: as many pixels as on the reference.
  EXPECT_FLOAT_EQ(FrameMarginFractions(f, 1080, 2400).y, 250.f / 2400.f);
  // A landscape window scales the UI to its height.
  const glm::vec4 wide = FrameMarginFractions(f, 1920, 1080);
  EXPECT_FLOAT_EQ(wide.y, 250.f / 1920.f);
  EXPECT_FLOAT_EQ(wide.x, 60.f * (1080.f / 1920.f) / 1920.f);
  f.margins = {5000.f, -10.f, 0.f, 5000.f};
  const glm::vec4 silly = FrameMarginFractions(f, 1080, 1920);
  EXPECT_FLOAT_EQ(silly.x, 1.f / 3.f);
  EXPECT_FLOAT_EQ(silly.y, 0.f);
  EXPECT_FLOAT_EQ(silly.w, 1.f / 3.f);
}

TEST(Framing, AnEmptyBoxOrABadPointLeavesNothingToFit) {
  FrameBox box;
  box.Add(glm::vec3(std::nanf(""), 0.f, 0.f));
  EXPECT_TRUE(box.empty);
  EXPECT_EQ(FramePosition(box, glm::quat(1, 0, 0, 0), 50.f, 0.5f, glm::vec4(0.f)), glm::vec3(0.f));
  box.Add(glm::vec3(1.f, 2.f, 3.f));
  EXPECT_FALSE(box.empty);
  EXPECT_EQ(box.min, box.max);
  EXPECT_EQ(box.points.size(), 1u);
}

// A kept fit answers only the question it was made for: a new box, turn, lens, screen or margin
// is fitted afresh, and asking again as before gives the fit as before.
TEST(Framing, AKeptFitIsRemadeWhenAnythingItWasMadeForChanges) {
  const FrameBox slab = FramingTestBox({-7.f, -2.75f, -4.f}, {7.f, 1.9f, 4.f});
  const FrameBox tower = FramingTestBox({-1.f, 0.f, -1.f}, {1.f, 9.f, 1.f});
  const glm::quat down = glm::angleAxis(glm::radians(40.f), glm::vec3(1, 0, 0));
  const glm::quat turned = glm::angleAxis(glm::radians(30.f), glm::vec3(0, 1, 0)) * down;
  const glm::vec4 margins{0.05f, 0.1f, 0.05f, 0.2f};
  struct Ask {
    const char* what;
    const FrameBox* box;
    std::uint64_t version;
    glm::quat rotation;
    float fov, aspect;
    glm::vec4 margins;
  };
  const Ask asks[] = {
      {"first", &slab, 1, down, 50.f, 0.5f, margins},
      {"the same again", &slab, 1, down, 50.f, 0.5f, margins},
      {"a new box", &tower, 2, down, 50.f, 0.5f, margins},
      {"turned", &tower, 2, turned, 50.f, 0.5f, margins},
      {"a wider lens", &tower, 2, turned, 60.f, 0.5f, margins},
      {"a wider screen", &tower, 2, turned, 60.f, 2.f, margins},
      {"no margins", &tower, 2, turned, 60.f, 2.f, glm::vec4(0.f)},
      {"the first box back", &slab, 3, down, 50.f, 0.5f, margins},
  };
  FrameFit fit;
  for (const Ask& a : asks)
    EXPECT_EQ(fit.Position(*a.box, a.version, a.rotation, a.fov, a.aspect, a.margins),
              FramePosition(*a.box, a.rotation, a.fov, a.aspect, a.margins))
        << a.what;
}

// A framed camera given a new box stands where the new box needs it.
TEST(Framing, AFramedCameraRefitsToANewBox) {
  TestEngine engine;
  auto& cam = *engine.NewScene().CreateObject("Shot")->AddComponent<VirtualCamera>();
  cam.transform().SetRotation(glm::angleAxis(glm::radians(40.f), glm::vec3(1, 0, 0)));
  cam.framing.enabled = true;
  cam.SetFrameBox(FramingTestBox({-7.f, -2.75f, -4.f}, {7.f, 1.9f, 4.f}));
  const glm::vec3 wide = cam.Pose().position;
  cam.SetFrameBox(FramingTestBox({-1.f, 0.f, -1.f}, {1.f, 2.f, 1.f}));
  EXPECT_GT(glm::distance(cam.Pose().position, wide), 1.f) << "kept the fit of the old box";
}

}  // namespace
}  // namespace hp::test
