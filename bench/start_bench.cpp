// Process start of the command line: `heartpath --help` from exec to exit, its output thrown
// away. Nothing is drawn and nothing is read from the assets, so this is what every start of the
// program pays before it does anything: the dynamic loader, the libraries it maps and relocates,
// and the static initialisers. Target: <= 15 ms.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <string>
#include <vector>

extern char** environ;

namespace hp {
namespace {

// The wall time of one `heartpath ARGS`; false when it could not be run or did not exit with 0.
bool HelpStartRun(const std::vector<std::string>& args, double& seconds) {
  std::vector<std::string> all{HEARTPATH_BIN};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return false;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return false;
  seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void BM_HelpStart(benchmark::State& state) {
  for (auto _ : state) {
    double seconds = 0;
    if (!HelpStartRun({"--help"}, seconds)) return state.SkipWithError("heartpath --help failed");
    state.SetIterationTime(seconds);
  }
}
BENCHMARK(BM_HelpStart)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);

}  // namespace
}  // namespace hp
