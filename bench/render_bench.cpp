// Rendering figures, offscreen on the machine's GL (Mesa's llvmpipe on the build machines):
//   BM_RenderLevel  one frame of the largest shipped level at 540x960 as the game window draws
//                   it: the walk over the world, the scene, its copy-out with the edges smoothed,
//                   the level's UI over it, the shadow map when something moved (drawn after the
//                   image, for the next frame) and the present to the window, waited for with
//                   glFinish; /0 with everything standing still (the shadow map is reused, as
//                   in a frame where the characters only breathe), /1 with the hero walking,
//                   4 cm a frame as at his walking speed (a map every frame, redrawn round him).
//                   Both time the steady frames only: a second of frames is drawn first, after
//                   which the diorama's still looks are drawn from merged meshes and the still
//                   casters from their own map. allThreadsCpuMs is the CPU of every thread (the
//                   GL's rasterizers too) per frame, steadier than the wall time on a busy
//                   machine; shadowMaps counts the maps drawn in the timed frames, sceneTriangles
//                   the triangles of one frame's scene. Target: <= 8 ms.
//   BM_ColdStart    `heartpath play --frames 1` from exec to exit on SDL's offscreen driver: the
//                   process start, the window, GL, shaders, the scene, one rendered frame and the
//                   way out, so an upper bound of "start to first frame". Target: <= 300 ms.
//   BM_PlayPeakMemory  peak resident memory of `heartpath play --frames 600` (10 s of the first
//                   level, every frame rendered), the child's VmHWM. Target: <= 150 MB.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "app/game_start.h"
#include "app/sdl_window.h"
#include "platform/core/log.h"
#include "platform/core/screen.h"
#include "platform/engine/engine.h"
#include "platform/render/components.h"
#include "platform/render/render_frame.h"
#include "platform/render/ui_overlay.h"

extern char** environ;

namespace hp {
namespace {

EngineOptions QuietEngineOptions() {
  Log::SetEcho(false);
  EngineOptions o;
  o.prefs = std::make_unique<MemoryPreferenceStore>();
  o.analytics = std::make_unique<LocalAnalytics>();
  return o;
}

// The level with the most renderers: the most to draw.
int LargestLevel() {
  Engine engine(QuietEngineOptions());
  PresetStoryAndLevelOnLoad(engine, 1, 1);
  if (!engine.scenes().LoadNow("Level Game").empty()) return 0;
  int best = 0;
  std::size_t most = 0;
  for (GameObject* root : engine.world().activeScene()->Roots()) {
    if (root->name.rfind("Level ", 0) != 0) continue;
    std::size_t n = root->GetComponentsInChildren<MeshRenderer>(true).size();
    if (n > most) {
      most = n;
      best = std::atoi(root->name.c_str() + 6);
    }
  }
  return best;
}

// CPU time of every thread of the process so far: the GL's rasterizer threads included, which
// the benchmark's own CPU figure (the main thread's) leaves out. Less swayed by the machine's
// load than the wall time.
double ProcessCpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6; };
  return seconds(u.ru_utime) + seconds(u.ru_stime);
}

// state.range(0) 1: the hero steps a little every frame, so the shadow map is drawn every frame
// (a walking frame); 0: nothing moves and the map is reused (a frame of thinking).
void BM_RenderLevel(benchmark::State& state) {
  int level = LargestLevel();
  if (level == 0) return state.SkipWithError("the level scene does not load");
  SdlWindow window;
  WindowOptions wo;
  wo.width = 540;
  wo.height = 960;
  wo.offscreen = true;
  std::string error;
  if (!window.Open(wo, error)) return state.SkipWithError(error.c_str());
  Engine engine(QuietEngineOptions());
  Screen::SetSize(540, 960);
  PresetStoryAndLevelOnLoad(engine, 1, level);
  if (!engine.scenes().LoadNow("Level Game").empty()) return state.SkipWithError("the level scene does not load");
  for (int i = 0; i < 240; ++i) engine.Step(kToolFrameTime);  // the hero has spawned
  const MaterialLibrary& lib = MaterialLibrary::ForAssets(engine.assetsDir());
  std::size_t items = 0;
  GameObject* hero = engine.world().FindWithTag("Player");
  const bool moving = state.range(0) != 0;
  int step = 0;
  auto drawFrame = [&] {
    if (moving && hero) hero->transform().localPosition.x += (++step % 2 ? 0.04f : -0.04f);
    RenderFrame frame = CollectRenderFrame(engine.world(), lib, 540, 960);
    window.renderer().Render(frame, engine.Module<UiOverlay>().Current());
    window.Present();
    window.renderer().Finish();
    items = frame.items.size();
  };
  // The renderer merges still looks and keeps a still shadow map only for what has stood for half
  // a second of its frames: a second of frames first, so that only steady frames are timed (those
  // of a level just shown are BM_FirstFrames's).
  for (int i = 0; i < 60; ++i) drawFrame();
  const std::uint64_t mapsBefore = window.renderer().shadowMapsDrawn();
  const double cpuBefore = ProcessCpuSeconds();
  for (auto _ : state) drawFrame();
  const double cpuPerFrame =
      (ProcessCpuSeconds() - cpuBefore) / static_cast<double>(std::max<std::int64_t>(1, state.iterations()));
  state.counters["allThreadsCpuMs"] = cpuPerFrame * 1000.0;
  state.counters["level"] = level;
  state.counters["meshes"] = static_cast<double>(items);
  state.counters["drawCalls"] = window.renderer().drawCalls();
  state.counters["sceneTriangles"] = static_cast<double>(window.renderer().sceneTriangles());
  state.counters["shadowMaps"] = static_cast<double>(window.renderer().shadowMapsDrawn() - mapsBefore);
  state.SetLabel(window.renderer().rendererName());
}
BENCHMARK(BM_RenderLevel)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// Runs the game binary with `args` on the offscreen driver; its wall time and peak memory.
bool RunGame(const std::vector<std::string>& args, double& seconds, long& maxRssKb) {
  std::vector<std::string> all{HEARTPATH_BIN};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env{"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy"};
  for (char** e = environ; *e; ++e)
    if (std::string(*e).rfind("SDL_VIDEODRIVER=", 0) != 0 && std::string(*e).rfind("SDL_AUDIODRIVER=", 0) != 0)
      env.push_back(*e);
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return false;
  // The child's own high-water mark, read from /proc while it runs: its rusage at exit would also
  // count this process's pages, which it shared until exec.
  int status = 0;
  maxRssKb = 0;
  std::string statusFile = "/proc/" + std::to_string(pid) + "/status";
  for (;;) {
    std::ifstream in(statusFile);
    for (std::string line; std::getline(in, line);)
      if (line.rfind("VmHWM:", 0) == 0) maxRssKb = std::max(maxRssKb, std::atol(line.c_str() + 6));
    pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    if (done < 0) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string BenchDataDir() {
  auto dir = std::filesystem::temp_directory_path() / ("heartpath-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  return dir.string();
}

void BM_ColdStart(benchmark::State& state) {
  std::string data = BenchDataDir();
  long rss = 0;
  for (auto _ : state) {
    double seconds = 0;
    if (!RunGame({"play", "--frames", "1", "--data-dir", data}, seconds, rss))
      return state.SkipWithError("heartpath play failed");
    state.SetIterationTime(seconds);
  }
  state.counters["peakRssMB"] = static_cast<double>(rss) / 1024.0;
  std::filesystem::remove_all(data);
}
BENCHMARK(BM_ColdStart)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_PlayPeakMemory(benchmark::State& state) {
  std::string data = BenchDataDir();
  long rss = 0;
  for (auto _ : state) {
    double seconds = 0;
    if (!RunGame({"play", "--frames", "600", "--data-dir", data}, seconds, rss))
      return state.SkipWithError("heartpath play failed");
    state.SetIterationTime(seconds);
  }
  state.counters["peakRssMB"] = static_cast<double>(rss) / 1024.0;
  std::filesystem::remove_all(data);
}
BENCHMARK(BM_PlayPeakMemory)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace hp
