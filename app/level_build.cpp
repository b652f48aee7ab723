// heartpath level build: compact level sources expanded into the level files the game loads.
// The format is in docs/adding-a-level.md; what is laid down here follows puzzle-pieces.md.
#include "app/level_build.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <glm/glm.hpp>
#include <map>
#include <optional>
#include <set>
#include <sstream>

namespace hp {
namespace fs = std::filesystem;

namespace levelsrc {
using LbOJson = nlohmann::ordered_json;
using LbJson = nlohmann::json;

// Expands a compact level source, a small character grid with lists of things placed on its marks,
// into the full object tree and slot values of a level file. The story number picks a look, the
// grid gives positions, and one method per kind of object appends JSON to the root's children.
// Along the way members collect the paths and cells that the slots and the decorations need at the
// end, so the order of the steps matters. Mistakes in a source are thrown and come out as a
// message. The build command runs this over the source folder and writes the files whose text
// changed.
constexpr float kCell = 2.f;      // a grid cell is a 2 × 2 tile
constexpr float kTileTop = 0.2f;  // the top of a tile at height 0

// Thrown by Fail and caught in ExpandLevelSource, which hands the text on as the result's error.
// It has no base class, so the handler for JSON exceptions does not take it.
struct LevelSourceError {
  std::string what;
};

// Being noreturn lets Yaw, Get and Need end on a call to this without a return statement after it.
[[noreturn]] void Fail(const std::string& what) { throw LevelSourceError{what}; }

// Keeps the files short and stable: 0.30000001 is written 0.3.
double Tidy(double v) {
  // Three decimals are kept. A tiny negative such as -0.0004 rounds to minus zero, which would be
  // written "-0.0"; the comparison below treats it as equal to zero and returns plain 0.0.
  const double r = std::round(v * 1000.0) / 1000.0;
  return r == 0.0 ? 0.0 : r;
}
LbOJson Vec(double x, double y, double z) { return LbOJson::array({Tidy(x), Tidy(y), Tidy(z)}); }
LbOJson Vec4(double x, double y, double z, double w) { return LbOJson::array({Tidy(x), Tidy(y), Tidy(z), Tidy(w)}); }

// The materials, tints and decorations of one story. A colour left null is left out of the
// material altogether by Box, which is how a named look keeps its own colour.
struct Look {
  std::string tile, ground, rock, bridge;
  LbOJson pillarColor, platformColor, bridgeColor;
  LbOJson tileColor, groundColor, rockColor;  // tints over the named looks; none keeps them
  std::vector<std::string> decor;             // prefabs scattered on the slab
  // Makes Run pick one of the looks written as methods below, by story number. `levelLook` is the
  // other way to give a look: it is put in as it stands.
  bool ownSky = false;
  LbOJson levelLook;      // a story's own sky and sun, when it is not the canyon's
  bool floating = false;  // the slab hangs in the sky, with clouds round it
};

// Stories without a branch of their own, story 1 among them, get the grass look of the last one.
// Each branch has to fill `decor`, because Decor takes an index modulo its size.
Look LookOf(int story) {
  Look l;
  if (story == 4) {
    // The night forest: moonlit moss tiles and pale planks that stay clear against the dark
    // floor, and pieces in warm stone that read as the things to touch.
    l.tile = "Moss Tile";
    l.ground = "Forest Floor";
    l.rock = "Night Rock";
    l.bridge = "Bridge Planks";
    l.pillarColor = Vec4(0.98, 0.84, 0.6, 1);
    l.platformColor = Vec4(0.98, 0.78, 0.5, 1);
    l.bridgeColor = Vec4(0.86, 0.72, 0.54, 1);
    l.decor = {"Pine Tree", "Fireflies", "Pine Tree",    "Campfire",
               "Pine Tree", "Fireflies", "Glow Crystal", "Pine Tree"};
    l.ownSky = true;
  } else if (story == 2) {
    l.tile = "Sand Tile";
    l.ground = "Canyon Floor";
    l.rock = "Terracotta Rock";
    l.bridge = "Bridge Planks";
    l.pillarColor = Vec4(0.8, 0.5, 0.36, 1);
    l.platformColor = Vec4(0.72, 0.52, 0.34, 1);
    l.bridgeColor = Vec4(0.6, 0.42, 0.28, 1);
    l.decor = {"Cactus", "Mesa Rock", "Dry Bush", "Cactus", "Mesa Rock"};
    l.ownSky = true;
  } else if (story == 3) {
    // Snowy peaks: white snow on the way over a glacier's blue ice, so that the way reads, and
    // warm amber on what moves, so that the pieces stand out against the cold.
    l.tile = "Snow Tile";
    l.ground = "Glacier Ice";
    l.rock = "Ice Rock";
    l.bridge = "Bridge Planks";
    l.tileColor = Vec4(0.96, 0.97, 1, 1);
    l.groundColor = Vec4(0.62, 0.72, 0.86, 1);
    l.rockColor = Vec4(0.7, 0.84, 0.95, 1);
    l.pillarColor = Vec4(0.95, 0.7, 0.6, 1);
    l.platformColor = Vec4(0.92, 0.62, 0.5, 1);
    l.bridgeColor = Vec4(0.5, 0.36, 0.26, 1);
    l.decor = {"Pine", "Snow Rock", "Pine", "Ice Crystal", "Pine", "Snow Rock"};
    l.ownSky = true;
  } else if (story == 5) {
    // The sky garden at dawn: pale stone tiles on a mossy island that floats among pink clouds.
    l.tile = "Sky Garden Tile";
    l.ground = "Garden Moss";
    l.rock = "Cloud Stone";
    l.bridge = "Bridge Planks";
    l.pillarColor = Vec4(0.86, 0.7, 0.92, 1);
    l.platformColor = Vec4(0.96, 0.78, 0.5, 1);
    l.bridgeColor = Vec4(0.62, 0.44, 0.36, 1);
    l.decor = {"Blossom Tree", "Flowers", "Glow Crystal", "Blossom Tree", "Bush", "Flowers"};
    l.levelLook = {{"type", "LevelLook"},           {"sky", Vec4(0.97, 0.78, 0.8, 1)},    {"sun", "/Sun"},
                   {"sunRotation", Vec(20, 75, 0)}, {"sunColor", Vec4(1, 0.82, 0.76, 1)}, {"sunIntensity", 1.05}};
    l.floating = true;
  } else {
    l.tile = "Grass Tile";
    l.ground = "Ground";
    l.rock = "Rock";
    l.bridge = "Bridge Planks";
    l.pillarColor = Vec4(0.72, 0.62, 0.5, 1);
    l.platformColor = Vec4(0.62, 0.45, 0.3, 1);
    l.bridgeColor = Vec4(0.55, 0.4, 0.28, 1);
    l.decor = {"Tree", "Bush", "Rock", "Flowers", "Bush", "Flowers"};
  }
  return l;
}

// Degrees about the y axis, with +z as zero. This is also the check for facings: a string that is
// none of the four ends in a failure naming `where`.
double Yaw(const std::string& facing, const std::string& where) {
  if (facing == "+x") return 90;
  if (facing == "-x") return -90;
  if (facing == "+z") return 0;
  if (facing == "-z") return 180;
  Fail(where + ": facing \"" + facing + "\" is none of +x, -x, +z, -z");
}
// The unit vector that belongs to the angle from Yaw. An unknown string quietly becomes -z here,
// so callers rely on Yaw being given the same string to reject it.
glm::vec3 Dir(const std::string& facing) {
  if (facing == "+x") return {1, 0, 0};
  if (facing == "-x") return {-1, 0, 0};
  if (facing == "+z") return {0, 0, 1};
  return {0, 0, -1};
}

// For optional keys: a missing key and an explicit null both give the fallback, while a value that
// does not convert is an error and is not replaced by the fallback.
template <class T>
T Get(const LbJson& o, const char* key, T fallback) {
  auto it = o.find(key);
  if (it == o.end() || it->is_null()) return fallback;
  try {
    return it->get<T>();
  } catch (const LbJson::exception&) {
    Fail(std::string("\"") + key + "\" has the wrong type");
  }
}
// For required keys. Unlike in Get, a null counts as present and then fails the conversion, so it
// is reported as having the wrong type.
template <class T>
T Need(const LbJson& o, const char* key, const std::string& where) {
  auto it = o.find(key);
  if (it == o.end()) Fail(where + ": \"" + key + "\" is missing");
  try {
    return it->get<T>();
  } catch (const LbJson::exception&) {
    Fail(where + ": \"" + key + "\" has the wrong type");
  }
}

// Serves for one Run: the members fill up as it goes, and a second Run would stop in ReadGrid
// because the marks are already known. It keeps a reference to the source, which has to outlive
// it.
class Expander {
 public:
  explicit Expander(const LbJson& src) : src_(src) {}

  // The steps depend on each other. The grid comes first, because everything is placed by its
  // marks; the heights come before whatever stands on a tile; pieces and turntables come before
  // the decorations that avoid them; and the slots come last, built from the paths collected on
  // the way.
  LbOJson Run() {
    if (!src_.is_object()) Fail("a level source is a JSON object");
    level_ = Need<int>(src_, "level", "the level");
    if (level_ < 1 || level_ > 99) Fail("\"level\" " + std::to_string(level_) + " is not 1..99");
    // The same ten to a story as the level numbers suggest: level 20 gives story 2, level 21 gives
    // story 3. A source may name another story.
    story_ = Get<int>(src_, "story", (level_ - 1) / 10 + 1);
    look_ = LookOf(story_);
    // Level roots stand 20 units apart along x: level 1 at 0, level 3 at 40. Positions below a
    // root are local to it, so this matters just where a world coordinate is needed, as in Piece.
    rootX_ = (level_ - 1) * 20.0;
    rootPath_ = "/Level " + std::to_string(level_);
    ReadGrid();
    const LbJson heights = Get<LbJson>(src_, "heights", LbJson::object());
    for (auto& [k, v] : heights.items()) {
      // A height belongs to a mark, so the key must be one character that ReadGrid has found. A
      // value that is not a number throws a JSON exception, which ExpandLevelSource turns into an
      // error too.
      if (k.size() != 1 || !cells_.count(k[0])) Fail("heights: \"" + k + "\" is not a mark in the grid");
      heights_[k[0]] = v.get<double>();
    }

    LbOJson root;
    root["name"] = "Level " + std::to_string(level_);
    root["active"] = false;
    root["position"] = Vec(rootX_, 0, 0);
    // SnowLook already returns an array, since it has two components, whereas the night and canyon
    // looks return one object that is wrapped here.
    if (look_.ownSky)
      root["components"] = story_ == 3   ? SnowLook()
                           : story_ == 4 ? LbOJson::array({NightLook()})
                                         : LbOJson::array({CanyonLook()});
    if (!look_.levelLook.is_null()) root["components"] = LbOJson::array({look_.levelLook});
    // A reference into `root`. An ordered_json object keeps its entries in a vector, so adding
    // another key to `root` after this line could move them and leave `kids` dangling; "children"
    // has to remain the last key set.
    LbOJson& kids = root["children"] = LbOJson::array();

    const std::string startAt = Need<std::string>(src_, "start", "the level");
    const glm::vec3 start = Way(Mark(startAt, "start"));
    kids.push_back({{"name", "Start"},
                    {"position", Vec(start.x, start.y, start.z)},
                    {"rotation", Vec(0, Yaw(Get<std::string>(src_, "startFacing", "+x"), "startFacing"), 0)}});
    kids.push_back(Ground());
    if (look_.floating) kids.push_back(Sky());
    kids.push_back(Tiles());
    for (const LbJson& p : Get<LbJson>(src_, "pieces", LbJson::array())) Piece(p, kids);
    for (const LbJson& t : Get<LbJson>(src_, "turntables", LbJson::array())) Turntable(t, kids);
    for (const LbJson& c : Get<LbJson>(src_, "characters", LbJson::array())) Character(c, kids);
    int pickupNo = 0;
    std::map<std::string, int> kinds;
    for (const LbJson& p : Get<LbJson>(src_, "pickups", LbJson::array())) {
      const std::string kind = Need<std::string>(p, "kind", "pickup " + std::to_string(++pickupNo));
      static const std::set<std::string> kKinds = {"Burger", "Bone", "Cash", "Football", "Potion"};
      if (!kKinds.count(kind)) Fail("pickup \"" + kind + "\" is none of the five kinds");
      // Names are numbered per kind, from the second on: two burgers and a bone become "Burger
      // Pickup", "Burger Pickup 2" and "Bone Pickup". The name also forms the path in pickups_, so
      // it has to be unique among the children.
      const int n = ++kinds[kind];
      const std::string name = kind + " Pickup" + (n > 1 ? " " + std::to_string(n) : "");
      const glm::vec3 at = Way(Mark(Need<std::string>(p, "at", "pickup " + kind), "pickup " + kind));
      // Starts inactive; its path goes into the ItemsEnablerScript slot below together with the
      // turn buttons.
      kids.push_back(
          {{"prefab", "Pickup " + kind}, {"name", name}, {"active", false}, {"position", Vec(at.x, at.y, at.z)}});
      pickups_.push_back("./" + name);
    }
    int crateNo = 0;
    for (const LbJson& c : Get<LbJson>(src_, "crates", LbJson::array())) {
      const glm::vec3 at = Way(Mark(c.get<std::string>(), "crate"));
      ++crateNo;
      kids.push_back({{"prefab", "Crate"},
                      {"name", crateNo > 1 ? "Crate " + std::to_string(crateNo) : "Crate"},
                      {"position", Vec(at.x, at.y, at.z)}});
    }
    const std::string goalAt = Need<std::string>(src_, "goal", "the level");
    const glm::vec3 goal = Way(Mark(goalAt, "goal"));
    kids.push_back({{"prefab", "Goal"},
                    {"name", "Goal"},
                    {"position", Vec(goal.x, goal.y, goal.z)},
                    {"rotation", Vec(0, Yaw(Get<std::string>(src_, "goalFacing", "+x"), "goalFacing"), 0)},
                    {"components", LbOJson::array({{{"type", "TriggerGenericScript"}, {"player", "/Hero"}}})}});
    // Added under the names that the camera slot below refers to, "./Cameras" and
    // "./Cameras/Overview Camera"; a change of name has to be made in both places.
    kids.push_back(Cameras());
    // The goal's standing point is handed over, since the orbit and its switch are placed relative
    // to it.
    if (Get<bool>(src_, "orbitEnding", false)) OrbitEnding(goal, kids);
    for (const LbJson& p : Get<LbJson>(src_, "props", LbJson::array())) {
      const std::string prefab = Need<std::string>(p, "prefab", "a prop");
      LbOJson o = {{"prefab", prefab}, {"name", Get<std::string>(p, "name", prefab)}};
      auto pos = Need<std::vector<double>>(p, "position", "prop " + prefab);
      if (pos.size() != 3) Fail("prop " + prefab + ": \"position\" is [x, y, z]");
      o["position"] = Vec(pos[0], pos[1], pos[2]);
      kids.push_back(o);
    }
    // Has to follow the pieces and the turntables: it reads turntableCells_, and it takes fields
    // of the pieces unchecked because Piece has already tested them.
    kids.push_back(Decor());
    // Anything the grid cannot say (a tutorial's hint, a one-off prop) rides along as it stands.
    for (const LbJson& o : Get<LbJson>(src_, "objects", LbJson::array())) kids.push_back(LbOJson::parse(o.dump()));

    LbOJson out;
    out["level"] = level_;
    out["root"] = root;
    // Paths beginning with "./" are relative to this level's root and must match the names given
    // to the children above; "." is the root itself.
    LbOJson slots;
    slots["LevelManager.playerPostions"] = "./Start";
    slots["LevelManager.itemsToEnable"] = ".";
    slots["LevelManager.itemsToDisable[]"] = ".";
    slots["EffectsSpawningScript.enemies"] = {{"levelEnemies", LbOJson::array()}};
    // The turn buttons come on with the hero in a level that has a turntable for them.
    std::vector<std::string> withHero = pickups_;
    if (turnButtons_) withHero.push_back("/UI/Turn Buttons");
    slots["ItemsEnablerScript.items"] = {{"itemsToDisable", withHero}, {"movablePillar", draggables_}};
    // The level's number within its group of ten, counted from 1: level 10 gives 10, level 11
    // gives 1.
    slots["GameplayController.levelsEquals"] = (level_ - 1) % 10 + 1;
    slots["GameplayCameraController.cameras"] = {{"parentCams", "./Cameras"},
                                                 {"overviewCamera", "./Cameras/Overview Camera"},
                                                 {"xAxisRotation", Get<double>(src_, "heading", 25)},
                                                 {"yAxisRotation", 0.5},
                                                 {"overviewCameraDeactivationTime", 3}};
    out["slots"] = slots;
    return out;
  }

 private:
  // Zero-based place in the grid, with row 0 as the first line of text.
  struct Cell {
    int col = 0, row = 0;
  };

  // Fills grid_, rows_, cols_ and cells_. Rows may differ in length; the longest sets cols_, and
  // whoever indexes a row has to check against that row's own size.
  void ReadGrid() {
    grid_ = Need<std::vector<std::string>>(src_, "grid", "the level");
    if (grid_.empty()) Fail("\"grid\" has no rows");
    rows_ = static_cast<int>(grid_.size());
    for (auto& r : grid_) cols_ = std::max(cols_, static_cast<int>(r.size()));
    if (cols_ > 7 || rows_ > 6)
      Fail("the grid is " + std::to_string(cols_) + " × " + std::to_string(rows_) +
           " cells; a diorama that reads on a phone is at most 7 × 6");
    for (int r = 0; r < rows_; ++r)
      for (int c = 0; c < static_cast<int>(grid_[r].size()); ++c) {
        const char ch = grid_[r][c];
        // These characters stand for terrain or nothing and may repeat: '.' and space are empty,
        // '#' is a rock, '=' and '|' are bridges. What remains must be a letter or digit, which is
        // a mark.
        if (ch == '.' || ch == ' ' || ch == '#' || ch == '=' || ch == '|') continue;
        if (!std::isalnum(static_cast<unsigned char>(ch)))
          Fail(std::string("grid row ") + std::to_string(r + 1) + ": unknown mark '" + ch + "'");
        // Objects find their cell through the mark alone, so a second one would make the place
        // ambiguous.
        if (cells_.count(ch)) Fail(std::string("grid: the mark '") + ch + "' stands more than once");
        cells_[ch] = {c, r};
      }
  }

  // The local centre of a cell, at the height of its tile's top.
  glm::vec3 At(Cell c) const {
    // A cell past the end of a short row reads as empty instead of running off the string.
    const char ch = c.row < rows_ && c.col < static_cast<int>(grid_[c.row].size()) ? grid_[c.row][c.col] : '.';
    auto h = heights_.find(ch);
    // The grid is centred on the root. Five columns lie at x = -4, -2, 0, 2 and 4; three rows lie
    // at z = 2, 0 and -2, so the first line of text is the one with the largest z.
    return {kCell * c.col - (cols_ - 1), h == heights_.end() ? 0.0 : h->second, (rows_ - 1) - kCell * c.row};
  }
  // Where a thing standing on the tile has its feet. At gives the middle of an ordinary tile,
  // which is 0.4 thick, so its surface is 0.2 higher.
  glm::vec3 Way(Cell c) const { return At(c) + glm::vec3(0, kTileTop, 0); }
  // The lookup for whatever names a place. `what` goes into the message, and the size test keeps
  // an empty string from being indexed.
  Cell Mark(const std::string& m, const std::string& what) const {
    if (m.size() != 1 || !cells_.count(m[0])) Fail(what + ": \"" + m + "\" is not a mark in the grid");
    return cells_.at(m[0]);
  }

  // A unit box stretched by `scale` and centred on `pos`, with a collider of its own. As the scale
  // sits on the object itself, children would be stretched as well; parts that carry children are
  // built differently.
  LbOJson Box(const std::string& name, const std::string& tag, glm::vec3 pos, glm::vec3 scale, const std::string& mat,
              const LbOJson& color = nullptr) const {
    LbOJson m = {{"name", mat}};
    // A missing colour has to be absent, not null, for the material's own to stand.
    if (!color.is_null()) m["color"] = color;
    return {
        {"name", name},
        {"tag", tag},
        {"position", Vec(pos.x, pos.y, pos.z)},
        {"scale", Vec(scale.x, scale.y, scale.z)},
        {"components", LbOJson::array({{{"type", "MeshRenderer"}, {"mesh", "box"}, {"materials", LbOJson::array({m})}},
                                       {{"type", "BoxCollider"}}})}};
  }

  LbOJson Ground() const {
    // One unit wider than the grid on each side. At 0.5 thick and centred at -2.5 it spans -2.75
    // to -2.25; Decor stands on the upper figure and Sky hangs the island's earth from the lower.
    LbOJson g = Box("Ground", "Nonwalkable", {0, -2.5, 0}, {kCell * cols_ + 2, 0.5, kCell * rows_ + 2}, look_.ground,
                    look_.groundColor);
    g["components"].push_back({{"type", "NavMeshModifier"}});
    return g;
  }

  // Only upper-case marks, rocks and bridges make geometry. A lower-case letter or a digit is a
  // bare place, for instance for a piece or turntable that brings its own surface.
  LbOJson Tiles() {
    LbOJson tiles = {{"name", "Tiles"}, {"children", LbOJson::array()}};
    int rocks = 0, bridges = 0;
    for (int r = 0; r < rows_; ++r)
      for (int c = 0; c < static_cast<int>(grid_[r].size()); ++c) {
        const char ch = grid_[r][c];
        glm::vec3 p = At({c, r});
        if (std::isupper(static_cast<unsigned char>(ch))) {
          // A raised tile is a column down to the way's level, not a floating slab.
          const float h = p.y;
          // For h = 2 the box is 2.4 high and centred at 1, so it spans -0.2 to 2.2: the foot
          // stays where a level tile's is and the top is at h + 0.2. At zero or below it is the
          // plain 0.4 slab centred on h.
          const float height = h > 0 ? 0.4f + h : 0.4f;
          const float y = h > 0 ? h / 2 : h;
          tiles["children"].push_back(Box(std::string("Tile ") + ch, "Walkable", {p.x, y, p.z}, {kCell, height, kCell},
                                          look_.tile, look_.tileColor));
        } else if (ch == '#') {
          // Spans -0.2 to 1.4, so its foot is level with the tiles' underside. It is slightly
          // narrower than a cell.
          tiles["children"].push_back(Box("Rock " + std::to_string(++rocks), "Nonwalkable", {p.x, 0.6, p.z},
                                          {1.8, 1.6, 1.8}, look_.rock, look_.rockColor));
        } else if (ch == '=' || ch == '|') {
          // '=' runs the full cell along x and '|' along z; the other side is 1.2 wide, so that it
          // reads as a bridge and joins the tiles at its ends.
          const glm::vec3 s = ch == '=' ? glm::vec3(kCell, 0.4, 1.2) : glm::vec3(1.2, 0.4, kCell);
          tiles["children"].push_back(
              Box("Bridge " + std::to_string(++bridges), "Walkable", p, s, look_.bridge, look_.bridgeColor));
        }
      }
    tiles_ = tiles["children"];
    return tiles;
  }

  // A draggable piece: pillar (along y) or platform (along x or z), with the glow, a board that
  // notices the hero and, for a platform he rides, a keel and the docks at both ends.
  void Piece(const LbJson& p, LbOJson& kids) {
    const std::string name = Need<std::string>(p, "name", "a piece");
    const std::string kind = Need<std::string>(p, "kind", name);
    const Cell cell = Mark(Need<std::string>(p, "at", name), name);
    glm::vec3 pos = At(cell);
    // The mark gives a piece its x and z only; a height listed for that mark does not carry over.
    // The height comes from the piece's own keys.
    pos.y = 0;
    // A mover shares the name and the cell but has other keys, so it leaves before the drag
    // settings are read.
    if (kind == "mover") return Mover(p, name, pos, kids);
    const std::string axis = kind == "pillar" ? "y" : Need<std::string>(p, "axis", name);
    if (axis != "x" && axis != "y" && axis != "z") Fail(name + ": \"axis\" is x, y or z");
    if (kind != "pillar" && kind != "platform")
      Fail(name + ": kind \"" + kind + "\" is none of pillar, platform, mover");
    const double from = Need<double>(p, "from", name), to = Need<double>(p, "to", name);
    const double startAt = Get<double>(p, "start", from);
    // Index into a vec3, so that one line can set the coordinate the piece travels along,
    // whichever it is.
    const int a = axis == "x" ? 0 : axis == "y" ? 1 : 2;
    const glm::vec3 size = kind == "pillar" ? glm::vec3(kCell, 2.4f, kCell) : glm::vec3(kCell, 0.4f, kCell);
    pos.y = static_cast<float>(Get<double>(p, "y", 0));
    // Along its axis the piece stands at `start`, not at its mark, so the mark fixes the other
    // coordinates. For a vertical piece this overwrites the "y" set just above.
    pos[a] = static_cast<float>(startAt);
    // The drag limits are world coordinates while the source is written in the level's own. Roots
    // are shifted along x alone, so only that axis needs it: in level 3 a "from" of -2 becomes a
    // minVal of 38.
    const double offset = a == 0 ? rootX_ : 0.0;
    LbOJson drag = {{"type", "ObjectDragScript"},
                    {"enabled", false},
                    {"speed", 8},
                    {"dragVal", 5},
                    {"dragStart", 10},
                    {"mat", kind == "pillar" ? "Pillar Glow" : "Platform Glow"},
                    {"colorEnd", Vec4(0.95, 0.75, 0.3, 1)},
                    {"colorStart", Vec4(0, 0, 0, 1)},
                    {"stoppingThreshold", 0.01},
                    {std::string("along") + static_cast<char>(std::toupper(axis[0])), true},
                    {"minVal", Tidy(from + offset)},
                    {"maxVal", Tidy(to + offset)}};
    // An optional stop between the ends. It needs the same shift as the limits, and the flag tells
    // that the value is set.
    if (p.contains("mid")) {
      drag["midVal"] = Tidy(p["mid"].get<double>() + offset);
      drag["hasMidVal"] = true;
    }
    drag["xThreshold"] = Get<double>(p, "threshold", kind == "pillar" ? 0.3 : 0.5);
    LbOJson piece = {
        {"name", name},
        {"tag", "Pillar"},
        {"position", Vec(pos.x, pos.y, pos.z)},
        {"components", LbOJson::array({{{"type", "Rigidbody"}, {"isKinematic", true}, {"useGravity", false}},
                                       {{"type", "BoxCollider"}, {"size", Vec(size.x, size.y, size.z)}},
                                       drag})}};
    // The visible box is a scaled child and the collider above has its size written out, so the
    // piece itself stays unscaled and the Board and Keel beside the model keep the sizes given to
    // them.
    LbOJson model = {
        {"name", "Model"},
        {"scale", Vec(size.x, size.y, size.z)},
        {"components",
         LbOJson::array({{{"type", "MeshRenderer"},
                          {"mesh", "box"},
                          {"materials", LbOJson::array({{{"name", drag["mat"]},
                                                         {"color", kind == "pillar" ? look_.pillarColor
                                                                                    : look_.platformColor}}})}}})}};
    // Sits right on top: half of its 0.7 height is the 0.35 added to half the piece's. A pillar's
    // board is centred at 1.55 and spans 1.2 to 1.9 above the pillar's middle.
    LbOJson board = {
        {"name", "Board"},
        {"position", Vec(0, size.y / 2 + 0.35, 0)},
        {"components", LbOJson::array({{{"type", "BoxCollider"}, {"isTrigger", true}, {"size", Vec(1.8, 0.7, 1.8)}}})}};
    piece["children"] = LbOJson::array({model, board});
    const bool ride = Get<bool>(p, "ride", false);
    if (ride) {
      if (kind != "platform") Fail(name + ": only a platform is ridden");
      // A small trigger inside the deck that meets the docks made below. With half sizes of 0.1
      // and 0.5 the two touch once the platform's middle is within 0.6 of a dock's along its way.
      piece["children"].push_back(
          {{"name", "Keel"},
           {"tag", "ObstacleHit"},
           {"position", Vec(0, -0.1, 0)},
           {"components",
            LbOJson::array({{{"type", "BoxCollider"}, {"isTrigger", true}, {"size", Vec(0.2, 0.1, 0.2)}}})}});
    }
    kids.push_back(piece);
    // Goes into the "movablePillar" list of the slots; the drag component itself is written
    // disabled.
    draggables_.push_back("./" + name);
    if (kind == "platform") {
      glm::vec3 mid = pos;
      // Rails are centred on the travel, not on the start position. From -2 to 2 they are 6 long:
      // 4 of travel and half a cell beyond each end for the platform's own body.
      mid[a] = static_cast<float>((from + to) / 2);
      LbOJson rails = {{"prefab", "Rails"}, {"name", name + " Rails"}, {"position", Vec(mid.x, pos.y - 0.32, mid.z)}};
      // The rails run along z by default, so a quarter turn lays them along x.
      if (a == 0) rails["rotation"] = Vec(0, 90, 0);
      rails["scale"] = Vec(1, 1, std::abs(to - from) + kCell);
      kids.push_back(rails);
    }
    if (ride) {
      for (int end = 0; end < 2; ++end) {
        glm::vec3 d = pos;
        // The near dock is at "from" and the far one at "to", whichever of them the platform
        // starts on.
        d[a] = static_cast<float>(end == 0 ? from : to);
        kids.push_back({{"name", name + (end == 0 ? " Near Dock" : " Far Dock")},
                        {"position", Vec(d.x, d.y, d.z)},
                        {"components",
                         LbOJson::array({{{"type", "BoxCollider"}, {"isTrigger", true}, {"size", Vec(1.0, 0.6, 1.0)}},
                                         {{"type", "ObstacleTriggerScript"}}})}});
      }
    }
  }

  // A pillar that moves by itself once the hero steps on its switch; the arrival volume lets him
  // walk again as it comes to rest.
  void Mover(const LbJson& p, const std::string& name, glm::vec3 pos, LbOJson& kids) {
    const std::string axis = Get<std::string>(p, "axis", "y");
    if (axis != "x" && axis != "y" && axis != "z") Fail(name + ": \"axis\" is x, y or z");
    const int a = axis == "x" ? 0 : axis == "y" ? 1 : 2;
    const double from = Need<double>(p, "from", name), to = Need<double>(p, "to", name);
    const float tall = static_cast<float>(Get<double>(p, "height", 2.4));
    // A vertical mover starts at "from". One that moves sideways is set so that its top is level
    // with the tiles: 2.4 tall gives a middle of 0.2 - 1.2 = -1.
    pos.y = static_cast<float>(Get<double>(p, "y", axis == "y" ? from : 0.2 - tall / 2));
    pos[a] = static_cast<float>(from);
    // The end differs from the start in the travelled coordinate alone. Both are local, as the
    // tweens move localPosition, so no root offset is added here as it is for drag limits.
    glm::vec3 end = pos;
    end[a] = static_cast<float>(to);
    const double duration = Get<double>(p, "duration", 1.5);
    const glm::vec3 size(kCell, tall, kCell);
    // Both tweens lead to the same end; the second waits one second first. The movement script
    // gets the same two points, so a change to the end has to reach all three.
    LbOJson piece = {
        {"name", name},
        {"tag", "Pillar"},
        {"position", Vec(pos.x, pos.y, pos.z)},
        {"components", LbOJson::array({{{"type", "Rigidbody"}, {"isKinematic", true}, {"useGravity", false}},
                                       {{"type", "BoxCollider"}, {"size", Vec(size.x, size.y, size.z)}},
                                       {{"type", "Tweens"},
                                        {"tweens", LbOJson::array({{{"id", "Move To End"},
                                                                    {"target", "localPosition"},
                                                                    {"to", Vec4(end.x, end.y, end.z, 0)},
                                                                    {"duration", duration},
                                                                    {"ease", "OutCubic"}},
                                                                   {{"id", "Move To End Waited"},
                                                                    {"target", "localPosition"},
                                                                    {"to", Vec4(end.x, end.y, end.z, 0)},
                                                                    {"duration", duration},
                                                                    {"delay", 1},
                                                                    {"ease", "OutCubic"}}})}},
                                       {{"type", "PillarsMovementScript"},
                                        {"startPosition", Vec(pos.x, pos.y, pos.z)},
                                        {"endPosition", Vec(end.x, end.y, end.z)}}})},
        {"children",
         LbOJson::array(
             {{{"name", "Model"},
               {"scale", Vec(size.x, size.y, size.z)},
               {"components", LbOJson::array({{{"type", "MeshRenderer"},
                                               {"mesh", "box"},
                                               {"materials", LbOJson::array({{{"name", "Pillar Stone"},
                                                                              {"color", look_.pillarColor}}})}}})}}})}};
    kids.push_back(piece);
    const std::string sw = Need<std::string>(p, "switch", name);
    const glm::vec3 s = Way(Mark(sw, name + " switch"));
    // The visible disc, without a collider; the trigger that reacts to the hero is a separate
    // object at the same point, so that the disc's flat scale does not squash its volume.
    kids.push_back(
        {{"name", name + " Switch Stone"},
         {"position", Vec(s.x, s.y, s.z)},
         {"scale", Vec(1.2, 0.05, 1.2)},
         {"components",
          LbOJson::array(
              {{{"type", "MeshRenderer"},
                {"mesh", "cylinder"},
                {"materials", LbOJson::array({{{"name", "Switch Stone"}, {"color", Vec4(0.55, 0.6, 0.7, 1)}}})}}})}});
    // The volume stands on the tile, from its surface to 2 above. The target is written as a full
    // path from the scene's root, such as "/Level 12/Lift", and so depends on rootPath_ and the
    // piece's name.
    kids.push_back(
        {{"name", name + " Switch"},
         {"position", Vec(s.x, s.y, s.z)},
         {"components",
          LbOJson::array(
              {{{"type", "BoxCollider"}, {"isTrigger", true}, {"center", Vec(0, 1, 0)}, {"size", Vec(1.4, 2, 1.4)}},
               {{"type", "PillarAndPlayerTrigger"},
                {"onPlayerEnter", LbOJson::array({{{"target", rootPath_ + "/" + name},
                                                   {"component", "PillarsMovementScript"},
                                                   {"operation", "MoveToEnd"}}})}}})}});
    // The pillar's top reaches the volume only in the last stretch of its way.
    const float top = end.y + tall / 2;
    // For a pillar 2.4 tall that ends at height 0 the top rests at 1.2 and the volume spans 1.0 to
    // 2.0, so a rising pillar enters it in the last 0.2.
    kids.push_back(
        {{"name", name + " Arrival"},
         {"position", Vec(end.x, top - 0.2, end.z)},
         {"components",
          LbOJson::array(
              {{{"type", "BoxCollider"}, {"isTrigger", true}, {"center", Vec(0, 0.5, 0)}, {"size", Vec(1.0, 1.0, 1.0)}},
               {{"type", "PillarAndPlayerTrigger"}, {"endingTrigger", true}}})}});
  }

  // A part of the level that turns about its cell: a deck on the cell and planks ("arms") out to
  // the cells beside it, so that a quarter turn lays the way another way. "buttons" turns it by
  // `angle` per push of the HUD's turn buttons (ShiftLevel; every such turntable of a level turns
  // at once); "finger" turns it under a finger that drags on it (DragToRotate) and settles it on
  // the nearest quarter (TurnSettle); such a plank is one box, so its arms lie in one line.
  void Turntable(const LbJson& t, LbOJson& kids) {
    const std::string name = Need<std::string>(t, "name", "a turntable");
    const Cell cell = Mark(Need<std::string>(t, "at", name), name);
    const std::string turn = Get<std::string>(t, "turn", "buttons");
    if (turn != "buttons" && turn != "finger") Fail(name + ": \"turn\" is buttons or finger");
    const auto arms = Get<std::vector<std::string>>(t, "arms", {"-x", "+x"});
    if (arms.empty() || arms.size() > 3) Fail(name + ": a turntable has one to three arms");
    // A repeated arm would lay two boxes in the same place, so it is refused.
    std::set<std::string> seen;
    for (const std::string& a : arms) {
      Dir(a);
      Yaw(a, name + " arm");
      if (!seen.insert(a).second) Fail(name + ": the arm " + a + " stands twice");
    }
    // Whichever way it is turned, its arms stay over the slab.
    if (cell.col < 1 || cell.row < 1 || cell.col > cols_ - 2 || cell.row > rows_ - 2)
      Fail(name + ": a turntable needs a cell on every side of it inside the grid");
    // All four neighbours must be empty, including those no arm points at now, because a turn
    // brings the arms there. The bounds test above makes each row index valid; short rows still
    // need the length check.
    for (auto [dc, dr] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
      const int c = cell.col + dc, r = cell.row + dr;
      const char ch = c < static_cast<int>(grid_[r].size()) ? grid_[r][c] : '.';
      if (ch != '.' && ch != ' ')
        Fail(name + ": its arms sweep the cell beside it, which holds '" + std::string(1, ch) + "'; leave it '.'");
    }
    const glm::vec3 at = At(cell);
    const double yaw = Get<double>(t, "yaw", 0);
    // The table stands at height 0 whatever height its mark has, and its parts are placed relative
    // to it, so turning this one object turns them all.
    LbOJson table = {{"name", name}, {"position", Vec(at.x, 0, at.z)}};
    if (yaw != 0) table["rotation"] = Vec(0, yaw, 0);
    // The post under the deck. It has no collider and stays out of the way's reach, and both kinds
    // of turntable use it.
    LbOJson hub = {
        {"name", "Hub"},
        {"position", Vec(0, -1.3, 0)},
        {"scale", Vec(1.2, 2.2, 1.2)},
        {"components",
         LbOJson::array(
             {{{"type", "MeshRenderer"},
               {"mesh", "cylinder"},
               {"materials", LbOJson::array({{{"name", "Turntable Hub"}, {"color", Vec4(0.42, 0.4, 0.46, 1)}}})}}})}};
    // A round cap on the deck shows where it turns (no collider: the way passes over it).
    LbOJson cap = {
        {"name", "Pivot"},
        {"position", Vec(0, 0.21, 0)},
        {"scale", Vec(0.9, 0.03, 0.9)},
        {"components",
         LbOJson::array(
             {{{"type", "MeshRenderer"},
               {"mesh", "cylinder"},
               {"materials", LbOJson::array({{{"name", "Turntable Pivot"}, {"color", Vec4(1, 0.9, 0.62, 1)}}})}}})}};
    // Here the parts are separate walkable boxes under the table. Setting turnButtons_ makes Run
    // add the HUD's buttons to the list of things that come on with the hero.
    if (turn == "buttons") {
      turnButtons_ = true;
      table["components"] = LbOJson::array({{{"type", "ShiftLevel"}, {"angle", Get<double>(t, "angle", 90)}}});
      LbOJson children = LbOJson::array();
      children.push_back(Box("Deck", "Walkable", {0, 0, 0}, {kCell, 0.4, kCell}, look_.bridge, look_.bridgeColor));
      for (const std::string& a : arms) {
        // One cell out from the middle, which is the centre of the neighbouring cell; the arm then
        // meets the deck edge to edge.
        const glm::vec3 d = Dir(a) * kCell;
        // "+x" becomes "Arm Plus x" and "-z" becomes "Arm Minus z".
        const std::string armName = "Arm " + std::string(a[0] == '+' ? "Plus " : "Minus ") + a.substr(1);
        children.push_back(Box(armName, "Walkable", d, {kCell, 0.4, kCell}, look_.bridge, look_.bridgeColor));
      }
      children.push_back(hub);
      children.push_back(cap);
      table["children"] = children;
    } else {
      // Starts as the deck's own cell and grows by each arm's cell. Arms -x and +x give -3 to 3, a
      // plank 6 long about the middle; +x alone gives -1 to 3, 4 long and centred at 1.
      glm::vec3 lo{-1, 0, -1}, hi{1, 0, 1};
      for (const std::string& a : arms) {
        const glm::vec3 d = Dir(a) * kCell;
        lo = glm::min(lo, d - glm::vec3(1, 0, 1));
        hi = glm::max(hi, d + glm::vec3(1, 0, 1));
      }
      const glm::vec3 size = hi - lo, centre = (hi + lo) * 0.5f;
      // Longer than a cell both ways means arms round a corner, and the box round them would cover
      // a cell that has no arm.
      if (size.x > kCell && size.z > kCell) Fail(name + ": a plank turned by a finger has its arms in one line");
      table["tag"] = "Walkable";
      // The collider and the turning components sit together on the table itself, with the tag;
      // the plank below is just its picture, which is why centre and size are written in both.
      table["components"] = LbOJson::array(
          {{{"type", "BoxCollider"}, {"center", Vec(centre.x, 0, centre.z)}, {"size", Vec(size.x, 0.4, size.z)}},
           {{"type", "DragToRotate"}},
           {{"type", "TurnSettle"}, {"stepAngle", 90}, {"speed", 8}}});
      LbOJson plank = {
          {"name", "Plank"},
          {"position", Vec(centre.x, 0, centre.z)},
          {"scale", Vec(size.x, 0.4, size.z)},
          {"components",
           LbOJson::array(
               {{{"type", "MeshRenderer"},
                 {"mesh", "box"},
                 {"materials", LbOJson::array({{{"name", "Turn Plank"}, {"color", look_.platformColor}}})}}})}};
      // The table stays the turning point although a one-armed plank is off centre: the offset is
      // in the child, not in the table.
      table["children"] = LbOJson::array({plank, hub, cap});
    }
    kids.push_back(table);
    // Kept for Decor, which leaves the whole sweep free.
    turntableCells_.push_back(cell);
  }

  // A story character who blocks the way until he is handed the kind he asks for.
  void Character(const LbJson& c, LbOJson& kids) {
    const std::string name = Need<std::string>(c, "name", "a character");
    const std::string wants = Need<std::string>(c, "wants", name);
    static const std::set<std::string> kKinds = {"Burger", "Bone", "Cash", "Football", "Potion"};
    if (!kKinds.count(wants)) Fail(name + ": wants \"" + wants + "\", none of the five kinds");
    // The name is used to build the names of a body material and a face picture, so it has to be
    // one that these were made for.
    if (name != "Bunny" && name != "Fox") Fail(name + ": the characters with faces are the Bunny and the Fox");
    const Cell cell = Mark(Need<std::string>(c, "at", name), name);
    const std::string facing = Get<std::string>(c, "facing", "-x");
    // The standing point on top of the bridge, whereas the bridge below is a box centred on the
    // cell and so takes At.
    const glm::vec3 at = Way(cell);
    const glm::vec3 dir = Dir(facing);
    // He stands on a narrow bridge across his cell, along the way he blocks.
    const glm::vec3 plank = dir.x != 0 ? glm::vec3(kCell, 0.4, 1.2) : glm::vec3(1.2, 0.4, kCell);
    kids.push_back(Box(name + " Bridge", "Walkable", At(cell), plank, look_.bridge, look_.bridgeColor));
    // The obstacle is what closes the way: 1.6 high from his feet up and as wide as the bridge
    // when he faces along x.
    kids.push_back(
        {{"prefab", "Story Character"},
         {"name", name},
         {"position", Vec(at.x, at.y, at.z)},
         {"rotation", Vec(0, Yaw(facing, name), 0)},
         {"components",
          LbOJson::array(
              {{{"type", "SkinnedMeshRenderer"}, {"materials", LbOJson::array({{{"name", name + " Body"}}})}},
               {{"type", "Animator"}, {"bools", {{"Talk", true}}}},
               {{"type", "NavMeshObstacle"}, {"size", Vec(0.8, 1.6, 1.2)}, {"center", Vec(0, 0.8, 0)}}})}});
    // The hero is noticed 1.2 in front of him, on the side he faces, so the facing has to point at
    // where the hero comes from.
    const glm::vec3 zone = at + dir * 1.2f;
    // The bubble is a child of the zone but floats above the character, so the way back from zone
    // to character is added. Facing -x, that is 1.2 along x, which puts the bubble at (1.3, 2.05,
    // 0.3) in the zone.
    const glm::vec3 bubble = (at - zone) + glm::vec3(0.1f, 2.05f, 0.3f);
    // The paths "./name", "./name Zone/Bubble" and its Picture must match the objects made here.
    // The five textures are listed whichever item he wants; requiredItemName holds the choice.
    LbOJson script = {
        {"type", "RequiredItemScript"},
        {"thisName", name},
        {"relatedObject", "./" + name},
        {"requiredItemName", wants},
        {"requiredItemSprite", wants + " Icon"},
        {"avatarSprite", name + " Face"},
        {"nameText", "/UI/Inventory/Header/Name"},
        {"avatarImage", "/UI/Inventory/Header/Avatar"},
        {"itemImage", "/UI/Inventory/Header/Wanted"},
        {"inventory", "/UI/Inventory"},
        {"timeToDeactivateAfter", 3},
        {"thinkBubble", "./" + name + " Zone/Bubble"},
        {"psr", "./" + name + " Zone/Bubble/Picture"},
        {"burgerTexture", "Burger"},
        {"cashTexture", "Cash"},
        {"boneTexture", "Bone"},
        {"footballTexture", "Football"},
        {"potionTexture", "Potion"},
        {"onPlayerEnter",
         LbOJson::array(
             {{{"target", "/Hero"}, {"component", "PlayerInventoryScript"}, {"operation", "OpenInventory"}}})}};
    // The trigger starts at the walking surface and is 2 high. Its bubble is written inactive and
    // scaled as a whole, the picture included.
    kids.push_back(
        {{"name", name + " Zone"},
         {"tag", "Item Trigger"},
         {"position", Vec(zone.x, zone.y, zone.z)},
         {"components",
          LbOJson::array(
              {{{"type", "BoxCollider"}, {"isTrigger", true}, {"center", Vec(0, 1, 0)}, {"size", Vec(1.6, 2, 1.6)}},
               script})},
         {"children",
          LbOJson::array({{{"name", "Bubble"},
                           {"active", false},
                           {"position", Vec(bubble.x, bubble.y, bubble.z)},
                           {"scale", 0.6},
                           {"components", LbOJson::array({{{"type", "MeshRenderer"},
                                                           {"mesh", "sphere"},
                                                           {"materials", LbOJson::array({{{"name", "Think Bubble"}}})}},
                                                          {{"type", "PopInOut"}}})},
                           {"children", LbOJson::array({{{"name", "Picture"},
                                                         {"position", Vec(0, 0.75, -1.05)},
                                                         {"components", LbOJson::array({{{"type", "ParticleRenderer"},
                                                                                         {"size", 0.95}}})}}})}}})}});
  }

  LbOJson Cameras() const {
    // The shipped framing fits six columns by three rows; larger grids step back in proportion.
    const double k = std::max({1.0, cols_ / 6.0, rows_ / 3.5});
    LbOJson cam = {
        {"name", "Overview Camera"},
        {"position", Vec(-9 * k, 22 * k, -15 * k)},
        {"components",
         LbOJson::array(
             {{{"type", "VirtualCamera"}, {"priority", 20}, {"lookAt", "./Cameras"}, {"fieldOfView", 50}}})}};
    return {{"name", "Cameras"}, {"active", false}, {"position", Vec(0, 0, 0)}, {"children", LbOJson::array({cam})}};
  }

  LbOJson NightLook() const {
    // Night in the forest: a deep blue sky and a pale moon high behind the diorama; the level
    // scene's extra light (on from level 31) fills the side the moon leaves dark.
    return {{"type", "LevelLook"},
            {"sky", Vec4(0.06, 0.08, 0.19, 1)},
            {"sun", "/Sun"},
            {"sunRotation", Vec(58, 150, 0)},
            {"sunColor", Vec4(0.7, 0.78, 1, 1)},
            {"sunIntensity", 0.8}};
  }

  // Under a floating slab: the island's earth tapering down, and clouds drifting at its sides.
  // With "tilt" the clouds lean a few degrees with the phone, so the garden seems to hang in the
  // air in front of them.
  LbOJson Sky() const {
    // The same width and depth as the slab from Ground, so that the earth fits under it; a change
    // of the slab's margin has to be made here too.
    const double w = kCell * cols_ + 2, d = kCell * rows_ + 2;
    LbOJson sky = {{"name", "Sky"}, {"children", LbOJson::array()}};
    sky["children"].push_back({{"prefab", "Isle Underside"},
                               {"name", "Isle Underside"},
                               {"position", Vec(0, -2.75, 0)},
                               {"scale", Vec(w, 4, d)}});
    // Clouds are placed from the slab's edge, so they move out with larger grids. Five columns
    // give a slab 12 wide and an sx of 8.5, 2.5 beyond its rim.
    const double sx = w / 2 + 2.5, sz = d / 2;
    const struct {
      const char* prefab;
      double x, y, z, s;
    } around[] = {{"Cloud Puff", -sx, -3.2, sz * 0.4, 1.6},       {"Cloud Puff", sx, -4.2, -sz * 0.3, 1.9},
                  {"Cloud Puff", -sx * 0.6, -7, -sz - 1, 1.5},    {"Cloud Puff", sx * 0.7, -1.5, sz + 2, 1.4},
                  {"Floating Rock", -sx - 1, -1.2, -sz * 0.6, 1}, {"Floating Rock", sx + 0.5, -0.6, sz * 0.7, 0.8}};
    // Only the clouds lean: the island's earth stays under the slab it belongs to.
    LbOJson clouds = {{"name", "Clouds"}, {"children", LbOJson::array()}};
    // The count runs on over both prefabs, so the rocks after four clouds are "Floating Rock 5"
    // and "Floating Rock 6".
    int n = 0;
    for (const auto& a : around)
      clouds["children"].push_back({{"prefab", a.prefab},
                                    {"name", std::string(a.prefab) + " " + std::to_string(++n)},
                                    {"position", Vec(a.x, a.y, a.z)},
                                    {"scale", Vec(a.s, a.s, a.s)}});
    // Without "tilt", or with 0, the clouds get no component and stand still.
    const double tilt = Get<double>(src_, "tilt", 0);
    if (tilt > 0) clouds["components"] = LbOJson::array({{{"type", "Gyroscope"}, {"limitx", tilt}, {"limity", tilt}}});
    sky["children"].push_back(clouds);
    return sky;
  }

  // The ending seen round the couple: once the hero reaches the goal an orbit camera takes the
  // view and circles them slowly while they kiss.
  void OrbitEnding(glm::vec3 goal, LbOJson& kids) const {
    const double distance = 9;
    kids.push_back(
        {{"name", "Ending Orbit"},
         {"active", false},
         {"position", Vec(goal.x - 4.5, goal.y + 4.5, goal.z - 6.4)},
         {"rotation", Vec(30, 35, 0)},
         {"components",
          LbOJson::array({{{"type", "VirtualCamera"}, {"priority", 40}, {"lookAt", "./Goal"}, {"fieldOfView", 45}},
                          {{"type", "CameraRotate"},
                           {"targetObject", "./Goal"},
                           {"targetOffset", Vec(0, -1, 0)},
                           {"averageDistance", distance},
                           {"maxDistance", distance + 3},
                           {"yMinLimit", 10},
                           {"yMaxLimit", 60},
                           {"speed2", 0.04},
                           {"speed3", 0.08}}})}});
    // Stands on the goal and activates the orbit by its name, "./Ending Orbit", when the hero
    // comes in. The orbit is written inactive and has priority 40, against 20 for the overview
    // camera.
    kids.push_back({{"prefab", "Camera Switch"},
                    {"name", "Ending Camera Switch"},
                    {"position", Vec(goal.x, goal.y, goal.z)},
                    {"components", LbOJson::array({{{"type", "BoxCollider"}, {"size", Vec(1.2, 2, 1.2)}},
                                                   {{"type", "CameraSwitchScript"},
                                                    {"exitEventTurnedOn", false},
                                                    {"onPlayerEnter", LbOJson::array({{{"target", "./Ending Orbit"},
                                                                                       {"operation", "SetActive"},
                                                                                       {"arg", true}}})}}})}});
  }

  LbOJson CanyonLook() const {
    // Late afternoon in the canyon: a warm, hazy sky and a low sun that throws long shadows.
    return {{"type", "LevelLook"},
            {"sky", Vec4(0.93, 0.72, 0.52, 1)},
            {"sun", "/Sun"},
            {"sunRotation", Vec(24, -62, 0)},
            {"sunColor", Vec4(1, 0.84, 0.66, 1)},
            {"sunIntensity", 1.1}};
  }

  // Returns an array, unlike the other two looks, because the fog is a second component. Its
  // height of -1.6 lies between the slab's top at -2.25 and the underside of a level tile at -0.2.
  LbOJson SnowLook() const {
    // Cold blue light off the snow, a high pale sun, and the valleys below the way filled with
    // mist: the fog lies under the tiles' tops, so the way and the pieces stay clear above it.
    return LbOJson::array({{{"type", "LevelLook"},
                            {"sky", Vec4(0.6, 0.74, 0.92, 1)},
                            {"sun", "/Sun"},
                            {"sunRotation", Vec(48, -38, 0)},
                            {"sunColor", Vec4(0.84, 0.9, 1, 1)},
                            {"sunIntensity", 1.05}},
                           {{"type", "FogEffect"}, {"height", -1.6}, {"color", Vec4(0.84, 0.89, 0.97, 1)}}});
  }

  // Decorations on the slab's rim and in the grid's empty cells that no piece passes through:
  // they have no colliders, so they must not stand where the way or a piece shows them wrong.
  LbOJson Decor() const {
    // Cells, as column and row, that must stay free. It may hold cells outside the grid, which
    // does no harm, since it is only asked about cells inside.
    std::set<std::pair<int, int>> busy;
    for (int r = 0; r < rows_; ++r)
      for (int c = 0; c < static_cast<int>(grid_[r].size()); ++c)
        if (grid_[r][c] != '.' && grid_[r][c] != ' ') busy.insert({c, r});
    for (const LbJson& p : Get<LbJson>(src_, "pieces", LbJson::array())) {
      // Every cell a piece's travel crosses.
      const Cell at = cells_.at(p["at"].get<std::string>()[0]);
      busy.insert({at.col, at.row});
      const std::string axis = Get<std::string>(p, "axis", "y");
      // A piece that moves up and down stays in its own cell, which is already marked.
      if (axis == "y") continue;
      const double from = p["from"].get<double>(), to = p["to"].get<double>();
      // One unit beyond each end covers half a cell of the piece's body, and steps of half a cell
      // skip none. From -2 to 2 along x in five columns, v runs from -3 to 3 and marks columns 1
      // to 4, as 0.5 rounds up to 1 and 3.5 to 4.
      for (double v = std::min(from, to) - 1.0; v <= std::max(from, to) + 1.0; v += 1.0) {
        if (axis == "x")
          busy.insert({static_cast<int>(std::round((v + (cols_ - 1)) / kCell)), at.row});
        else
          busy.insert({at.col, static_cast<int>(std::round(((rows_ - 1) - v) / kCell))});
      }
    }
    // A turntable sweeps its cell and every cell beside it.
    for (const Cell& c : turntableCells_)
      for (auto [dc, dr] : {std::pair{0, 0}, {1, 0}, {-1, 0}, {0, 1}, {0, -1}}) busy.insert({c.col + dc, c.row + dr});
    // Built in a fixed order, cells first and then the rim, so that the seeded shuffle below
    // starts from the same list each time.
    std::vector<glm::vec2> spots;
    for (int r = 0; r < rows_; ++r)
      for (int c = 0; c < cols_; ++c)
        if (!busy.count({c, r})) spots.push_back({kCell * c - (cols_ - 1), (rows_ - 1) - kCell * r});
    // The slab reaches cols_ + 1 and rows_ + 1 from the middle and the grid cols_ and rows_, so
    // these points lie on the margin between, 0.55 in from the slab's edge.
    const float rimX = static_cast<float>(cols_) + 0.45f, rimZ = static_cast<float>(rows_) + 0.45f;
    // Every second column gets a spot on both long sides, shifted differently so that the two do
    // not mirror each other.
    for (int i = 0; i < cols_; i += 2) {
      spots.push_back({kCell * i - (cols_ - 1) + 0.4f, rimZ});
      spots.push_back({kCell * i - (cols_ - 1) + 1.2f, -rimZ});
    }
    spots.push_back({-rimX, 0.3f});
    spots.push_back({rimX, -0.6f});
    // A fixed shuffle per level: the same file every build.
    unsigned seed = 2166136261u ^ static_cast<unsigned>(level_ * 16777619);
    auto next = [&] {
      seed = seed * 1664525u + 1013904223u;
      // Drops the low 8 bits and divides the remaining 24 by 2^24, which gives a value from 0 up
      // to but not including 1.
      return (seed >> 8) / 16777216.0;
    };
    // A shuffle from the back: each step swaps the last open place with one at or before it. Since
    // next() stays below 1, the index is at most i - 1.
    for (std::size_t i = spots.size(); i > 1; --i) std::swap(spots[i - 1], spots[static_cast<std::size_t>(next() * i)]);
    LbOJson decor = {{"name", "Decor"}, {"children", LbOJson::array()}};
    // No more than there are spots; a spot is used once, so decorations do not stand on top of
    // each other.
    const std::size_t count = std::min<std::size_t>(spots.size(), Get<std::size_t>(src_, "decorCount", 8));
    for (std::size_t i = 0; i < count; ++i) {
      // Goes round the story's list: with five entries the sixth decoration is the first prefab
      // again. Repeating a prefab in the list makes it more frequent.
      const std::string& prefab = look_.decor[i % look_.decor.size()];
      // Between 0.85 and 1.15. The scale is drawn before the rotation from the same sequence as
      // the shuffle, so one draw more, less or in another order changes what follows in every
      // built file.
      const double s = 0.85 + 0.3 * next();
      decor["children"].push_back({{"prefab", prefab},
                                   {"name", prefab + " " + std::to_string(i + 1)},
                                   {"position", Vec(spots[i].x, -2.25, spots[i].y)},
                                   {"rotation", Vec(0, 15 * std::floor(next() * 24), 0)},
                                   {"scale", Vec(s, s, s)}});
    }
    return decor;
  }

  const LbJson& src_;
  int level_ = 0, story_ = 1, rows_ = 0, cols_ = 0;
  // World x of the level's root, needed for the drag limits.
  double rootX_ = 0;
  std::string rootPath_;
  Look look_;
  std::vector<std::string> grid_;
  // Filled by ReadGrid; each mark stands in it once.
  std::map<char, Cell> cells_;
  // Only the marks listed under "heights"; At takes 0 for the others.
  std::map<char, double> heights_;
  LbOJson tiles_;
  // Paths relative to the level's root, collected while the objects are made and written into the
  // slots at the end.
  std::vector<std::string> pickups_, draggables_;
  std::vector<Cell> turntableCells_;
  bool turnButtons_ = false;
};

// Pads to the two digits used in level file names: 7 gives "07", 12 stays "12".
std::string Two(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

}  // namespace levelsrc

// Where throwing ends. Either kind of failure becomes text in `error`, and `level` is assigned
// only once Run has come through, so a half-built tree does not get out.
LevelBuildResult ExpandLevelSource(const nlohmann::json& source) {
  LevelBuildResult r;
  try {
    r.level = levelsrc::Expander(source).Run();
  } catch (const levelsrc::LevelSourceError& e) {
    r.error = e.what;
  } catch (const nlohmann::json::exception& e) {
    r.error = e.what();
  }
  return r;
}

// Handles the sources one by one and goes on after a failure, so a single run reports every bad
// file. The result is 1 if there was one, or if there were no sources.
int RunLevelBuild(const fs::path& assetsDir, bool check, std::ostream& out) {
  const fs::path src = assetsDir / "levels" / "src";
  // With the error code a folder that cannot be opened gives no entries instead of an exception,
  // and ends in the message about missing sources.
  std::error_code ec;
  std::vector<fs::path> files;
  for (auto& e : fs::directory_iterator(src, ec))
    if (e.path().extension() == ".json") files.push_back(e.path());
  // Directory order is not specified; sorting keeps the messages in the same order from run to
  // run.
  std::sort(files.begin(), files.end());
  if (files.empty()) {
    out << "no level sources in " << src.string() << "\n";
    return 1;
  }
  int bad = 0;
  for (const fs::path& f : files) {
    const std::string rel = "levels/src/" + f.filename().string();
    nlohmann::json source;
    try {
      std::ifstream in(f);
      // Sources may hold comments, which plain JSON does not allow; the third argument asks for an
      // exception on bad syntax.
      source = nlohmann::json::parse(in, nullptr, true, /*ignore_comments=*/true);
    } catch (const nlohmann::json::exception& e) {
      out << rel << ": " << e.what() << "\n";
      ++bad;
      continue;
    }
    const LevelBuildResult r = ExpandLevelSource(source);
    if (!r.ok()) {
      out << rel << ": " << r.error << "\n";
      ++bad;
      continue;
    }
    const int n = r.level["level"].get<int>();
    // The target's name comes from the number inside the source, so a source under another name
    // could overwrite a different level's file. Requiring the two to agree rules that out.
    if (f.filename().string() != "level-" + levelsrc::Two(n) + ".json") {
      out << rel << ": holds level " << n << "; name it level-" << levelsrc::Two(n) << ".json\n";
      ++bad;
      continue;
    }
    const fs::path target = assetsDir / "levels" / ("level-" + levelsrc::Two(n) + ".json");
    // The text is compared as a whole with the file on disk, so indentation, key order and the
    // final newline are part of what counts as unchanged.
    const std::string text = r.level.dump(2) + "\n";
    // Stays empty when there is no file yet. The new text never is, so a missing target counts as
    // different and is written, or reported by `check`.
    std::string old;
    if (std::ifstream in{target}) {
      std::stringstream s;
      s << in.rdbuf();
      old = s.str();
    }
    // An unchanged file is not rewritten and produces no message.
    if (old == text) continue;
    // Stands before the write, so that `check` leaves the folder as it is and counts the stale
    // file as bad.
    if (check) {
      out << "levels/" << target.filename().string() << ": differs from what " << rel
          << " makes; run heartpath level build\n";
      ++bad;
      continue;
    }
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the message is printed.
    std::ofstream(target) << text;
    out << "wrote levels/" << target.filename().string() << "\n";
  }
  return bad == 0 ? 0 : 1;
}

}  // namespace hp
