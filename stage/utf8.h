#pragma once
// Strict UTF-8, shared by the stage file reader and the chooser's file names: no overlong
// forms, no surrogates, nothing above U+10FFFF.
#include <cstddef>
#include <string_view>

namespace tovarin {

// The length of the well-formed sequence that starts at `at` (1 for ASCII), or 0 when
// there is none there (a stray byte, an overlong form, a surrogate, a sequence cut short).
std::size_t Utf8SequenceAt(std::string_view s, std::size_t at);

// Whether the whole of `s` is UTF-8. With `cutShort`, a sequence cut by the end of `s`
// counts as valid, for bytes that are only the first part of a longer source.
bool IsValidUtf8(std::string_view s, bool cutShort = false);

}  // namespace tovarin
