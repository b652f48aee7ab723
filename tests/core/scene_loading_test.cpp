// Scene files: fields of every kind, prefabs, level slots, references in the second pass, and
// errors that name file, object and field and leave the running scene as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <mutex>
#include <random>

#include "platform/scene/callback_list.h"
#include "platform/scene/load_ahead.h"
#include "platform/ui/item_carousel.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_engine.h"

namespace hp {
namespace {
namespace fs = std::filesystem;

// A plain struct, not a component, that Board holds in an array. Its own Describe lets the loader
// descend into each element, which is why a bad reference inside it is reported by a path such as
// Board.spots[0].marker.
struct Spot {
  Ref<GameObject> marker;
  float height = 0.f;
  static void Describe(ClassInfo<Spot>& c) {
    c.Field("marker", &Spot::marker);
    c.Field("height", &Spot::height);
  }
};

// The component the scene files in these tests fill in. It has one field for each kind of value
// they write, so a new kind of field needs a member here, a line in Describe and a value in the
// big scene below.
class Board : public Behaviour {
 public:
  // Counts OnCreate calls over every Board in the process, so a test can tell that a refused scene
  // never got as far as its hooks. Being static it outlives a test, and the fixture has to reset
  // it.
  static inline int created = 0;
  int count = 0;
  float speed = 1.5f;
  bool flag = false;
  std::string label = "none";
  glm::vec3 offset{0.f};
  std::vector<int> numbers;
  std::vector<Ref<GameObject>> markers;
  std::vector<Spot> spots;
  // A reference to a component, though the scene file writes only the path of an object; the
  // loader finds the Board on that object.
  Ref<Board> other;
  CallbackList onDone;
  std::shared_ptr<ItemCarouselData> data;
  void OnCreate() override { ++created; }
  void Bump() { ++count; }
  // Takes an argument, so a callback entry that names it must carry "arg". An entry without one is
  // a load error, while Bump can be named alone.
  void Add(int n) { count += n; }
  static void Describe(ClassInfo<Board>& c) {
    // The strings given here are the keys that scene files use. A key that is not in this list,
    // such as "cuont", makes the load fail instead of being skipped.
    c.Field("count", &Board::count);
    c.Field("speed", &Board::speed);
    c.Field("flag", &Board::flag);
    c.Field("label", &Board::label);
    c.Field("offset", &Board::offset);
    c.Field("numbers", &Board::numbers);
    c.Field("markers", &Board::markers);
    c.Field("spots", &Board::spots);
    c.Field("other", &Board::other);
    c.Field("onDone", &Board::onDone);
    c.Field("data", &Board::data);
    c.Operation("Bump", &Board::Bump);
    c.Operation("Add", &Board::Add);
  }
};
HP_COMPONENT(Board);

// A small assets folder written by the test itself.
class AssetsFolder {
 public:
  AssetsFolder() {
    // The folders must exist before Write is called, because opening an ofstream does not create
    // missing directories and Write does not check the stream.
    for (const char* d : {"scenes", "prefabs", "levels"}) fs::create_directories(root / d);
  }
  // The temporary stream is closed at the end of the statement, so the text is on disk before an
  // engine reads it. Writing the same path again replaces the old contents.
  void Write(const std::string& rel, const std::string& text) { std::ofstream(root / rel) << text; }
  test::TempDir temp;
  // Initialised from temp, so it must stay declared after it: members are built in the order of
  // their declaration.
  fs::path root = temp.path();
};

struct SceneLoading : ::testing::Test {
  // Runs before each test, so the counts of hooks do not depend on which tests ran earlier.
  void SetUp() override { Board::created = 0; }
  AssetsFolder assets;
};

TEST_F(SceneLoading, ReadsEveryKindOfFieldPrefabsAndLevelSlots) {
  assets.Write("scenes/Main.json", R"({
    "objects": [
      {"name": "Root", "position": [1, 2, 3], "components": [{"type": "Board", "count": 2, "speed": 0.25, "flag": true,
        "label": "hi", "offset": [1, 2, 3], "numbers": [4, 5], "other": "/Root",
        "spots": [{"marker": "/Root/Kid", "height": 2}], "data": "Shared",
        "onDone": [{"target": "/Root", "component": "Board", "operation": "Add", "arg": 5},
                   {"target": "/Root/Kid", "operation": "SetActive", "arg": false}]}],
       "children": [{"name": "Kid"}]},
      {"name": "Holder", "children": [{"prefab": "Marker", "name": "Placed", "position": [5, 0, 0]}]}
    ],
    "levels": [2]
  })");
  // The place that uses this prefab gives its own name and position, which win over the prefab's.
  // The tag and the child are not mentioned there and come from here.
  assets.Write("prefabs/Marker.json",
               R"({"name": "Marker", "tag": "Walkable", "children": [{"name": "Tip", "position": [0, 1, 0]}]})");
  // The level fills slots in components of the main scene. "Board.markers" is stored at the index
  // of the level number, so level 2 grows the empty list to three elements and fills the last.
  // "Board.numbers[]" appends instead, turning 4, 5 into 4, 5, 7. The path "./Start" is taken from
  // the level's own root.
  assets.Write("levels/level-02.json", R"({"level": 2, "root": {"name": "Level 2", "children": [{"name": "Start"}]},
    "slots": {"Board.markers": "./Start", "Board.numbers[]": 7}})");
  test::TestEngine engine(assets.root);
  // LoadNow returns the list of issues, so an empty list means that the scene was loaded.
  ASSERT_TRUE(engine->scenes().LoadNow("Main").empty());
  auto* board = engine.world().FindPath("/Root")->GetComponent<Board>();
  ASSERT_NE(board, nullptr);
  EXPECT_EQ(board->count, 2);
  EXPECT_FLOAT_EQ(board->speed, 0.25f);
  EXPECT_TRUE(board->flag);
  EXPECT_EQ(board->label, "hi");
  EXPECT_EQ(board->offset, glm::vec3(1, 2, 3));
  EXPECT_EQ(board->numbers, (std::vector<int>{4, 5, 7}));
  // The component refers to the object it sits on, which works only if references are resolved
  // after the objects exist.
  EXPECT_EQ(board->other.get(), board);
  ASSERT_EQ(board->spots.size(), 1u);
  EXPECT_EQ(board->spots[0].marker.get(), engine.world().FindPath("/Root/Kid"));
  ASSERT_EQ(board->markers.size(), 3u);  // indexed by level number; element 0 unused
  EXPECT_FALSE(board->markers[0]);
  EXPECT_EQ(board->markers[2].get(), engine.world().FindPath("/Level 2/Start"));
  // Compares pointers: the name in the file must give the same shared object that Assets hands
  // out, not an equal copy.
  EXPECT_EQ(board->data, hp::Assets::Get<ItemCarouselData>("Shared"));

  GameObject* placed = engine.world().FindPath("/Holder/Placed");
  ASSERT_NE(placed, nullptr);
  EXPECT_EQ(placed->tag, "Walkable");
  EXPECT_NEAR(placed->transform().position().x, 5.f, 1e-5f);
  EXPECT_NE(placed->Find("Tip"), nullptr);

  // Runs both entries of the list. Add with 5 takes count from 2 to 7, and the entry without a
  // component acts on the object itself and switches Kid off. Kid is still found by its path
  // afterwards, although it is inactive.
  board->onDone.Invoke();
  EXPECT_EQ(board->count, 7);
  EXPECT_FALSE(engine.world().FindPath("/Root/Kid")->activeSelf());
}

TEST_F(SceneLoading, ProblemsNameTheFileObjectAndField) {
  struct Case {
    const char* scene;
    const char* file;
    const char* object;
    const char* field;
    const char* message;
  };
  // Each row breaks one thing and gives the place where it must be reported. Array elements are
  // counted from 0, so the 2.5 in [1, 2.5] is Board.numbers[1]. Where no single object is to
  // blame, as with broken JSON or a missing prefab or level file, object and field are empty.
  const Case cases[] = {
      {R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})", "scenes/Bad.json", "/A", "Nope",
       "unknown component"},
      {R"({"objects": [{"name": "A", "components": [{"type": "Board", "cuont": 1}]}]})", "scenes/Bad.json", "/A",
       "Board.cuont", "no field"},
      {R"({"objects": [{"name": "A", "components": [{"type": "Board", "count": "three"}]}]})", "scenes/Bad.json", "/A",
       "Board.count", "expected an integer"},
      {R"({"objects": [{"name": "A", "components": [{"type": "Board", "numbers": [1, 2.5]}]}]})", "scenes/Bad.json",
       "/A", "Board.numbers[1]", "expected an integer"},
      {R"({"objects": [{"name": "A", "components": [{"type": "Board", "other": "/Gone"}]}]})", "scenes/Bad.json", "/A",
       "Board.other", "no object at \"/Gone\""},
      {R"({"objects": [{"name": "A", "children": [{"name": "B", "components": [{"type": "Board", "spots": [{"marker": "/A/C"}]}]}]}]})",
       "scenes/Bad.json", "/A/B", "Board.spots[0].marker", "no object"},
      {R"({"objects": [{"name": "A", "components": [{"type": "Board", "onDone": [{"target": "/A", "component": "Board", "operation": "Bunp"}]}]}]})",
       "scenes/Bad.json", "/A", "Board.onDone[0]", "no operation \"Bunp\""},
      {R"({"objects": [{"name": "A", "components": [{"type": "Board", "onDone": [{"target": "/A", "component": "Board", "operation": "Add"}]}]}]})",
       "scenes/Bad.json", "/A", "Board.onDone[0]", "takes an int"},
      {R"({"objects": [{"name": "A", "chidren": []}]})", "scenes/Bad.json", "/A", "chidren", "unknown object key"},
      {R"({"objects": [{"prefab": "Missing"}]})", "scenes/Bad.json", "", "", "prefabs/Missing.json"},
      {R"({"objects": [{"name": "A",}]})", "scenes/Bad.json", "", "", "not valid JSON"},
      {R"({"objects": [], "levels": [3]})", "scenes/Bad.json", "", "", "levels/level-03.json"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scene);
    assets.Write("scenes/Bad.json", c.scene);
    // A fresh engine for every row, so no objects or loaded files of an earlier row can affect the
    // next.
    test::TestEngine engine(assets.root);
    std::vector<LoadIssue> issues = engine->scenes().LoadNow("Bad");
    ASSERT_FALSE(issues.empty());
    bool found = false;
    // One matching issue is enough; a row may produce others as well. All four parts must match in
    // the same issue, so a right message at the wrong place does not count.
    for (auto& i : issues)
      found |= i.file == c.file && i.object == c.object && i.field == c.field &&
               i.ToString().find(c.message) != std::string::npos;
    EXPECT_TRUE(found) << issues[0].ToString();
  }
}

TEST_F(SceneLoading, ASceneWithAProblemIsNotLoadedAndNoHookRuns) {
  assets.Write("scenes/Good.json", R"({"objects": [{"name": "Keep", "components": [{"type": "Board"}]}]})");
  // The first object is valid and comes before the broken one, so a loader that ran hooks as it
  // went would already have raised the count.
  assets.Write("scenes/Bad.json", R"({"objects": [{"name": "Fine", "components": [{"type": "Board"}]},
                                                  {"name": "Broken", "components": [{"type": "Board", "other": "/Nowhere"}]}]})");
  test::TestEngine engine(assets.root);
  ASSERT_TRUE(engine->scenes().LoadNow("Good").empty());
  EXPECT_EQ(Board::created, 1);
  // The load is only requested here and is dealt with during the next frame, so the checks come
  // after Frame.
  SceneManager::LoadScene("Bad");
  engine.Frame();
  EXPECT_EQ(Board::created, 1);
  EXPECT_EQ(SceneManager::ActiveSceneName(), "Good");
  EXPECT_NE(engine.world().FindPath("/Keep"), nullptr);
}

TEST_F(SceneLoading, BackgroundLoadHoldsActivationAndReportsProgress) {
  assets.Write("scenes/Menu.json", R"({"objects": [{"name": "Menu"}]})");
  assets.Write("scenes/Level.json",
               R"({"objects": [{"name": "Lvl", "components": [{"type": "Board"}]}], "levels": [1]})");
  assets.Write("levels/level-01.json", R"({"level": 1, "root": {"name": "Level 1"}})");
  test::TestEngine engine(assets.root);
  ASSERT_TRUE(engine->scenes().LoadNow("Menu").empty());
  auto load = SceneManager::LoadSceneAsync("Level");
  load->allowSceneActivation = false;
  // The files are read on another thread, so the loop gives it real time with the sleep and stops
  // after 200 rounds instead of hanging. Progress stops at 0.9 while activation is held back.
  for (int i = 0; i < 200 && load->progress() < 0.9f; ++i) {
    engine.Frame();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_FLOAT_EQ(load->progress(), 0.9f);
  // More frames with the load ready but held must change nothing.
  engine.Frame(3);
  EXPECT_FALSE(load->isDone());
  EXPECT_EQ(SceneManager::ActiveSceneName(), "Menu");
  // With everything already read, one frame is enough to switch scenes and bring progress to 1.
  load->allowSceneActivation = true;
  engine.Frame();
  EXPECT_TRUE(load->isDone());
  EXPECT_FALSE(load->failed());
  EXPECT_FLOAT_EQ(load->progress(), 1.f);
  EXPECT_EQ(SceneManager::ActiveSceneName(), "Level");
  EXPECT_NE(engine.world().FindPath("/Level 1"), nullptr);
}

// What a background load's files name reaches the makers of slow content on the load's worker,
// before the scene can activate: the strings of the scene, its prefabs and its levels.
TEST_F(SceneLoading, BackgroundLoadHandsWhatItsFilesNameToTheMakersBeforeActivating) {
  struct Seen {
    std::mutex lock;
    std::map<fs::path, std::vector<std::string>> names;
  };
  // Static because the maker registered below is not removed when the test ends and may be called
  // by later loads, when a local would be gone.
  static Seen seen;
  // The static initialiser runs once in the process, so repeating the test does not register a
  // second maker.
  static const bool registered = [] {
    AddLoadAheadMaker([](const fs::path& dir, const std::vector<std::string>& names) {
      std::lock_guard guard(seen.lock);
      // Filed by assets folder, so loads of other tests, each with its own temporary folder,
      // cannot be taken for this one.
      seen.names[dir] = names;
    });
    return true;
  }();
  ASSERT_TRUE(registered);
  assets.Write("scenes/Menu.json", R"({"objects": [{"name": "Menu"}]})");
  assets.Write("prefabs/Jingle.json", R"({"name": "Jingle", "components": [{"type": "Board", "label": "chime"}]})");
  assets.Write("scenes/Level.json", R"({"objects": [{"name": "Lvl", "components": [{"type": "Board", "label": "hum"}]},
      {"prefab": "Jingle"}], "levels": [1]})");
  assets.Write("levels/level-01.json", R"({"level": 1, "root": {"name": "Level 1", "tag": "Drone"}})");
  test::TestEngine engine(assets.root);
  ASSERT_TRUE(engine->scenes().LoadNow("Menu").empty());
  auto load = SceneManager::LoadSceneAsync("Level");
  load->allowSceneActivation = false;
  std::vector<std::string> names;
  for (int i = 0; i < 1000 && names.empty(); ++i) {
    engine.Frame();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Taken after the sleep and dropped at the end of each round, so the worker is not kept
    // waiting while a frame runs or the test sleeps.
    std::lock_guard guard(seen.lock);
    if (auto it = seen.names.find(assets.root); it != seen.names.end()) names = it->second;
  }
  EXPECT_EQ(SceneManager::ActiveSceneName(), "Menu");
  // "hum" stands in the scene, "chime" in the prefab, and "Drone" and "Level 1" in the level file;
  // "Jingle" is both the prefab's name and the scene's reference to it.
  for (const char* name : {"hum", "chime", "Drone", "Level 1", "Jingle"})
    EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
  load->allowSceneActivation = true;
  engine.Frame();
  EXPECT_EQ(SceneManager::ActiveSceneName(), "Level");
}

TEST_F(SceneLoading, ReloadBuildsAFreshCopyOfTheActiveScene) {
  assets.Write("scenes/Main.json", R"({"objects": [{"name": "A", "components": [{"type": "Board", "count": 1}]}]})");
  test::TestEngine engine(assets.root);
  ASSERT_TRUE(engine->scenes().LoadNow("Main").empty());
  // Held as a Ref, not a raw pointer, because the reload destroys this Board and the test then
  // asks whether the reference has gone empty.
  Ref<Board> first = engine.world().FindPath("/A")->GetComponent<Board>();
  // A value that is not in the file. After the reload count must be 1 again, which shows that the
  // scene was rebuilt from its description.
  first->count = 50;
  SceneManager::ReloadActiveScene();
  engine.Frame();
  EXPECT_FALSE(first);
  EXPECT_EQ(engine.world().FindPath("/A")->GetComponent<Board>()->count, 1);
}

}  // namespace
}  // namespace hp
