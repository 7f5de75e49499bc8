#include "core/headless.h"
#include "fuzz/stage_fuzz_check.h"

#include <cstdlib>
#include <memory>

#include "core/game.h"
#include "core/number_text.h"
#include "stage/stage_loader.h"

namespace tovarin::fuzz {
namespace {

// Draws nothing, but a sprite number outside the six would index past the surface's images.
class CheckingPlayfield : public NullPlayfield {
 public:
  void DrawSprite(int s, float, float) override { check(s); }
  void EraseSprite(int s, float, float) override { check(s); }
  std::string fault;

 private:
  void check(int s) {
    if ((s < 0 || s >= kSpriteCount) && fault.empty()) fault = "sprite " + std::to_string(s) + " painted";
  }
};

const char* const kPlayedStage =
    "Old\r\n40\r\n7\r\n1\r\n9\r\n3\r\n"
    "2,4,100,100\r\n3,10,10,0,5\r\n1,1,1,0,5\r\n2,20,0,9,40\r\n3,30,30,0,5\r\n4\r\n"
    "6,2,300,300\r\n2,-30,0,-7,50\r\n1,-1,2,0,30\r\n4\r\n"
    "5,1,50,350\r\n1,2,-1,0,60\r\n1,-2,1,0,60\r\n4\r\n"
    "x\r\n80\r\ny\r\n60\r\nz\r\n40\r\nw\r\n20\r\nv\r\n";

struct Played {
  GameState state;
  TickStatics statics;
};

Played MakePlayed() {
  CheckingPlayfield playfield;
  NullWindow window;
  Game game(playfield, window);
  game.Load();
  if (ReadStageBytes(kPlayedStage, game.state())) std::abort();  // the fixture itself must load
  game.Shokika();
  game.KeyDown(kKeySpace);
  game.KeyDown(kKeyLeft);
  for (int t = 0; t < 23; ++t) game.Tick();
  return {game.state(), game.statics()};
}

const Played& ThePlayed() {
  static const Played played = MakePlayed();
  return played;
}

// What a successful load must leave as it was: everything the file does not give.
std::string KeptFault(const GameState& before, const GameState& after) {
  if (after.turretAngle != before.turretAngle) return "turret angle changed by a load";
  if (after.bullets != before.bullets) return "bullets changed by a load";
  if (!(after.shotsFired == before.shotsFired)) return "shots fired changed by a load";
  if (!(after.turnLeft == before.turnLeft) || !(after.turnRight == before.turnRight))
    return "turn keys changed by a load";
  if (after.triggerHeld != before.triggerHeld) return "trigger changed by a load";
  if (after.stageRunning != before.stageRunning) return "running flag changed by a load";
  if (after.requiredShots != before.requiredShots) return "required shots changed by a load";
  for (int i = 1; i <= kMaxObjects; ++i) {
    const StageObject& a = after.objects[i];
    const StageObject& b = before.objects[i];
    if (i > after.objectCount) {
      if (!(a == b)) return "object " + std::to_string(i) + " above the count changed by a load";
      continue;
    }
    if (a.alive != b.alive || a.stepIndex != b.stepIndex || a.stepTick != b.stepTick)
      return "progress of object " + std::to_string(i) + " changed by a load";
    for (int j = a.stepEnd; j <= kMaxSteps; ++j)
      if (!(a.steps[j] == b.steps[j]))
        return "step " + std::to_string(j) + " of object " + std::to_string(i) + " beyond its list changed";
  }
  return {};
}

// Values a loaded stage must never hold, since the tick walks tables by them.
std::string UsableFault(const GameState& s) {
  if (s.objectCount > kMaxObjects) return "object count " + std::to_string(s.objectCount) + " loaded";
  if (s.ammoLeft.isText()) return "text ammunition loaded";
  if (s.bulletSlots.isText()) return "text bullet slots loaded";
  if (!(s.bulletSlots.number() <= kMaxBullets)) return "bullet slots above 100 loaded";
  for (int i = 1; i <= s.objectCount; ++i) {
    const StageObject& o = s.objects[i];
    if (o.sprite >= kSpriteCount) return "sprite " + std::to_string(o.sprite) + " loaded";
    if (o.stepEnd < 1 || o.stepEnd > kMaxSteps + 1) return "step end " + std::to_string(o.stepEnd) + " loaded";
  }
  return {};
}

}  // namespace

bool IsUtf8(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    std::size_t n = 0;
    std::uint32_t cp = 0;
    if (c < 0x80) {
      ++i;
      continue;
    } else if (c >= 0xC2 && c <= 0xDF) {
      n = 1, cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      n = 2, cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      n = 3, cp = c & 0x07;
    } else {
      return false;
    }
    if (i + n >= s.size()) return false;  // cut short
    for (std::size_t k = 1; k <= n; ++k) {
      const auto t = static_cast<unsigned char>(s[i + k]);
      if ((t & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (t & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
    if ((n == 2 && cp < 0x800) || (n == 3 && cp < 0x10000) || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
      return false;
    i += n + 1;
  }
  return true;
}

const GameState& PlayedState() { return ThePlayed().state; }

bool IsLoaderMessage(const std::string& message) {
  if (message == kOpenFailedMessage || message == kHeadFailedMessage) return true;
  for (int n = 1; n <= kMaxObjects + 1; ++n)
    if (message == NumberText(static_cast<std::int64_t>(n)) + kObjectFailedSuffix) return true;
  return false;
}

std::string CheckStageBytes(std::string_view bytes) {
  const Played& played = ThePlayed();
  // On the heap: a game state holds over 10 kB of tables.
  auto state = std::make_unique<GameState>(played.state);
  const auto failure = ReadStageBytes(bytes, *state);

  // The same bytes must give the same outcome every time, also when the field positions
  // are recorded on the way (as the stage tool asks).
  auto again = std::make_unique<GameState>(played.state);
  StageFieldPositions positions;
  const auto failureAgain = ReadStageBytes(bytes, *again, &positions);
  if (failure.has_value() != failureAgain.has_value() || (failure && !(*failure == *failureAgain)) ||
      !(*state == *again))
    return "two loads of the same bytes differ";
  for (const auto& [field, at] : positions)
    if (at.line < 1 || at.column < 1) return "field " + field + " recorded without a position";

  if (failure) {
    if (!IsLoaderMessage(failure->message)) return "unexpected message: " + failure->message;
    if (!(*state == played.state)) return "failed load (" + failure->message + ") changed the game state";
    if (failure->line < 1 || failure->column < 1) return "failure without a position: " + failure->Details();
    // Both texts end up in a message box or a terminal, which need whole UTF-8.
    const std::string details = failure->Details();
    const std::string japanese = failure->DetailsJapanese();
    if (details.empty() || japanese.empty()) return "failure without details";
    if (!IsUtf8(details)) return "details are not UTF-8: " + details;
    if (!IsUtf8(japanese)) return "Japanese details are not UTF-8: " + japanese;
    return {};
  }

  if (std::string f = KeptFault(played.state, *state); !f.empty()) return f;
  if (std::string f = UsableFault(*state); !f.empty()) return f;

  // Play the loaded stage: start it as the loader would, then tick with the turret turning
  // and firing, part of the time with the keys let go.
  CheckingPlayfield playfield;
  NullWindow window;
  auto game = std::make_unique<Game>(playfield, window);
  game->state() = *state;
  game->statics() = played.statics;
  game->Shokika();
  game->KeyDown(kKeySpace);
  game->KeyDown(kKeyRight);
  for (int t = 0; t < 300 && playfield.fault.empty(); ++t) {
    if (t == 150) game->KeyUp(kKeyRight);
    if (t == 200) game->KeyUp(kKeySpace);
    if (t == 220) game->KeyDown(kKeySpace);
    game->Tick();
  }
  if (!playfield.fault.empty()) return playfield.fault;
  if (std::string f = UsableFault(game->state()); !f.empty()) return "after play: " + f;
  return {};
}

}  // namespace tovarin::fuzz
