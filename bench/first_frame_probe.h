#pragma once
// Start-up probe: once `watched` has painted for the first time and that paint has been
// handed to the window system, prints the monotonic clock in nanoseconds (the clock a
// launcher reads just before starting the program) and ends the process at once.
class QWidget;

namespace tovarin::bench {

void ReportFirstFrame(QWidget* watched);

}  // namespace tovarin::bench
