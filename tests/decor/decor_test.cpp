// The decorative behaviours on objects of their own: colour switches and pulses, water bands,
// texture scroll, campfire flicker, bouncing and spinning.
#include <gtest/gtest.h>

#include <string>

#include "game/decor/material_effects.h"
#include "game/decor/motion_effects.h"
#include "platform/core/time.h"
#include "tests/support/test_engine.h"

namespace hp::test {
namespace {

// Puts each decorative component on a bare object in a fresh scene and compares what it writes
// (material colours, texture offset, light intensity, velocity, rotation) with values worked out
// in the test. The Decor fixture owns the engine and builds the renderers; the tests step frames,
// mostly through RunTo. As RunTo can stop up to a frame late, expected values are computed from
// Time::time() and not from the time asked for. PingPong has its own table because the pulse and
// water tests build their expected colours on it.
const glm::vec4 kRed{1.f, 0.f, 0.f, 1.f};
const glm::vec4 kGreen{0.f, 1.f, 0.f, 1.f};

// Alpha is compared too. A `tol` of 0 demands exact equality, for colours that are copied and not
// blended.
void ExpectColour(const glm::vec4& a, const glm::vec4& b, float tol, const std::string& what) {
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(a[i], b[i], tol) << what << " channel " << i;
}

class Decor : public ::testing::Test {
 protected:
  Decor() { engine.NewScene(); }
  // An object with a renderer of `slots` materials, coloured grey, blue, ... by slot.
  MeshRenderer* Renderer(const std::string& name, std::size_t slots) {
    auto* r = engine.world().activeScene()->CreateObject(name)->AddComponent<MeshRenderer>();
    r->materials.resize(slots);
    // Red grows by 0.1 a slot, so slot 2 starts at (0.2, 0, 1, 1) and a mix-up between two slots'
    // start colours shows.
    for (std::size_t i = 0; i < slots; ++i) r->materials[i].color = {0.1f * static_cast<float>(i), 0.f, 1.f, 1.f};
    return r;
  }
  // Runs until the scaled time is `t` (to a frame).
  void RunTo(float t) {
    while (Time::time() + 1e-4f < t) engine.Frame();
  }
  TestEngine engine;
};

// With length 2 the period is 4: 3 is past the peak and gives 4 - 3 = 1, and 5.5 is 1.5 into the
// second period and gives 1.5. Negative values mirror, and a length of 0 gives 0.
TEST(DecorPingPong, RisesAndFallsWithPeriodTwiceTheLength) {
  const struct {
    float v, len, expected;
  } rows[] = {{0.f, 2.f, 0.f}, {1.f, 2.f, 1.f},   {2.f, 2.f, 2.f},  {3.f, 2.f, 1.f},
              {4.f, 2.f, 0.f}, {5.5f, 2.f, 1.5f}, {-1.f, 2.f, 1.f}, {3.f, 0.f, 0.f}};
  for (const auto& r : rows) EXPECT_NEAR(PingPong(r.v, r.len), r.expected, 1e-5f) << r.v << " " << r.len;
}

TEST_F(Decor, AnInstantSwitchHoldsItsColourEveryFrameOnItsSlotsOnly) {
  MeshRenderer* r = Renderer("Tree", 5);
  auto* c = r->gameObject().AddComponent<ChangeMaterialsColor_Instant>();
  c->ChangeElement1 = true;
  c->ChangeElement4 = true;
  // The colour fields number one ahead of the switches: ChangeElement4 and EndColor5 both belong
  // to materials[4].
  c->EndColor5 = {1.f, 1.f, 0.f, 1.f};
  const glm::vec4 slot0 = r->materials[0].color;
  engine.Frame();
  ExpectColour(r->materials[1].color, kGreen, 0.f, "slot 1, the default green");
  ExpectColour(r->materials[4].color, {1.f, 1.f, 0.f, 1.f}, 0.f, "slot 4");
  ExpectColour(r->materials[0].color, slot0, 0.f, "slot 0 is not switched");
  r->materials[1].color = kRed;  // something else paints it
  engine.Frame();
  ExpectColour(r->materials[1].color, kGreen, 0.f, "written again");
}

TEST_F(Decor, ARendererShortOfSlotsIsReportedAndTheMissingSlotsSkipped) {
  std::vector<std::string> warnings;
  const int listener = Log::AddListener([&](const LogLine& l) {
    if (l.level == LogLevel::Warning) warnings.push_back(l.text);
  });
  MeshRenderer* r = Renderer("Short", 2);
  auto* c = r->gameObject().AddComponent<ChangeMaterialsColor_Instant>();
  c->ChangeElement1 = c->ChangeElement3 = true;
  r->gameObject().AddComponent<ChangeMaterialsColor_Pulse>()->ChangeElement4 = true;
  r->gameObject().AddComponent<Water_waves>();
  engine.Frame(3);
  // Removed before the assertions, since ASSERT_EQ can leave the test early and the listener
  // refers to the local `warnings`.
  Log::RemoveListener(listener);
  EXPECT_EQ(r->materials.size(), 2u) << "nothing written past the end";
  // Three components each lack a slot and several frames have run, so exactly three warnings means
  // none is repeated every frame.
  ASSERT_EQ(warnings.size(), 3u);
  EXPECT_NE(warnings[0].find("/Short"), std::string::npos) << warnings[0];
}

TEST_F(Decor, APulseSwingsEachSlotFromItsOwnStartColourToItsEndAndBack) {
  MeshRenderer* r = Renderer("Crystal", 5);
  auto* p = r->gameObject().AddComponent<ChangeMaterialsColor_Pulse>();
  p->ChangeElement2 = true;
  p->EndColor3 = kRed;
  const glm::vec4 start2 = r->materials[2].color, start0 = r->materials[0].color;
  engine.Frame();
  // Slot 0 was recorded at start too, although its switch was off then.
  r->materials[0].color = {0.5f, 0.5f, 0.5f, 1.f};
  p->ChangeElement0 = true;
  const struct {
    float t;
    float blend;  // 0: start colour, 1: end colour
  } rows[] = {{1.f, 0.5f}, {2.f, 1.f}, {3.f, 0.5f}, {4.f, 0.f}, {6.f, 1.f}, {8.f, 0.f}};
  for (const auto& row : rows) {
    RunTo(row.t);
    // At 3 s this is PingPong(3, 2) / 2 = 0.5, on the way back, where slot 2 is halfway from (0.2,
    // 0, 1, 1) to red: (0.6, 0, 0.5, 1).
    const float t = PingPong(Time::time(), 2.f) / 2.f;  // within a frame of row.blend
    EXPECT_NEAR(t, row.blend, 0.01f);
    ExpectColour(r->materials[2].color, start2 + (kRed - start2) * t, 1e-5f, "slot 2 at " + std::to_string(row.t));
    ExpectColour(r->materials[0].color, start0 + (kGreen - start0) * t, 1e-5f, "slot 0 at " + std::to_string(row.t));
  }
}

TEST_F(Decor, WaterBandsRunThroughOneCycleAThirdOfASwingApart) {
  MeshRenderer* r = Renderer("Water", 3);
  r->gameObject().AddComponent<Water_waves>();  // red to green over 2 s: bands 2/3 s apart
  RunTo(0.5f);
  const float T = Time::time();
  // At 0.5 s band 1 is 0.25 of the way to green, band 0 is PingPong(1.167, 2) / 2 = 0.58 and band
  // 2 is 0.92.
  auto at = [](float s) { return kRed + (kGreen - kRed) * (PingPong(s, 2.f) / 2.f); };
  ExpectColour(r->materials[1].color, at(T), 1e-5f, "band 1 leads with the time itself");
  ExpectColour(r->materials[0].color, at(T + 2.f / 3.f), 1e-5f, "band 0 a third later");
  ExpectColour(r->materials[2].color, at(T + 4.f / 3.f), 1e-5f, "band 2 two thirds later");
}

TEST_F(Decor, TheTextureScrollsDiagonallyWithTime) {
  MeshRenderer* r = Renderer("River", 1);
  // Only `x` is set, yet both offsets follow it: about 0.5 each after 2 s.
  r->gameObject().AddComponent<MaterialShader>()->x = 0.25f;
  RunTo(2.f);
  const float T = Time::time();
  EXPECT_FLOAT_EQ(r->materials[0].mainTextureOffset.x, T * 0.25f);
  EXPECT_FLOAT_EQ(r->materials[0].mainTextureOffset.y, T * 0.25f);
}

TEST_F(Decor, ACampfireFlickersWithinItsRangeTheSameWayOnEveryRun) {
  auto flicker = [](TestEngine& e) {
    e.NewScene();
    GameObject* fire = e.world().activeScene()->CreateObject("Campfire");
    Light* light = fire->AddComponent<Light>();
    fire->AddComponent<CampfireLightBounce>();
    std::vector<float> out;
    for (int i = 0; i < 120; ++i) {
      e.Frame();
      out.push_back(light->intensity);
    }
    return out;
  };
  const std::vector<float> a = flicker(engine);
  // A second engine beside the first: the sequences must match exactly, so the flicker may not
  // depend on what ran before.
  TestEngine other;
  const std::vector<float> b = flicker(other);
  EXPECT_EQ(a, b);
  float lo = 100.f, hi = -100.f;
  for (float v : a) {
    EXPECT_GE(v, 3.f);
    EXPECT_LE(v, 8.f);
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  }
  EXPECT_GT(hi - lo, 0.5f) << "it flickers";
}

TEST_F(Decor, EveryLandingGetsItsOwnRestartTwoAndAHalfSecondsLater) {
  GameObject* ball = engine.world().activeScene()->CreateObject("Ball");
  auto* rb = ball->AddComponent<Rigidbody>();
  rb->useGravity = false;
  auto* bounce = ball->AddComponent<Bounce>();
  engine.Frame();
  EXPECT_EQ(rb->velocity, glm::vec3(0.f, 2.f, 0.f));
  const glm::vec3 drift{5.f, -1.f, 0.f};
  // `drift` is nearly 6 away from the upward kick, and gravity is off, so a match means that
  // Bounce has just written the velocity.
  auto kicked = [&] { return glm::distance(rb->velocity, glm::vec3(0.f, 2.f, 0.f)) < 1e-4f; };
  Collision landing;
  // Landings at 0.5 s and 1.5 s.
  RunTo(0.5f);
  rb->velocity = drift;
  bounce->OnCollisionEnter(landing);
  EXPECT_TRUE(kicked()) << "sent back up at once";
  rb->velocity = drift;
  RunTo(1.5f);
  bounce->OnCollisionEnter(landing);
  // Wipes out the immediate kick of the second landing, so the loop below counts delayed restarts
  // only.
  rb->velocity = drift;
  std::vector<float> restarts;
  while (Time::time() < 5.f) {
    engine.Frame();
    if (kicked()) {
      restarts.push_back(Time::time());
      rb->velocity = drift;
    }
  }
  // Landings at 0.5 s and 1.5 s give restarts at 3 s and 4 s: the second landing neither cancels
  // nor postpones the first one's. The loop runs on to 5 s to catch any extra.
  ASSERT_EQ(restarts.size(), 2u);
  EXPECT_NEAR(restarts[0], 3.f, 0.05f);
  EXPECT_NEAR(restarts[1], 4.f, 0.05f);
}

TEST_F(Decor, ASpinnerTurnsAboutItsOwnZAxis) {
  GameObject* fan = engine.world().activeScene()->CreateObject("Fan");
  fan->transform().localRotation = glm::quat(glm::radians(glm::vec3(90.f, 0.f, 0.f)));  // its z now points down
  fan->AddComponent<Rotate>()->speed = 90;
  RunTo(1.f);
  const float turned = 90.f * Time::time();
  const glm::quat expected =
      glm::quat(glm::radians(glm::vec3(90.f, 0.f, 0.f))) * glm::angleAxis(glm::radians(turned), glm::vec3(0, 0, 1));
  // The spin is multiplied on the right, which turns about the object's own axis. The absolute
  // value is needed because q and -q are the same rotation.
  EXPECT_GT(std::abs(glm::dot(fan->transform().localRotation, expected)), 1.f - 1e-5f);
}

}  // namespace
}  // namespace hp::test
