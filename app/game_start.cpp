// Starting the game: presetting the selected story and level, and making the first scene's
// slow content ahead.
#include "app/game_start.h"

#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "platform/audio/clip_library.h"
#include "platform/audio/clips_ahead.h"
#include "platform/engine/engine.h"
#include "platform/reflect/type_registry.h"
#include "platform/render/pictures.h"

namespace hp {

// Presets a story and level on a built scene and, apart from that, makes the sounds and pictures a
// scene mentions ahead of time. The preset finds the component through reflection and writes
// through the fields' own decoders; the load hook repeats it for built scenes until one call
// succeeds. The other half walks the scene's JSON, and the prefabs and levels it refers to, on a
// separate thread, gathers their strings and hands on those the clip and picture libraries
// recognise.
bool PresetStoryAndLevel(Scene& scene, std::optional<int> story, std::optional<int> level) {
  const TypeInfo* gm = TypeRegistry::Find("GameManager");
  if (!gm) return false;
  for (auto& o : scene.objects())
    for (auto& c : o->components())
      if (gm->isInstance(c.get())) {
        // These values come from no file, so the option names stand in the context where a file
        // would. An option left empty leaves its field as it was.
        DecodeContext ctx;
        ctx.file = "--story/--level";
        if (story) gm->Field("selectedStory")->decode(gm->fromComponent(c.get()), *story, ctx);
        if (level) gm->Field("selectedLevel")->decode(gm->fromComponent(c.get()), *level, ctx);
        return true;
      }
  return false;
}

void PresetStoryAndLevelOnLoad(Engine& engine, std::optional<int> story, std::optional<int> level) {
  bool done = false;
  // The flag is captured by copy and the lambda is mutable, so it lives inside the stored callback
  // and outlasts this function.
  engine.scenes().onBuilt = [story, level, done](Scene& scene) mutable {
    if (!done) done = PresetStoryAndLevel(scene, story, level);
  };
}

namespace {

// Every string of a scene, prefab or level file, and of the prefabs and levels it names.
void StartSceneStrings(const std::filesystem::path& assets, const std::filesystem::path& file,
                       std::set<std::string>& filesSeen, std::vector<std::string>& out) {
  // A file seen before is skipped, which also ends the recursion when prefabs name each other.
  if (!filesSeen.insert(file.string()).second) return;
  std::ifstream in(file);
  const Json doc = Json::parse(in, nullptr, false);
  if (doc.is_discarded()) return;  // the scene load reports it
  std::vector<const Json*> todo{&doc};
  while (!todo.empty()) {
    const Json* j = todo.back();
    todo.pop_back();
    if (j->is_string()) {
      out.push_back(j->get<std::string>());
    } else if (j->is_structured()) {
      if (j->is_object()) {
        if (auto prefab = j->find("prefab"); prefab != j->end() && prefab->is_string())
          StartSceneStrings(assets, assets / "prefabs" / (prefab->get<std::string>() + ".json"), filesSeen, out);
        if (auto levels = j->find("levels"); j == &doc && levels != j->end() && levels->is_array())
          for (const Json& n : *levels)
            if (n.is_number_integer())
              StartSceneStrings(assets, assets / SceneLoader::LevelFile(n.get<int>()), filesSeen, out);
      }
      for (const Json& child : *j) todo.push_back(&child);
    }
  }
}

}  // namespace

std::future<void> MakeAheadWhatTheSceneNames(std::filesystem::path assets, std::string scene, bool pictures) {
  // A future from std::async blocks in its destructor, so a caller that drops the result waits
  // there for the whole job.
  return std::async(std::launch::async, [assets = std::move(assets), scene = std::move(scene), pictures] {
    std::set<std::string> filesSeen;
    std::vector<std::string> names;
    StartSceneStrings(assets, assets / "scenes" / (scene + ".json"), filesSeen, names);
    std::vector<std::string> clips, named;
    for (const std::string& name : names) {
      if (ClipLibrary::IsClipName(name)) clips.push_back(name);
      if (pictures && Pictures::Has(name)) named.push_back(name);
    }
    MakeClipsAhead(assets, clips);
    for (const std::string& name : named) (void)Pictures::Find(name);
  });
}

}  // namespace hp
