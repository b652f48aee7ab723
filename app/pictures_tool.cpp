// heartpath pictures.
#include "app/pictures_tool.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "app/png_file.h"
#include "app/shot.h"
#include "game/menus/level_pictures.h"
#include "game/menus/selected_part.h"
#include "game/menus/story_pictures.h"
#include "platform/engine/engine.h"
#include "platform/render/picture_files.h"
#include "platform/render/pictures.h"

namespace hp {
namespace {

// Keys in the order a scene file writes them: name, active, position, components, children.
using json = nlohmann::ordered_json;

// The scene files' layout: a value stays on one line when it fits, else its members go one to
// a line.
std::string InlineJson(const json& j) {
  // Containers are joined by hand because dump() puts no space after a comma or colon: [1,2]
  // becomes [1, 2] here.
  if (j.is_array()) {
    std::string s = "[";
    for (std::size_t i = 0; i < j.size(); ++i) s += (i ? ", " : "") + InlineJson(j[i]);
    return s + "]";
  }
  if (j.is_object()) {
    std::string s = "{";
    bool first = true;
    // `first` is cleared in the loop's step, so it is still true while the first member is
    // written. Passing the key through json quotes and escapes it.
    for (auto it = j.begin(); it != j.end(); ++it, first = false)
      s += (first ? "" : ", ") + json(it.key()).dump() + ": " + InlineJson(it.value());
    return s + "}";
  }
  return j.dump();
}

// Each nested value is measured again at its own indent, so a long object can be broken up while
// its short members stay on one line. The caller has already written whatever precedes the value,
// so the first line gets no padding.
void WriteSceneJson(const json& j, int indent, std::ostream& out) {
  const std::string one = InlineJson(j);
  // Scalars and empty containers are never split, whatever their length. For the rest the limit
  // counts indent plus value, not the key in front: at indent 2, a value of 108 characters still
  // fits and one of 109 is split.
  if ((!j.is_array() && !j.is_object()) || static_cast<int>(one.size()) + indent <= 110 || j.empty()) {
    out << one;
    return;
  }
  const std::string pad(static_cast<std::size_t>(indent + 2), ' ');
  out << (j.is_array() ? "[\n" : "{\n");
  // Counts along with the iterator just to leave the comma off the last member, which JSON does
  // not allow.
  std::size_t i = 0;
  for (auto it = j.begin(); it != j.end(); ++it, ++i) {
    out << pad;
    if (j.is_object()) out << json(it.key()).dump() << ": ";
    WriteSceneJson(it.value(), indent + 2, out);
    out << (i + 1 < j.size() ? ",\n" : "\n");
  }
  out << std::string(static_cast<std::size_t>(indent), ' ') << (j.is_array() ? "]" : "}");
}

// Reports its own failure and returns false rather than stopping, so the caller can go on to the
// next picture.
bool WritePicture(const std::filesystem::path& path, const std::string& name, std::ostream& err) {
  std::shared_ptr<const UiImage> img = Pictures::Find(name);
  if (!img) {
    err << "heartpath pictures: no picture \"" << name << "\"\n";
    return false;
  }
  std::string error;
  if (!WritePng(path, img->width, img->height, img->rgba, error)) {
    err << "heartpath pictures: " << error << "\n";
    return false;
  }
  return true;
}

// A fraction of the picture, rounded so that the scene file stays readable.
double Fraction(int pixels) { return std::round(static_cast<double>(pixels) / menus::kStoryPictureSize * 1e6) / 1e6; }

json PieceObject(int story, int piece, bool arriving) {
  // Pieces are numbered from 1 in names and files, but the cut counts them from 0.
  const menus::PieceRect r = menus::StoryPieceCut(story).Bounds(piece - 1);
  // Flipping turns the piece's lower edge into the smaller anchor. If the picture were 1000 pixels
  // high, a piece at y 100 with height 200 would run from 0.7 to 0.9.
  const int S = menus::kStoryPictureSize;
  // UI anchors run from the bottom left; picture rows from the top.
  json rect = {{"type", "RectTransform"},
               {"anchorMin", {Fraction(r.x), Fraction(S - r.y - r.h)}},
               {"anchorMax", {Fraction(r.x + r.w), Fraction(S - r.y)}},
               {"sizeDelta", {0, 0}}};
  json image = {{"type", "Image"}, {"sprite", menus::StoryPieceName(story, piece)}, {"raycastTarget", false}};
  json components = json::array({rect, image});
  if (arriving) {
    // From below the frame, large and faint, it settles into its place.
    const char* id = SelectedPart::kArriveTween;
    // The three tweens share one id, taken from SelectedPart so that data and code cannot drift
    // apart. They end at position 0, scale 1 and alpha 1, which is the piece's place in the
    // picture. Alpha is a single number in the first slot and is done after 0.3 seconds, while the
    // piece is still moving; OutBack carries the scale slightly past its end value before it
    // settles.
    components.push_back({{"type", "Tweens"},
                          {"tweens",
                           {{{"id", id},
                             {"target", "localPosition"},
                             {"useFrom", true},
                             {"from", {0, -900, 0, 0}},
                             {"to", {0, 0, 0, 0}},
                             {"duration", 0.8},
                             {"ease", "OutCubic"}},
                            {{"id", id},
                             {"target", "localScale"},
                             {"useFrom", true},
                             {"from", {2.2, 2.2, 1, 0}},
                             {"to", {1, 1, 1, 0}},
                             {"duration", 0.8},
                             {"ease", "OutBack"}},
                            {{"id", id},
                             {"target", "alpha"},
                             {"useFrom", true},
                             {"from", {0, 0, 0, 0}},
                             {"to", {1, 0, 0, 0}},
                             {"duration", 0.3}}}}});
  }
  return {{"name", "Piece " + std::to_string(piece)}, {"active", false}, {"components", components}};
}

}  // namespace

int WriteStoryPictures(const std::filesystem::path& dir, std::ostream& err) {
  std::error_code ec;
  // The error code is not looked at: if the folder cannot be made, each write below fails and says
  // so.
  std::filesystem::create_directories(dir, ec);
  bool ok = true;
  for (int s = 1; s <= menus::kStoryCount; ++s) {
    // The call stands before `&& ok` on purpose. The other way round, the first failure would
    // short-circuit and skip every later picture.
    ok = WritePicture(dir / ("story-" + std::to_string(s) + ".png"), menus::StoryPictureName(s), err) && ok;
    for (int p = 1; p <= menus::StoryPieceCount(s); ++p) {
      char file[64];
      // Two digits keep the files in order when sorted by name: piece 3 of story 1 is
      // story-1-piece-03.png, ahead of piece 10.
      std::snprintf(file, sizeof file, "story-%d-piece-%02d.png", s, p);
      ok = WritePicture(dir / file, menus::StoryPieceName(s, p), err) && ok;
    }
  }
  for (int level = 1; level <= menus::LevelPictureCount(); ++level) {
    char file[32];
    std::snprintf(file, sizeof file, "level-%02d.png", level);
    ok = WritePicture(dir / file, menus::LevelPictureName(level), err) && ok;
  }
  ok = WritePicture(dir / "level-lock.png", menus::kLevelLockPicture, err) && ok;
  return ok ? 0 : 2;
}

int RenderLevelPictures(const std::filesystem::path& assetsDirOption, std::vector<int> levels, std::ostream& err) {
  const std::filesystem::path assetsDir = assetsDirOption.empty() ? DefaultAssetsDir() : assetsDirOption;
  if (levels.empty()) {
    std::ifstream in(assetsDir / "scenes" / "Level Game.json");
    // With exceptions off, a missing or malformed file yields a discarded value, which the next
    // test catches.
    const json scene = json::parse(in, nullptr, false);
    if (scene.is_discarded() || !scene.contains("levels")) {
      err << "heartpath pictures: cannot read the level list of " << (assetsDir / "scenes" / "Level Game.json").string()
          << "\n";
      return 2;
    }
    for (const json& n : scene["levels"]) levels.push_back(n.get<int>());
  }
  std::error_code ec;
  // The process id keeps two runs at the same time out of each other's files.
  const std::filesystem::path work =
      std::filesystem::temp_directory_path() / ("heartpath-level-pictures-" + std::to_string(::getpid()));
  std::filesystem::create_directories(work, ec);
  std::filesystem::create_directories(assetsDir / "pictures", ec);
  // The overview as the level opens, once its fog has cleared, without the UI over it; a first
  // run's tutorial would put its hints in the way.
  const std::filesystem::path script = work / "overview.sim";
  // The stream is a temporary, so it is flushed and closed at the end of this statement, before
  // RunShot opens the script.
  std::ofstream(script)
      << "prefs-set \"Tap Final Tutorial\" \"DONE\"\nframes 1\nset \"/UI\".active false\nframes 150\n";
  // Multiplying before dividing keeps the integer result exact where it can be: a width of 540
  // would give 960.
  constexpr int kRenderHeight = menus::kLevelPictureWidth * 16 / 9;  // the phone's shape, as the overview is framed
  int status = 0;
  for (int level : levels) {
    const int story = menus::StoryOfLevel(level);
    if (story == 0) {
      err << "heartpath pictures: level " << level << " is in no story\n";
      status = 2;
      // One bad level does not end the run. The others are still rendered, and status remembers
      // the failure for the exit code.
      continue;
    }
    ShotOptions shot;
    shot.sim.scene = "Level Game";
    shot.sim.story = story;
    shot.sim.level = level;
    shot.sim.assetsDir = assetsDir;
    // A data folder for each level, so preferences saved while one is rendered cannot change how
    // the next one opens.
    shot.sim.dataDir = work / ("data-" + std::to_string(level));
    shot.scriptPath = script.string();
    shot.width = menus::kLevelPictureWidth;
    shot.height = kRenderHeight;
    // Reused for every level. A failed shot skips the rest of the loop body, so the previous
    // level's picture is not read in its place.
    shot.out = work / "shot.png";
    if (RunShot(shot, err) != 0) {
      status = 2;
      continue;
    }
    std::string error;
    std::shared_ptr<UiImage> frame = ReadPictureFile(shot.out, error);
    // The height test protects the crop below: with too few rows, `top` could be negative and the
    // slice would run outside the pixels.
    if (!frame || frame->height < menus::kLevelPictureHeight) {
      err << "heartpath pictures: " << (frame ? "the shot is too small" : error) << "\n";
      status = 2;
      continue;
    }
    // The middle of the portrait view, where the overview puts the diorama.
    const int top = (frame->height - menus::kLevelPictureHeight) / 2;
    // Four bytes a pixel, as RGBA.
    const std::size_t row = static_cast<std::size_t>(frame->width) * 4;
    // The crop keeps the full width, so the wanted rows lie together and one slice copies them. If
    // the frame were 960 rows high and the picture 540, top would be 210 and rows 210 to 749 would
    // be kept.
    std::vector<std::uint8_t> picture(
        frame->rgba.begin() + static_cast<std::ptrdiff_t>(row * static_cast<std::size_t>(top)),
        frame->rgba.begin() +
            static_cast<std::ptrdiff_t>(row * static_cast<std::size_t>(top + menus::kLevelPictureHeight)));
    const std::filesystem::path out = menus::LevelPictureFile(assetsDir, level);
    if (!WritePng(out, frame->width, menus::kLevelPictureHeight, picture, error)) {
      err << "heartpath pictures: " << error << "\n";
      status = 2;
      continue;
    }
    err << "wrote " << out.string() << "\n";
  }
  // Reached after failed levels too, since they only continue the loop; the early return above
  // comes before the folder is made.
  std::filesystem::remove_all(work, ec);
  return status;
}

// Only the JSON goes to `out`, and messages go to `err`, so the output can be redirected straight
// into a file.
int PrintStoryFrame(int story, std::ostream& out, std::ostream& err) {
  const int count = menus::StoryPieceCount(story);
  if (count == 0) {
    err << "heartpath pictures: no story " << story << "\n";
    return 2;
  }
  const std::string frame = "Story " + std::to_string(story) + " Frame";
  // Must agree with the object names given further down, because SelectedPart is handed these
  // paths as text. For story 2 it is /UI/Story 2 Frame/Frame/Picture.
  const std::string picture = "/UI/" + frame + "/Frame/Picture";
  // The four lists run in step: entry p - 1 of each belongs to piece p. `pic` points at the
  // arriving copies and `staticpic` at the resting ones.
  json resting = json::array(), arriving = json::array(), pic = json::array(), staticpic = json::array();
  for (int p = 1; p <= count; ++p) {
    resting.push_back(PieceObject(story, p, false));
    arriving.push_back(PieceObject(story, p, true));
    staticpic.push_back(picture + "/Pieces/Piece " + std::to_string(p));
    pic.push_back(picture + "/Arriving/Piece " + std::to_string(p));
  }
  json title = {{"name", "Title"},
                {"position", {0, -50, 0}},
                {"components",
                 {{{"type", "RectTransform"},
                   {"anchorMin", {0, 1}},
                   {"anchorMax", {1, 1}},
                   {"pivot", {0.5, 1}},
                   {"sizeDelta", {-60, 140}}},
                  {{"type", "Text"},
                   {"text", "Story " + std::to_string(story)},
                   {"fontSize", 70},
                   {"color", {0.2, 0.16, 0.13, 1}}}}}};
  // Mind the braces when editing: the library makes an object of a list only if each element is a
  // pair that starts with a string, and an array otherwise. The extra pair around a component is
  // what makes `components` a list of objects.
  json pictureObject = {
      {"name", "Picture"},
      {"position", {0, -60, 0}},
      {"components",
       {{{"type", "RectTransform"}, {"sizeDelta", {780, 780}}}, {{"type", "Image"}, {"color", {0.9, 0.84, 0.73, 1}}}}},
      {"children",
       {// The whole picture, faint, shows where the pieces go.
        {{"name", "Ghost"},
         {"components",
          {{{"type", "Image"},
            {"sprite", menus::StoryPictureName(story)},
            {"color", {1, 1, 1, 0.16}},
            {"raycastTarget", false}}}}},
        {{"name", "Pieces"}, {"children", resting}},
        {{"name", "Arriving"}, {"children", arriving}}}}};
  // Starts inactive, like each piece inside it.
  json object = {{"name", frame},
                 {"active", false},
                 {"components",
                  {{{"type", "SelectedPart"}, {"pic", pic}, {"Staticpic", staticpic}},
                   {{"type", "Image"}, {"color", {0, 0, 0, 0.55}}}}},
                 {"children",
                  {{{"name", "Frame"},
                    {"components",
                     {{{"type", "RectTransform"}, {"sizeDelta", {900, 1100}}},
                      {{"type", "Panel"}, {"color", {0.96, 0.89, 0.75, 1}}}}},
                    {"children", {title, pictureObject}}}}}};
  WriteSceneJson(object, 0, out);
  out << "\n";
  return 0;
}

}  // namespace hp
