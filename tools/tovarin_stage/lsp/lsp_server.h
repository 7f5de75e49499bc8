#pragma once
// tovarin-stage lsp: a language server for stage files over standard input and output.
namespace tovarin::stagetool {

// Serves until the client's exit notification (0 after a shutdown request, 1 without one)
// or the end of the input (1). Never writes a file.
int RunLsp(int in, int out);

}  // namespace tovarin::stagetool
