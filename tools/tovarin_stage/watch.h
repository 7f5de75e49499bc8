#pragma once
// Following a file as it is edited: a report made again at each save, whichever way the
// editor saves (writing in place, writing a new file and renaming it over the old one,
// deleting and recreating), until Ctrl+C.
#include <functional>
#include <iosfwd>
#include <string>

namespace tovarin::stagetool {

// Holds SIGINT, SIGTERM and SIGHUP for WatchFile to take; called before any other thread
// starts, so that every thread holds them too.
void HoldEndingSignals();

// Runs `report` now and once after each save of `file` (a burst of changes that ends
// within a tenth of a second is one save), until SIGINT, SIGTERM or SIGHUP arrives:
// then 0. 1 with a message on `err` when the file's folder cannot be followed.
int WatchFile(const std::string& file, const std::function<void()>& report, std::ostream& err);

}  // namespace tovarin::stagetool
