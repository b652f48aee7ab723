// Scene loader: reads scene, prefab and level files, then builds their objects in two passes.
#include "platform/scene/scene_loader.h"

#include <algorithm>
#include <cstdio>
#include <deque>
#include <fstream>
#include <set>
#include <sstream>

#include "platform/reflect/json_read.h"
#include "platform/scene/world.h"

namespace hp {
namespace fs = std::filesystem;

// Turns JSON files below the assets folder into a scene. Parse follows prefab and level references
// from the scene file and needs no World; Build then passes the parsed files to a Builder, which
// creates objects and components while it collects reference fix-ups and whole-object checks.
// Finish runs those once the objects exist and hands over the scene. Bad content is gathered as
// issues along the way, so that one load can report many mistakes. BuildPrefab does the reading
// and the building for a single prefab.
std::string SceneLoader::LevelFile(int level) {
  char buf[32];
  // At least two digits: 7 gives level-07.json and 120 gives level-120.json.
  std::snprintf(buf, sizeof buf, "levels/level-%02d.json", level);
  return buf;
}

std::vector<std::string> SceneLoader::SceneNames() const {
  std::vector<std::string> names;
  std::error_code ec;
  // With the error_code, a folder that cannot be opened gives an empty list. The iterator's order
  // is unspecified, hence the sort below.
  for (auto& e : fs::directory_iterator(assets_ / "scenes", ec))
    if (e.path().extension() == ".json") names.push_back(e.path().stem().string());
  std::sort(names.begin(), names.end());
  return names;
}

namespace {

// Level numbers name files "level-NN.json" and index the per-level lists of a scene, which are
// sized to the highest number: bounded, so that a typo cannot ask for gigabytes.
constexpr int kMaxLevelNumber = 999;
// How deep objects may hang below a root, prefabs included. Far more than any scene needs; past
// it, building and naming objects (every path holds every parent's name) costs too much.
constexpr int kMaxObjectDepth = 32;

// Scene and prefab names become paths below the assets folder; they must not leave it.
bool StaysInAssets(const std::string& name) {
  if (name.empty() || name.find('\0') != std::string::npos || name.find('\\') != std::string::npos) return false;
  fs::path p(name);
  if (p.is_absolute() || p.has_root_name()) return false;
  // Compared part by part, so "a/../b" is refused while "a..b" and a subfolder such as "ui/button"
  // pass.
  for (const auto& part : p)
    if (part == "..") return false;
  return true;
}

// Compares in 64 bits before the number is narrowed to int, so a huge value cannot wrap into
// range. Unsigned comes first because is_number_integer() is true for unsigned values too. 3.0 is
// a floating-point number and is refused.
bool ValidLevelNumber(const Json& n) {
  if (n.is_number_unsigned()) return n.get<std::uint64_t>() >= 1 && n.get<std::uint64_t>() <= kMaxLevelNumber;
  if (n.is_number_integer()) return n.get<std::int64_t>() >= 1 && n.get<std::int64_t>() <= kMaxLevelNumber;
  return false;
}

// The name an object description gives itself, for messages; never throws.
std::string DescribedName(const Json& obj) {
  if (obj.is_object()) {
    auto it = obj.find("name");
    if (it != obj.end() && it->is_string()) return it->get<std::string>();
  }
  return "?";
}

// BuildObject reports a key that is not listed here, so a new key has to be added here as well as
// handled there.
const std::set<std::string> kObjectKeys = {"name",  "tag",        "active",   "position", "rotation",
                                           "scale", "components", "children", "prefab"};

// Every file an object tree pulls in by "prefab".
void CollectPrefabs(const Json& obj, std::vector<std::string>& out) {
  if (!obj.is_object()) return;
  if (obj.contains("prefab") && obj["prefab"].is_string() && StaysInAssets(obj["prefab"].get<std::string>()))
    out.push_back(SceneLoader::PrefabFile(obj["prefab"].get<std::string>()));
  if (obj.contains("children") && obj["children"].is_array())
    for (auto& c : obj["children"]) CollectPrefabs(c, out);
}

struct Reader {
  const fs::path& assets;
  ParsedScene& parsed;

  // Reads one file into parsed.files; false (with an issue) when it is missing or not JSON.
  bool Read(const std::string& rel, const std::string& wantedBy) {
    // A file enters the map only after it has parsed, so presence there means usable JSON.
    if (parsed.files.count(rel)) return true;
    // A FIFO or a device in place of a file would block the reader or never end.
    std::error_code ec;
    const fs::file_status st = fs::status(assets / rel, ec);
    if (fs::exists(st) && !fs::is_regular_file(st)) {
      parsed.issues.push_back({wantedBy, "", "", "cannot read " + rel + ": not a regular file"});
      return false;
    }
    std::ifstream in(assets / rel, std::ios::binary);
    if (!in) {
      parsed.issues.push_back({wantedBy, "", "", "cannot read " + rel});
      return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    Json doc;
    if (JsonReadError error = ReadJson(text.str(), doc)) {
      parsed.issues.push_back(
          {rel, "", "", "not valid JSON" + (error.where.empty() ? "" : " at " + error.where) + ": " + error.message});
      return false;
    }
    parsed.files[rel] = std::move(doc);
    return true;
  }
};

}  // namespace

// Walks the references breadth first from the scene file. The map of files doubles as the visited
// set, so prefabs that name each other are read once and the loop ends.
ParsedScene SceneLoader::Parse(const std::string& sceneName, const std::function<void(float)>& progress) const {
  ParsedScene parsed;
  parsed.name = sceneName;
  Reader reader{assets_, parsed};
  std::deque<std::pair<std::string, std::string>> queue;  // file, wanted by
  std::string sceneFile = SceneFile(sceneName);
  if (!StaysInAssets(sceneName)) {
    parsed.issues.push_back({sceneFile, "", "", "a scene name may not leave the assets folder"});
    return parsed;
  }
  queue.push_back({sceneFile, sceneFile});
  std::size_t done = 0;
  while (!queue.empty()) {
    auto [file, by] = queue.front();
    queue.pop_front();
    bool fresh = !parsed.files.count(file);
    if (fresh && reader.Read(file, by)) {
      const Json& doc = parsed.files[file];
      std::vector<std::string> prefabs;
      if (file == sceneFile) {
        if (doc.contains("objects") && doc["objects"].is_array())
          for (auto& o : doc["objects"]) CollectPrefabs(o, prefabs);
        if (doc.contains("levels") && doc["levels"].is_array())
          for (auto& n : doc["levels"])
            if (ValidLevelNumber(n)) queue.push_back({LevelFile(n.get<int>()), file});
      } else if (file.rfind("levels/", 0) == 0) {
        if (doc.contains("root")) CollectPrefabs(doc["root"], prefabs);
      } else {
        CollectPrefabs(doc, prefabs);
      }
      for (auto& p : prefabs) queue.push_back({p, file});
    }
    ++done;
    // The total grows as files are found, so the fraction can fall: a scene that names three files
    // reports 1/4, and if the next file adds six more, 2/10 follows.
    if (progress) progress(static_cast<float>(done) / static_cast<float>(done + queue.size()));
  }
  return parsed;
}

namespace {

// Builds one scene and is used once, as Finish moves the scene and the issues out. The contexts it
// hands out point at its issue and fix-up lists, so they must not outlive it, and `parsed` has to
// stay alive as long as the builder.
class Builder {
 public:
  Builder(World& world, const ParsedScene& parsed)
      : parsed_(parsed), scene_(std::make_unique<Scene>(world, parsed.name)) {
    issues_ = parsed.issues;
  }

  DecodeContext Context(const std::string& file, GameObject* base) {
    DecodeContext ctx;
    ctx.file = file;
    ctx.issues = &issues_;
    ctx.fixups = &fixups_;
    ctx.base = base;
    Scene* scene = scene_.get();
    // Absolute paths search the scene; "." and "./x" start at `from`, and without one they find
    // nothing. Any other form gives null. The scene is captured as a raw pointer, which is good as
    // long as the builder still owns the scene.
    ctx.findObject = [scene](const std::string& path, GameObject* from) -> GameObject* {
      if (path.empty()) return nullptr;
      if (path[0] == '/') return scene->FindPath(path);
      if (!from) return nullptr;
      if (path == ".") return from;
      if (path.rfind("./", 0) == 0) return from->Find(path.substr(2));
      return nullptr;
    };
    return ctx;
  }

  // Builds one object description (and its children) under `parent`. `isRoot` makes it the
  // object that "./" paths in this description start from.
  GameObject* BuildObject(const Json& obj, GameObject* parent, DecodeContext ctx, bool isRoot, int depth = 0,
                          int height = 0) {
    // The path is put together before the object exists, so that errors found before its creation
    // can name it. `ctx` is a copy, so changes made here reach the children but not the siblings.
    std::string where = (parent ? parent->Path() : std::string()) + "/" + DescribedName(obj);
    ctx.object = where;
    ctx.field.clear();
    if (!obj.is_object()) {
      ctx.Error("an object must be a JSON object, found " + obj.dump());
      return nullptr;
    }
    // `depth` grows by one per prefab inside a prefab and `height` by one per child level. Parse
    // reads a prefab that contains itself just once, but building it would recurse without end;
    // this limit stops it.
    if (depth > 16) {
      ctx.Error("prefabs nest too deep (a prefab that contains itself?)");
      return nullptr;
    }
    // A root has height 0, so heights 0 to 31 are built; a prefab goes on counting from the place
    // it is put in.
    if (height >= kMaxObjectDepth) {
      ctx.Error("objects nest deeper than " + std::to_string(kMaxObjectDepth) + " levels");
      return nullptr;
    }
    for (auto it = obj.begin(); it != obj.end(); ++it)
      if (!kObjectKeys.count(it.key())) ctx.Sub(it.key()).Error("unknown object key \"" + it.key() + "\"");

    GameObject* go = nullptr;
    if (obj.contains("prefab")) {
      if (!obj["prefab"].is_string()) {
        ctx.Sub("prefab").Error("the prefab must be named by a string");
        return nullptr;
      }
      if (!StaysInAssets(obj["prefab"].get<std::string>())) {
        ctx.Sub("prefab").Error("a prefab name may not leave the prefabs folder");
        return nullptr;
      }
      std::string file = SceneLoader::PrefabFile(obj["prefab"].get<std::string>());
      auto it = parsed_.files.find(file);
      if (it == parsed_.files.end()) {
        // Reading it failed; that has been reported already (or is reported here if not).
        if (std::none_of(issues_.begin(), issues_.end(),
                         [&](auto& i) { return i.message.find(file) != std::string::npos || i.file == file; }))
          ctx.Sub("prefab").Error("no prefab file " + file);
        return nullptr;
      }
      // The prefab gets a context of its own: errors name its file, and "./" paths in it start at
      // its own root. Overrides keep using `ctx`, so their "./" paths start where the outer
      // description says.
      go = BuildObject(it->second, parent, Context(file, nullptr), true, depth + 1, height);
      if (!go) return nullptr;
      // Matters when the root of a prefab or level is itself a prefab: the object just built is
      // then the base here as well.
      if (isRoot) ctx.base = go;
      ctx.object = go->Path();
      ApplyHeader(*go, obj, ctx, /*isOverride=*/true);
      ctx.object = go->Path();
    } else {
      std::string name = "GameObject";
      if (obj.contains("name")) {
        if (obj["name"].is_string())
          name = obj["name"].get<std::string>();
        else
          ctx.Sub("name").Error("the name must be a string");
      }
      // Reported, but the object is still built, so errors further down in its description come
      // out in the same load. Find splits paths at '/', so a name holding one could not be looked
      // up.
      if (name.find('/') != std::string::npos || name.find(':') != std::string::npos)
        ctx.Sub("name").Error("a name may not hold '/' or ':'");
      go = scene_->CreateObject(name, parent);
      if (isRoot) ctx.base = go;
      ctx.object = go->Path();
      ApplyHeader(*go, obj, ctx, false);
    }

    if (obj.contains("components")) {
      const Json& comps = obj["components"];
      if (!comps.is_array()) {
        ctx.Sub("components").Error("expected a list of components");
      } else {
        for (const Json& c : comps) BuildComponent(*go, c, ctx);
      }
    }
    if (obj.contains("children")) {
      // Children listed beside a prefab are added to those it brought; they are not matched by
      // name.
      const Json& kids = obj["children"];
      if (!kids.is_array())
        ctx.Sub("children").Error("expected a list of objects");
      else
        for (const Json& k : kids) BuildObject(k, go, ctx, false, depth, height + 1);
    }
    return go;
  }

  // Touches just what the description mentions, so an override leaves the prefab's other values
  // alone.
  void ApplyHeader(GameObject& go, const Json& obj, DecodeContext& ctx, bool isOverride) {
    if (isOverride && obj.contains("name")) {
      if (obj["name"].is_string())
        go.name = obj["name"].get<std::string>();
      else
        ctx.Sub("name").Error("the name must be a string");
    }
    if (obj.contains("tag")) {
      DecodeContext c = ctx.Sub("tag");
      Codec<std::string>::Decode(obj["tag"], go.tag, c);
    }
    if (obj.contains("active")) {
      DecodeContext c = ctx.Sub("active");
      bool on = true;
      Codec<bool>::Decode(obj["active"], on, c);
      go.SetActive(on);  // not live yet: no hooks
    }
    if (obj.contains("position")) {
      DecodeContext c = ctx.Sub("position");
      Codec<glm::vec3>::Decode(obj["position"], go.transform().localPosition, c);
    }
    if (obj.contains("rotation")) {
      DecodeContext c = ctx.Sub("rotation");
      Codec<glm::quat>::Decode(obj["rotation"], go.transform().localRotation, c);
    }
    if (obj.contains("scale")) {
      DecodeContext c = ctx.Sub("scale");
      if (obj["scale"].is_number()) {
        float uniform = 1.f;
        Codec<float>::Decode(obj["scale"], uniform, c);
        go.transform().localScale = glm::vec3(uniform);
      } else
        Codec<glm::vec3>::Decode(obj["scale"], go.transform().localScale, c);
    }
  }

  void BuildComponent(GameObject& go, const Json& c, DecodeContext ctx) {
    ctx.field = "components";
    if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) {
      ctx.Error("a component needs a \"type\"");
      return;
    }
    std::string typeName = c["type"].get<std::string>();
    const TypeInfo* type = TypeRegistry::Find(typeName);
    ctx.field = typeName;
    if (!type || !type->isComponent) {
      ctx.Error("unknown component \"" + typeName + "\"");
      return;
    }
    // An existing component of exactly this class is written over, which is how an instance
    // changes single fields of its prefab's component. GetComponent may also return one of another
    // class that passes isInstance, hence the name test.
    Component* comp = go.GetComponent(typeName);
    if (!comp || comp->typeName() != typeName) comp = go.AddComponent(*type);
    type->DecodeObject(type->fromComponent(comp), c, ctx, {"type"});
    if (!type->checks.empty()) {
      // Held as a Ref and tested for null, since the check does not run until Finish.
      Ref<Component> checked = comp;
      checks_.push_back([type, checked, ctx] {
        Component* target = checked.get();
        if (!target) return;
        for (const auto& check : type->checks)
          if (std::string why = check(type->fromComponent(target)); !why.empty()) ctx.Error(why);
      });
    }
  }

  // `value` points into the parsed files, so they must stay unchanged until ApplySlots is done.
  // `base` is the level's root, where "./" paths in the value start.
  struct Slot {
    std::string key;
    const Json* value;
    std::string file;
    GameObject* base;
    int level;
  };

  // Builds each level's objects and just gathers its slots; these are applied together at the end,
  // because a list is resized once for all levels.
  void BuildLevels() {
    const Json& doc = parsed_.files.at(SceneLoader::SceneFile(parsed_.name));
    if (!doc.contains("levels")) return;
    DecodeContext sceneCtx = Context(SceneLoader::SceneFile(parsed_.name), nullptr);
    if (!doc["levels"].is_array()) return sceneCtx.Sub("levels").Error("expected a list of level numbers");
    std::vector<Slot> slots;
    std::set<int> seen;
    for (const Json& n : doc["levels"]) {
      if (!ValidLevelNumber(n)) {
        sceneCtx.Sub("levels").Error("a level number is a whole number from 1 to " + std::to_string(kMaxLevelNumber) +
                                     ", found " + n.dump());
        continue;
      }
      int level = n.get<int>();
      if (!seen.insert(level).second) {
        sceneCtx.Sub("levels").Error("level " + std::to_string(level) + " is listed twice");
        continue;
      }
      std::string file = SceneLoader::LevelFile(level);
      auto it = parsed_.files.find(file);
      if (it == parsed_.files.end()) continue;  // reported by the reader
      const Json& ld = it->second;
      DecodeContext ctx = Context(file, nullptr);
      if (!ld.is_object() || !ld.contains("root")) {
        ctx.Error("a level file holds \"level\", \"root\" and \"slots\"");
        continue;
      }
      for (auto k = ld.begin(); k != ld.end(); ++k)
        if (k.key() != "level" && k.key() != "root" && k.key() != "slots")
          ctx.Error("unknown level key \"" + k.key() + "\"");
      // A mismatch, such as level-07.json saying 8, is reported, yet the level is built under the
      // number from the scene's list.
      if (!ld.contains("level") || ld["level"] != level)
        ctx.Sub("level").Error("the file must say \"level\": " + std::to_string(level));
      GameObject* root = BuildObject(ld["root"], nullptr, ctx, true);
      if (!root) continue;
      if (ld.contains("slots")) {
        if (!ld["slots"].is_object()) {
          ctx.Sub("slots").Error("expected an object of \"Class.field\": value");
          continue;
        }
        for (auto s = ld["slots"].begin(); s != ld["slots"].end(); ++s)
          slots.push_back({s.key(), &s.value(), file, root, level});
      }
    }
    ApplySlots(slots);
  }

  // Per-level data goes into list fields of the scene's controllers: "Class.field" puts the value
  // at the level's index, "Class.field[]" appends it.
  void ApplySlots(const std::vector<Slot>& slots) {
    // One list field of one component, with the room it needs. The work goes in three passes:
    // resolve each slot to a target, resize each list once, then decode the values.
    struct Target {
      void* self;
      const FieldInfo* field;
      std::size_t maxIndex = 0;
      bool indexed = false;
      std::size_t appends = 0;
    };
    // A std::map keeps its entries in place as more are added, so Placed can hold pointers to
    // them.
    std::map<std::pair<void*, const FieldInfo*>, Target> targets;
    struct Placed {
      const Slot* slot;
      Target* target;
      bool append;
      std::string fieldName;
      std::string typeName;
    };
    std::vector<Placed> placed;
    std::map<const TypeInfo*, std::vector<Component*>> instancesByType;
    for (const Slot& s : slots) {
      DecodeContext ctx = Context(s.file, s.base);
      ctx.object = "slots";
      ctx.field = s.key;
      bool append = s.key.size() > 2 && s.key.compare(s.key.size() - 2, 2, "[]") == 0;
      std::string key = append ? s.key.substr(0, s.key.size() - 2) : s.key;
      std::size_t dot = key.find('.');
      if (dot == std::string::npos) {
        ctx.Error("a slot is named \"Class.field\" or \"Class.field[]\"");
        continue;
      }
      std::string typeName = key.substr(0, dot), fieldName = key.substr(dot + 1);
      const TypeInfo* type = TypeRegistry::Find(typeName);
      if (!type || !type->isComponent) {
        ctx.Error("unknown component \"" + typeName + "\"");
        continue;
      }
      // Looked up once per class, not once per slot: a scene with many levels has many slots.
      auto cached = instancesByType.find(type);
      if (cached == instancesByType.end()) {
        std::vector<Component*> all;
        // BuildLevels has finished building by now, so objects from the levels are counted too.
        for (auto& o : scene_->objects())
          for (auto& c : o->components())
            if (type->isInstance(c.get())) all.push_back(c.get());
        cached = instancesByType.emplace(type, std::move(all)).first;
      }
      const std::vector<Component*>& found = cached->second;
      if (found.size() != 1) {
        ctx.Error("the scene must hold exactly one " + typeName + " (it holds " + std::to_string(found.size()) + ")");
        continue;
      }
      const FieldInfo* field = type->Field(fieldName);
      if (!field || !field->decodeElement) {
        ctx.Error(typeName + " has no list field \"" + fieldName + "\"");
        continue;
      }
      void* self = type->fromComponent(found[0]);
      Target& t = targets[{self, field}];
      t.self = self;
      t.field = field;
      if (append) {
        ++t.appends;
      } else {
        t.indexed = true;
        t.maxIndex = std::max<std::size_t>(t.maxIndex, static_cast<std::size_t>(s.level));
      }
      placed.push_back({&s, &t, append, fieldName, typeName});
    }
    // Sized once, before anything is read into them: reference fix-ups point into the elements.
    std::map<Target*, std::size_t> nextAppend;
    for (auto& [k, t] : targets) {
      // Example: an empty list, levels 1 and 3 and two appends. The indexed part needs 3 + 1 = 4
      // elements and the list is resized to 6; level 3 goes to index 3 and the appends to 4 and 5.
      // Indexes 0 and 2 keep what resize put there. A list that is already longer is not
      // shortened.
      std::size_t size = t.field->size(t.self);
      if (t.indexed && size < t.maxIndex + 1) size = t.maxIndex + 1;
      nextAppend[&t] = size;
      t.field->resize(t.self, size + t.appends);
    }
    std::set<std::pair<Target*, int>> filled;
    for (const Placed& p : placed) {
      DecodeContext ctx = Context(p.slot->file, p.slot->base);
      ctx.object = "slots";
      ctx.field = p.slot->key;
      std::size_t index;
      if (p.append) {
        index = nextAppend[p.target]++;
      } else {
        // The first value for a level wins; a later one is reported and dropped.
        if (!filled.insert({p.target, p.slot->level}).second) {
          ctx.Error("level " + std::to_string(p.slot->level) + " fills this slot twice");
          continue;
        }
        index = static_cast<std::size_t>(p.slot->level);
      }
      p.target->field->decodeElement(p.target->self, index, *p.slot->value, ctx);
    }
  }

  SceneBuild Finish() {
    // References wait until here so that they can name objects built after the ones that hold
    // them.
    for (std::size_t i = 0; i < fixups_.size(); ++i) fixups_[i]();
    // Whole-object checks see every field and reference in place.
    for (auto& check : checks_) check();
    SceneBuild out;
    out.issues = std::move(issues_);
    out.scene = std::move(scene_);
    return out;
  }

  std::vector<LoadIssue>& issues() { return issues_; }

 private:
  const ParsedScene& parsed_;
  std::unique_ptr<Scene> scene_;
  std::vector<LoadIssue> issues_;
  std::vector<std::function<void()>> fixups_;
  std::vector<std::function<void()>> checks_;
};

}  // namespace

SceneBuild SceneLoader::Build(World& world, const ParsedScene& parsed) const {
  Builder b(world, parsed);
  std::string file = SceneFile(parsed.name);
  auto it = parsed.files.find(file);
  // No scene comes back in this case. The reader has normally said why; the message is added when
  // it left none.
  if (it == parsed.files.end()) {
    SceneBuild out;
    out.issues = parsed.issues;
    if (out.issues.empty()) out.issues.push_back({file, "", "", "no such scene"});
    return out;
  }
  const Json& doc = it->second;
  DecodeContext ctx = b.Context(file, nullptr);
  if (!doc.is_object()) {
    ctx.Error("a scene file is a JSON object with \"objects\"");
    return b.Finish();
  }
  for (auto k = doc.begin(); k != doc.end(); ++k)
    if (k.key() != "objects" && k.key() != "levels") ctx.Error("unknown scene key \"" + k.key() + "\"");
  if (doc.contains("objects")) {
    if (!doc["objects"].is_array())
      ctx.Sub("objects").Error("expected a list of objects");
    else
      for (const Json& o : doc["objects"]) b.BuildObject(o, nullptr, ctx, false);
  }
  // After the scene's own objects, because slots are written into components that must exist by
  // then.
  b.BuildLevels();
  return b.Finish();
}

SceneBuild SceneLoader::BuildPrefab(World& world, const std::string& prefab) const {
  ParsedScene parsed;
  parsed.name = "prefab " + prefab;
  Reader reader{assets_, parsed};
  std::deque<std::string> queue{PrefabFile(prefab)};
  while (!queue.empty()) {
    std::string f = queue.front();
    queue.pop_front();
    // A file that was already read, or cannot be read, is skipped, which also ends a cycle of
    // prefabs.
    if (parsed.files.count(f) || !reader.Read(f, f)) continue;
    std::vector<std::string> more;
    CollectPrefabs(parsed.files[f], more);
    for (auto& m : more) queue.push_back(m);
  }
  Builder b(world, parsed);
  // Wraps the name in a one-key instance, so a lone prefab takes the same path through BuildObject
  // as one placed in a scene.
  Json instance = {{"prefab", prefab}};
  b.BuildObject(instance, nullptr, b.Context(PrefabFile(prefab), nullptr), true);
  return b.Finish();
}

}  // namespace hp
