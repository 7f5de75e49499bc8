// tovarin-stage simulate: plays a stage through the game's own core and playfield
// surface and reports what happens, tick by tick, as the game tells it (GameEvents).
// Message boxes and the results dialog are answered at once, so no tick passes while
// one is open.
#include "simulate.h"

#include <QImage>
#include <QString>
#include <memory>
#include <ostream>

#include "core/game.h"
#include "core/headless.h"
#include "output_file.h"
#include "stage_run.h"
#include "tr.h"
#include "text.h"
#include "ui/playfield_surface.h"

namespace tovarin::stagetool {

namespace {

// Writes one line per event; answers every window at once.
class EventLog : public GameEvents, public NullWindow {
 public:
  explicit EventLog(std::ostream& out) : out_(out) {}

  void setTick(int tick) { tick_ = tick; }
  const char* endState(const GameState& s) const {
    return s.stageRunning == kTrue ? "running" : cleared_ ? "cleared" : "lost";
  }

  void ShotFired(int slot) override { line() << "shot slot " << slot << '\n'; }
  void BulletHit(int, int object, int left) override {
    line() << "hit object " << object << " (" << left << " left)\n";
  }
  void ObjectDestroyed(int object) override { line() << "destroyed object " << object << '\n'; }
  void StageCleared() override { cleared_ = true; }
  void StageLost() override { cleared_ = false; }
  void MessageShown(const std::string& text, int) override { line() << "message " << Quote(text) << '\n'; }
  void ResultsShown(const ResultsTexts& r) override {
    line() << "results " << Quote(r.requiredShots) << ' ' << Quote(r.shotsFired) << ' ' << Quote(r.hitRate) << ' '
           << Quote(r.rating) << '\n';
  }

 private:
  std::ostream& line() const { return out_ << "tick " << tick_ << ": "; }

  std::ostream& out_;
  int tick_ = 0;
  bool cleared_ = false;
};

}  // namespace

int RunSimulate(const SimulateOptions& options, std::ostream& out, std::ostream& err) {
  if (!options.frame.empty() && OutputRefused(options.frame, {options.file}, err)) return 1;
  auto surface = std::make_unique<ui::PlayfieldSurface>();
  EventLog log(out);
  auto game = std::make_unique<Game>(*surface, log);
  game->AddListener(log);
  game->Load();
  if (const auto failure = LoadStage(*game, options.file)) {
    PrintFailure(out, options.file, *failure);
    return 1;
  }

  for (int t = 1; t <= options.ticks; ++t) {
    // Releases due after the last tick come before the presses due before this one.
    for (const Hold& h : options.holds)
      if (h.to == t - 1) game->KeyUp(h.keyCode);
    for (const Hold& h : options.holds)
      if (h.from == t) game->KeyDown(h.keyCode);
    log.setTick(t);
    game->Tick();
  }

  out << "end: tick " << options.ticks << ' ' << log.endState(game->state()) << '\n';

  return options.frame.empty() ? 0 : SavePicture(surface->image(), options.frame, {options.file}, err);
}

}  // namespace tovarin::stagetool
