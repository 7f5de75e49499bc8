/* Watches a window from outside the program, through the X server, as a player's eyes would.
 *
 *   tovarin_damage_probe latency WINDOW PRESSES [KEYSYM]
 *     Presses KEYSYM (default Left) with XTest PRESSES times, each at a random moment, and
 *     measures the time from the press to the window's first damage (something drawn into it)
 *     that changed the watched square: 48 x 48 pixels about the point 200 pixels from the
 *     window's left and 200 from its bottom, where the turret of the game's playfield (the
 *     bottom 400 x 400 of its window) and the centre of the yardstick window lie. Damage
 *     elsewhere (objects that are redrawn every tick) does not count. The key is released
 *     once the square has changed. Prints every latency as
 *     "LATENCY_MS value" and then "LATENCY_MEDIAN_MS", "LATENCY_P99_MS", "LATENCY_MAX_MS",
 *     "LATENCY_MISSED" (presses not shown within 500 ms).
 *   tovarin_damage_probe pacing WINDOW SECONDS
 *     Records when the window is drawn into for SECONDS, by the server's clock (whole
 *     milliseconds, but free of the probe's own delays on a busy machine). Damage within
 *     2 ms of the previous damage belongs to the same frame. Prints "PACING_FRAMES", the share of
 *     intervals between frames within 4 ms of 15.625 ms ("PACING_WITHIN_4MS_PCT"),
 *     "PACING_MEDIAN_MS", "PACING_MAX_GAP_MS" and "PACING_GAPS_OVER_40MS".
 *
 * WINDOW is an X window id (decimal or 0x hex); damage is watched on it and on every window
 * inside it, since a toolkit may draw into a child window of its own. Times are taken on
 * CLOCK_MONOTONIC when the probe reads the event, so they include the server's share of the
 * road to the screen and the probe's own wake-up (small: it only waits on the connection).
 */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

static Display* dpy;
static int damage_event;
static Window watched;
static int square_x, square_y;
static const int kSquare = 48;

static double now_ms(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

static void watch(Window w) {
  /* Raw rectangles: every drawing request is reported, none merged away. */
  XDamageCreate(dpy, w, XDamageReportRawRectangles);
  Window root, parent, *children = NULL;
  unsigned int n = 0;
  if (XQueryTree(dpy, w, &root, &parent, &children, &n)) {
    for (unsigned int i = 0; i < n; ++i) watch(children[i]);
    if (children) XFree(children);
  }
}

/* Waits until the deadline for damage; returns the time it arrived, or -1. Other events
 * are dropped. server_ms, when given, gets the server's own time of the damage. */
static double next_damage(double deadline, Time* server_ms = nullptr) {
  for (;;) {
    while (XPending(dpy)) {
      XEvent e;
      XNextEvent(dpy, &e);
      if (e.type != damage_event + XDamageNotify) continue;
      if (server_ms) *server_ms = reinterpret_cast<XDamageNotifyEvent*>(&e)->timestamp;
      return now_ms();
    }
    const double left = deadline - now_ms();
    if (left <= 0) return -1;
    struct pollfd p = {ConnectionNumber(dpy), POLLIN, 0};
    poll(&p, 1, (int)(left + 1));
  }
}

/* The watched square's pixels as the server holds them now. */
static std::vector<unsigned long> square(void) {
  std::vector<unsigned long> pixels;
  XImage* image = XGetImage(dpy, watched, square_x, square_y, kSquare, kSquare, AllPlanes, ZPixmap);
  if (!image) return pixels;
  for (int y = 0; y < kSquare; ++y)
    for (int x = 0; x < kSquare; ++x) pixels.push_back(XGetPixel(image, x, y));
  XDestroyImage(image);
  return pixels;
}

/* Waits until the deadline for damage that changes the square; returns when that damage
 * arrived, or -1. */
static double next_change(const std::vector<unsigned long>& before, double deadline) {
  for (;;) {
    const double t = next_damage(deadline);
    if (t < 0 || square() != before) return t;
  }
}

/* The nearest-rank percentile of sorted values. */
static double percentile(const std::vector<double>& sorted, double p) {
  const int n = (int)sorted.size();
  int i = (int)(p / 100.0 * n + 0.5) - 1;
  return sorted[std::clamp(i, 0, n - 1)];
}

static int latency(int presses, KeySym sym) {
  const KeyCode key = XKeysymToKeycode(dpy, sym);
  if (!key) {
    fprintf(stderr, "no key for that keysym\n");
    return 2;
  }
  std::vector<double> times;
  int missed = 0;
  srand48(getpid());
  for (int i = 0; i < presses; ++i) {
    /* Wait a random time, so the presses fall at every phase of the program's clock. */
    const double until = now_ms() + 40 + drand48() * 40;
    while (next_damage(until) >= 0) {
    }
    const std::vector<unsigned long> before = square();
    const double pressed = now_ms();
    XTestFakeKeyEvent(dpy, key, True, CurrentTime);
    XFlush(dpy);
    const double seen = next_change(before, pressed + 500);
    XTestFakeKeyEvent(dpy, key, False, CurrentTime);
    XFlush(dpy);
    if (seen < 0) {
      ++missed;
      continue;
    }
    times.push_back(seen - pressed);
    printf("LATENCY_MS %.3f\n", seen - pressed);
  }
  if (times.empty()) {
    printf("LATENCY_MISSED %d\n", missed);
    return 1;
  }
  std::sort(times.begin(), times.end());
  printf("LATENCY_MEDIAN_MS %.3f\n", percentile(times, 50));
  printf("LATENCY_P99_MS %.3f\n", percentile(times, 99));
  printf("LATENCY_MAX_MS %.3f\n", times.back());
  printf("LATENCY_MISSED %d\n", missed);
  return 0;
}

/* The share of intervals within 4 ms of a tick and the other figures, under a prefix. */
static void report_gaps(const char* prefix, const std::vector<double>& at) {
  const size_t n = at.size() - 1;
  std::vector<double> gaps(n);
  size_t within = 0, over = 0;
  for (size_t i = 0; i < n; ++i) {
    gaps[i] = at[i + 1] - at[i];
    if (gaps[i] >= 15.625 - 4 && gaps[i] <= 15.625 + 4) ++within;
    if (gaps[i] > 40) ++over;
  }
  std::sort(gaps.begin(), gaps.end());
  printf("%sWITHIN_4MS_PCT %.3f\n", prefix, 100.0 * within / n);
  printf("%sMEDIAN_MS %.3f\n", prefix, percentile(gaps, 50));
  printf("%sP1_MS %.3f\n", prefix, percentile(gaps, 1));
  printf("%sP99_MS %.3f\n", prefix, percentile(gaps, 99));
  printf("%sMAX_GAP_MS %.3f\n", prefix, gaps.back());
  printf("%sGAPS_OVER_40MS %zu\n", prefix, over);
}

static int pacing(double seconds) {
  const double end = now_ms() + seconds * 1e3;
  /* Each frame by the server's clock (whole milliseconds, free of the probe's own delays)
   * and by the probe's (when the event was read): a miss both see is the program's or the
   * server's; one only the server's clock sees is that clock's rounding. */
  std::vector<double> at, seen;
  double last = -1;
  for (;;) {
    Time server = 0;
    const double read = next_damage(end, &server);
    if (read < 0) break;
    const double t = (double)server;
    if (last >= 0 && t - last <= 2) {
      last = t;
      continue;
    }
    at.push_back(last = t);
    seen.push_back(read);
  }
  printf("PACING_FRAMES %zu\n", at.size());
  if (at.size() < 2) return 1;
  report_gaps("PACING_", at);
  report_gaps("PACING_READ_", seen);
  if (const char* trace = getenv("TOVARIN_PROBE_TRACE")) {
    if (FILE* f = fopen(trace, "w")) {
      for (size_t i = 0; i < at.size(); ++i) fprintf(f, "%.0f %.3f\n", at[i], seen[i]);
      fclose(f);
    }
  }
  return 0;
}

int main(int argc, char** argv) {
  if (argc < 4 || (strcmp(argv[1], "latency") && strcmp(argv[1], "pacing"))) {
    fprintf(stderr, "usage: tovarin_damage_probe latency WINDOW PRESSES [KEYSYM]\n"
                    "       tovarin_damage_probe pacing WINDOW SECONDS\n");
    return 2;
  }
  dpy = XOpenDisplay(NULL);
  if (!dpy) {
    fprintf(stderr, "cannot open the display\n");
    return 2;
  }
  int error_base, major, minor;
  if (!XDamageQueryExtension(dpy, &damage_event, &error_base) ||
      !XTestQueryExtension(dpy, &error_base, &error_base, &major, &minor)) {
    fprintf(stderr, "the server lacks DAMAGE or XTEST\n");
    return 2;
  }
  const Window w = (Window)strtoul(argv[2], NULL, 0);
  watch(w);
  XSync(dpy, False);
  setvbuf(stdout, NULL, _IOLBF, 0);
  if (!strcmp(argv[1], "latency")) {
    KeySym sym = XK_Left;
    if (argc > 4 && (sym = XStringToKeysym(argv[4])) == NoSymbol) {
      fprintf(stderr, "unknown keysym %s\n", argv[4]);
      return 2;
    }
    /* The key goes where the focus is: give it to the window (there is no window manager). */
    XSetInputFocus(dpy, w, RevertToParent, CurrentTime);
    XWindowAttributes a;
    XGetWindowAttributes(dpy, w, &a);
    watched = w;
    square_x = 200 - kSquare / 2;
    square_y = a.height - 200 - kSquare / 2;
    return latency(atoi(argv[3]), sym);
  }
  return pacing(atof(argv[3]));
}
