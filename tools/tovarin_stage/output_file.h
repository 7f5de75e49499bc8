#pragma once
// Writing what the tool makes (pictures, plans) without ever losing a file that was
// there: never over a file the command reads, never half a file, never over a file the
// user may not write, never blocking on a FIFO, and every failure told. File names are
// bytes, taken and given exactly as the file system holds them.
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QImage;

namespace tovarin::stagetool {

// The name that stands for standard output.
inline constexpr std::string_view kStandardOutput = "-";

// A file the command reads, so that no output may reach it.
struct Input {
  enum class Kind { Stage, Plan };
  Input(std::string n, Kind k = Kind::Stage) : name(std::move(n)), kind(k) {}
  Input(const char* n) : name(n) {}
  std::string name;
  Kind kind = Kind::Stage;
};

// What an output holds, for the messages that name it.
enum class Made { Picture, Plan, Stage };

// Why a file of this mode (st_mode) is no regular file: "it is a folder, ...".
std::string NotARegularFile(unsigned mode);

// Whether `output` names standard output: "-", or a name that leads to the file
// standard output is (/dev/stdout, /proc/self/fd/1, or the file's own name).
bool ReachesStandardOutput(const std::string& output);

// Why standard output must not be written: it is one of `inputs` (through whatever name
// the shell opened it), or nothing when it may.
std::optional<std::string> RefuseStandardOutput(const std::vector<Input>& inputs);

// Why `output` must not be written, or nothing when it may: it names the same file as
// one of `inputs` (through any path, link or descriptor), it exists and is not a regular
// file (and is not this process's standard output), the user may not write it, it is a
// link that leads nowhere, or its folder is missing. A picture is refused when standard
// output is a terminal and the picture would go there.
std::optional<std::string> RefuseOutput(const std::string& output, const std::vector<Input>& inputs, Made what);

// Writes `bytes` to `output`. Standard output, under any name ("-", /dev/stdout,
// /proc/self/fd/1, or the file the shell opened for it), is written where it stands, as
// a shell redirect writes (appending when it was opened to append). Any other target
// gets a new file in its folder that takes the target's place only once every byte is
// on disk. On failure (or any signal that ends the program meanwhile, but SIGKILL) nothing
// of the new file is left and the old one (if any) is untouched; the reason, naming the
// file, is returned.
std::optional<std::string> WriteOutputFile(const std::string& output, const std::vector<Input>& inputs, Made what,
                                           std::string_view bytes);

// Writes `bytes` over the stage file `stage` in one step (a new file takes its place only once
// every byte is on disk, with its owner and permissions), keeping the file it replaces as
// `stage~` (next to the file a link leads to). Nothing is changed on failure but, at most,
// the old `stage~`; the reason is returned.
std::optional<std::string> WriteInPlace(const std::string& stage, std::string_view bytes);

// The same two for the commands: the reason goes to `err` after the tool's name.
// true when `output` must not be written.
bool OutputRefused(const std::string& output, const std::vector<Input>& inputs, Made what, std::ostream& err);
// 0 when the picture was written as PNG, 1 when not.
int SavePicture(const QImage& picture, const std::string& output, const std::vector<Input>& inputs,
                std::ostream& err);

// Flushes and closes standard output. Returns `status`, or 1 with a message on `err`
// when something written there was lost (a full disk, /dev/full).
int FinishStandardOutput(int status, std::ostream& err);

}  // namespace tovarin::stagetool
