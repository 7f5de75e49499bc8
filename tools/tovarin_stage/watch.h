#pragma once
// Following a file as it is edited: a report made again at each save, whichever way the
// editor saves (writing in place, writing a new file and renaming it over the old one,
// deleting and recreating), until Ctrl+C. The game's own follower does the following.
#include <functional>
#include <iosfwd>
#include <string>

#include "stage/stage_field_reader.h"

namespace tovarin::stagetool {

// Holds SIGINT, SIGTERM and SIGHUP for WatchFile to take; called before any other thread
// starts, so that every thread holds them too.
void HoldEndingSignals();

// Runs `report` on what `file` holds now and once on each saved version of it, until SIGINT,
// SIGTERM or SIGHUP arrives: then 0. The report is given exactly the bytes read. Where the
// file is looked at rather than watched, one line on `err` says why. 1 with a message on
// `err` when the signals cannot be waited for.
int WatchFile(const std::string& file, const std::function<void(const StageFileContents&)>& report,
              std::ostream& err);

}  // namespace tovarin::stagetool
