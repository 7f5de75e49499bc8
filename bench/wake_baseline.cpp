// The machine's own share of the pacing figure: a plain program that does nothing but
// sleep to absolute times on a 15.625 ms grid (clock_nanosleep, no toolkit, no window
// system) and notes when it wakes. Run beside the game under the same load, its intervals
// say how steady any 64 Hz program can be there before drawing anything.
//   tovarin_wake_baseline SECONDS
// Prints "WAKE_WITHIN_4MS_PCT" (intervals within 4 ms of 15.625 ms), "WAKE_MAX_GAP_MS",
// "WAKE_GAPS_OVER_40MS" and "WAKE_LATE_P99_MS" (how late the wake-ups came).
#include <time.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

std::int64_t NowNs() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return std::int64_t(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 || atof(argv[1]) <= 0) {
    fprintf(stderr, "usage: tovarin_wake_baseline SECONDS\n");
    return 2;
  }
  constexpr std::int64_t kPeriod = 15'625'000;
  const int count = int(atof(argv[1]) * 1e9 / double(kPeriod));
  const std::int64_t base = NowNs();
  std::vector<double> woke, late;
  for (int i = 1; i <= count; ++i) {
    const std::int64_t due = base + i * kPeriod;
    const timespec at{time_t(due / 1'000'000'000), long(due % 1'000'000'000)};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) != 0) {
    }
    const std::int64_t now = NowNs();
    woke.push_back(double(now) / 1e6);
    late.push_back(double(now - due) / 1e6);
  }
  if (woke.size() < 2) return 1;
  std::size_t within = 0, over = 0;
  double longest = 0;
  for (std::size_t i = 1; i < woke.size(); ++i) {
    const double gap = woke[i] - woke[i - 1];
    within += gap >= 15.625 - 4 && gap <= 15.625 + 4;
    over += gap > 40;
    longest = std::max(longest, gap);
  }
  std::sort(late.begin(), late.end());
  printf("WAKE_WITHIN_4MS_PCT %.3f\n", 100.0 * double(within) / double(woke.size() - 1));
  printf("WAKE_MAX_GAP_MS %.3f\n", longest);
  printf("WAKE_GAPS_OVER_40MS %zu\n", over);
  printf("WAKE_LATE_P99_MS %.3f\n", late[late.size() * 99 / 100]);
  return 0;
}
