// Small pictures that a scene read in the background names are made on the load's worker while
// a window draws, so that the frames that first show them do not paint them; headless, and for
// pictures nobody asked to have made ahead, nothing is made until something draws them.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "platform/render/pictures.h"
#include "platform/ui/sprites.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_engine.h"

namespace hp {
namespace {
namespace fs = std::filesystem;

// A registered picture that counts how often, and where, it is made. The counts are shared with
// the registry, which keeps the maker after the test.
struct AheadPicture {
  struct Counts {
    std::atomic<int> made{0};
    std::atomic<bool> offTheMainThread{false};
  };
  std::string name;
  std::shared_ptr<Counts> counts = std::make_shared<Counts>();
  void Register(std::thread::id mainThread) {
    Pictures::Register(name, [counts = counts, mainThread] {
      ++counts->made;
      if (std::this_thread::get_id() != mainThread) counts->offTheMainThread = true;
      return UiSprites::Paint(4, 4, [](float, float) { return 1.f; });
    });
  }
  int made() const { return counts->made; }
};

TEST(PicturesAhead, ABackgroundReadMakesTheNamedSmallPicturesOnItsWorkerOnlyWhileAWindowDraws) {
  struct Case {
    const char* what;
    bool windowDraws;
  };
  for (const Case& c : {Case{"with a window", true}, Case{"headless", false}}) {
    SCOPED_TRACE(c.what);
    const std::string tag = c.windowDraws ? "Drawn" : "Headless";
    AheadPicture asked{"Ahead Glyph " + tag}, big{"Ahead Story " + tag}, unnamed{"Ahead Unnamed " + tag};
    for (AheadPicture* p : {&asked, &big, &unnamed}) p->Register(std::this_thread::get_id());
    UiSprites::MakeAheadWhenNamed({asked.name, unnamed.name});  // `big` is left to its screen

    test::TempDir temp;
    for (const char* d : {"scenes", "prefabs", "levels"}) fs::create_directories(temp.path() / d);
    std::ofstream(temp.path() / "scenes/Menu.json") << R"({"objects": [{"name": "Menu"}]})";
    std::ofstream(temp.path() / "scenes/Level.json")
        << R"({"objects": [{"name": ")" << asked.name << R"("}, {"name": ")" << big.name << R"("}]})";
    if (c.windowDraws) UiSprites::CountDrawingWindow(1);
    {
      test::TestEngine engine(temp.path());
      ASSERT_TRUE(engine->scenes().LoadNow("Menu").empty());
      auto load = SceneManager::LoadSceneAsync("Level");
      load->allowSceneActivation = false;
      for (int i = 0; i < 2000 && load->progress() < 0.9f; ++i) {
        engine.Frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      ASSERT_GE(load->progress(), 0.9f);
      EXPECT_EQ(asked.made(), c.windowDraws ? 1 : 0);
      EXPECT_EQ(asked.counts->offTheMainThread, c.windowDraws);
      EXPECT_EQ(big.made(), 0);
      EXPECT_EQ(unnamed.made(), 0);
      // Made once either way: what was made ahead is what the first draw gets.
      ASSERT_NE(Pictures::Find(asked.name), nullptr);
      EXPECT_EQ(asked.made(), 1);
    }
    if (c.windowDraws) UiSprites::CountDrawingWindow(-1);
  }
}

}  // namespace
}  // namespace hp
