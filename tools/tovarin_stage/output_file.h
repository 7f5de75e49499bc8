#pragma once
// Writing what the tool makes (pictures) without ever losing a file that was there:
// never over a stage it reads, never half a file, never blocking on a FIFO, and every
// failure told. File names are bytes, taken and given exactly as the file system holds them.
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QImage;

namespace tovarin::stagetool {

// The name that stands for standard output.
inline constexpr std::string_view kStandardOutput = "-";

// Why `output` must not be written, or nothing when it may: it names the same file as
// one of `inputs` (through any path or link), it exists and is not a regular file (and
// is not this process's standard output), it is a link that leads nowhere, or its
// folder is missing. Standard output is refused when it is a terminal.
std::optional<std::string> RefuseOutput(const std::string& output, const std::vector<std::string>& inputs);

// Writes `bytes` to `output`: to standard output for "-", otherwise to a new file in
// the target's folder that takes the target's place only once every byte is on disk.
// On failure nothing of the new file is left and the old one (if any) is untouched;
// the reason, naming the file, is returned.
std::optional<std::string> WriteOutputFile(const std::string& output, const std::vector<std::string>& inputs,
                                           std::string_view bytes);

// The same two for the commands: the reason goes to `err` after the tool's name.
// true when `output` must not be written.
bool OutputRefused(const std::string& output, const std::vector<std::string>& inputs, std::ostream& err);
// 0 when the picture was written as PNG, 1 when not.
int SavePicture(const QImage& picture, const std::string& output, const std::vector<std::string>& inputs,
                std::ostream& err);

// Flushes and closes standard output. Returns `status`, or 1 with a message on `err`
// when something written there was lost (a full disk, /dev/full).
int FinishStandardOutput(int status, std::ostream& err);

}  // namespace tovarin::stagetool
