// Run-time copies: fields and children copied, references inside the copy point into the copy,
// others stay, and the copy's hooks run as for any object that comes to life.
#include "platform/scene/instantiate.h"

#include <gtest/gtest.h>

#include "tests/support/test_engine.h"

namespace hp::test {
namespace {

// Carries one reference for each case of the copy: a target inside the copied subtree and one
// outside it. The two counters are left out of Describe. Had creates been carried over from the
// original, which stands at 1, the copy's own OnCreate would bring it to 2.
class CopyProbe : public Behaviour {
 public:
  int value = 0;
  Ref<GameObject> inside;
  Ref<GameObject> outside;
  int creates = 0, starts = 0;
  void OnCreate() override { ++creates; }
  void Start() override { ++starts; }
  static void Describe(ClassInfo<CopyProbe>& c) {
    c.Field("value", &CopyProbe::value);
    c.Field("inside", &CopyProbe::inside);
    c.Field("outside", &CopyProbe::outside);
  }
};
HP_COMPONENT(CopyProbe);

TEST(Instantiate, CopiesFieldsChildrenAndPointsInnerReferencesIntoTheCopy) {
  TestEngine engine;
  GameObject *card = nullptr, *shine = nullptr, *other = nullptr;
  CopyProbe* probe = nullptr;
  engine.BuildScene("Test", [&](Scene& s) {
    other = s.CreateObject("Other");
    card = s.CreateObject("Card");
    card->tag = "Player";
    shine = s.CreateObject("Shine", card);
    // A local offset of one unit up. With the copy placed at (5, 0, 0) and not rotated, its child
    // must end at (5, 1, 0) in the world.
    shine->transform().localPosition = {0.f, 1.f, 0.f};
    probe = card->AddComponent<CopyProbe>();
    probe->value = 7;
    probe->inside = shine;
    probe->outside = other;
  });
  // Lets the original go through its own Start before it is copied.
  engine.Frame();
  // The glm constructor takes w first, so this is the identity rotation.
  GameObject* copy = Instantiate(*card, {5.f, 0.f, 0.f}, glm::quat(1.f, 0.f, 0.f, 0.f));
  ASSERT_NE(copy, nullptr);
  auto* p = copy->GetComponent<CopyProbe>();
  ASSERT_NE(p, nullptr);
  // Checked before the next frame, so OnCreate has to run within the Instantiate call, while Start
  // waits for the frame below.
  EXPECT_EQ(p->creates, 1) << "OnCreate once, after the fields are in place";
  EXPECT_EQ(p->value, 7);
  EXPECT_EQ(copy->tag, "Player");
  GameObject* copiedShine = copy->Find("Shine");
  ASSERT_NE(copiedShine, nullptr);
  EXPECT_EQ(p->inside.get(), copiedShine) << "a reference into the original's subtree follows the copy";
  EXPECT_EQ(p->outside.get(), other);
  EXPECT_NEAR(glm::distance(copiedShine->transform().position(), glm::vec3(5.f, 1.f, 0.f)), 0.f, 1e-5f);
  engine.Frame();
  EXPECT_EQ(p->starts, 1);
  // Copying must neither rerun the original's hooks nor redirect its references to the new child.
  EXPECT_EQ(probe->creates, 1) << "the original is untouched";
  EXPECT_EQ(probe->inside.get(), shine);
}

}  // namespace
}  // namespace hp::test
