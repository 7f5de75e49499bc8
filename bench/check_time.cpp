// Times `tovarin-stage check` as its users run it, one process per stage file: the best
// wall-clock time of a few runs (the least disturbed by other work on the machine) and
// the processor time of that run; then, for the goals (bench/goals.txt), the slowest of
// those best times, the most processor time a stage took (the least of its runs) and how
// many runs failed, as CHECK_SLOWEST_S, CHECK_SLOWEST_CPU_S and CHECK_FAILED lines.
//   tovarin_check_time TOOL RUNS FILE...
#include <sys/resource.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace {

struct Timing {
  double wall = 0, cpu = 0;
  int status = -1;
};

Timing RunOnce(const char* tool, const char* file) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  char* argv[] = {const_cast<char*>(tool), const_cast<char*>("check"), const_cast<char*>(file), nullptr};
  Timing t;
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  if (posix_spawn(&pid, tool, &actions, nullptr, argv, environ) != 0) return t;
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  t.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  t.cpu = usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec + usage.ru_stime.tv_usec / 1e6;
  t.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  posix_spawn_file_actions_destroy(&actions);
  return t;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s TOOL RUNS FILE...\n", argv[0]);
    return 2;
  }
  const int runs = std::max(1, std::atoi(argv[2]));
  int failed = 0;
  double slowest = 0, slowestCpu = 0;
  std::printf("  %-24s %10s %10s\n", "stage", "best wall", "its cpu");
  for (int i = 3; i < argc; ++i) {
    Timing best;
    best.wall = 1e9;
    double leastCpu = 1e9;
    for (int r = 0; r < runs; ++r) {
      const Timing t = RunOnce(argv[1], argv[i]);
      leastCpu = std::min(leastCpu, t.cpu);
      if (t.status != 0) {
        std::printf("  %s: check exited with %d\n", argv[i], t.status);
        ++failed;
      }
      if (t.wall < best.wall) best = t;
    }
    std::string name = argv[i];
    name = name.substr(name.find_last_of('/') + 1);
    std::printf("  %-24s %9.3fs %9.3fs\n", name.c_str(), best.wall, best.cpu);
    slowest = std::max(slowest, best.wall);
    slowestCpu = std::max(slowestCpu, leastCpu);
  }
  std::printf("CHECK_SLOWEST_S %.3f\nCHECK_SLOWEST_CPU_S %.3f\nCHECK_FAILED %d\n", slowest, slowestCpu, failed);
  return 0;
}
