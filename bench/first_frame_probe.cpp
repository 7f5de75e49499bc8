/*
 * At the watched widget's first paint event, queues a zero-delay timer whose callback prints the
 * monotonic clock in nanoseconds and ends the process without cleanup.
 */
#include "bench/first_frame_probe.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace tovarin::bench {
namespace {

class Probe : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* watched, QEvent* event) override {
    // seen_ keeps later paints from queuing a second report.
    if (event->type() == QEvent::Paint && !seen_) {
      seen_ = true;
      // Runs after the paint has returned and the repaint manager has flushed it.
      QTimer::singleShot(0, [] {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        std::printf("FIRST_FRAME_NS %lld\n", static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
        std::fflush(stdout);
        // _Exit skips stdio flushing, hence the fflush above.
        std::_Exit(0);
      });
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  bool seen_ = false;
};

}  // namespace

// The probe is the widget's child, so Qt deletes it with the widget.
void ReportFirstFrame(QWidget* watched) { watched->installEventFilter(new Probe(watched)); }

}  // namespace tovarin::bench
