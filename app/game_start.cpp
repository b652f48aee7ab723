// Presetting the selected story and level.
#include "app/game_start.h"

#include "platform/engine/engine.h"
#include "platform/reflect/type_registry.h"

namespace hp {

bool PresetStoryAndLevel(Scene& scene, std::optional<int> story, std::optional<int> level) {
  const TypeInfo* gm = TypeRegistry::Find("GameManager");
  if (!gm) return false;
  for (auto& o : scene.objects())
    for (auto& c : o->components())
      if (gm->isInstance(c.get())) {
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
  engine.scenes().onBuilt = [story, level, done](Scene& scene) mutable {
    if (!done) done = PresetStoryAndLevel(scene, story, level);
  };
}

}  // namespace hp
