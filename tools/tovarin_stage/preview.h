#pragma once
#include <iosfwd>
#include <string>

#include "stage/stage_field_reader.h"

namespace tovarin::stagetool {

struct PreviewOptions {
  std::string file;
  std::string output;
  int ticks = -1;  // below 0: one pass of each object's motion program
  int scale = 2;
};

// Colour of object i's trace (1 to 10), as 0xRRGGBB.
unsigned TraceColour(int object);

// tovarin-stage preview: the playfield at stage start with each object's path.
// 0 when the picture was written, 1 when the stage did not load or the file could not be written.
// `read`, when given, is what the stage file held when it was read.
int RunPreview(const PreviewOptions& options, std::ostream& out, std::ostream& err,
               const StageFileContents* read = nullptr);

}  // namespace tovarin::stagetool
