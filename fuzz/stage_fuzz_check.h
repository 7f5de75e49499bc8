#pragma once
// The property every stage file must keep, whatever its bytes: the loader either takes the
// whole file or refuses it with one of its three messages and leaves the game as it was, and
// a stage it took can be played without fault. Shared by the libFuzzer target and the replay
// test over the kept corpus, so both check exactly the same thing.
#include <string>
#include <string_view>

#include "core/game_state.h"

namespace tovarin::fuzz {

// The state the input is loaded over: a stage in play, with bullets in flight, objects part
// way through their steps and a held trigger, so that "unchanged" and "kept" mean something.
const GameState& PlayedState();

// Loads `bytes` over a copy of PlayedState() and checks the outcome; on success also starts
// the stage and plays some ticks with keys held. Returns what was violated, or empty.
std::string CheckStageBytes(std::string_view bytes);

// True when `message` is one of the loader's texts: "ファイルがオープンできません",
// "タイトル、弾数、オブジェクト数が変です", or the number text of 1 to 11 followed by
// "番目のオブジェクトデータが異常です".
bool IsLoaderMessage(const std::string& message);

// True when `s` is well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool IsUtf8(std::string_view s);

}  // namespace tovarin::fuzz
