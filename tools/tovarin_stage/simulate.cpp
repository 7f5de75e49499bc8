// tovarin-stage simulate: plays a stage through the game's own core and playfield
// surface and reports what happens, tick by tick, as the game tells it (GameEvents).
// Message boxes and the results dialog are answered at once, so no tick passes while
// one is open.
#include "simulate.h"

#include <QImage>
#include <QString>
#include <algorithm>
#include <memory>
#include <ostream>

#include "core/game.h"
#include "core/headless.h"
#include "output_file.h"
#include "solver/plan_file.h"
#include "stage_run.h"
#include "tr.h"
#include "text.h"
#include "ui/playfield_surface.h"

namespace tovarin::stagetool {

namespace {

// Writes one line per event; answers every window at once.
class EventLog : public GameEvents, public NullWindow {
 public:
  // The stream is held by reference, so it must outlive the log.
  explicit EventLog(std::ostream& out) : out_(out) {}

  // Every line written after this call carries this tick; RunSimulate sets it from PlayStage's
  // first callback.
  void setTick(int tick) { tick_ = tick; }
  // A running stage wins; otherwise the last clear or loss event decides. With neither event,
  // cleared_ is still false, so the stage reads as "lost".
  const char* endState(const GameState& s) const {
    return s.stageRunning == kTrue ? "running" : cleared_ ? "cleared" : "lost";
  }

  void ShotFired(int slot) override { line() << "shot slot " << slot << '\n'; }
  void BulletHit(int, int object, int left) override {
    line() << "hit object " << object << " (" << left << " left)\n";
  }
  void ObjectDestroyed(int object) override { line() << "destroyed object " << object << '\n'; }
  // No line for a clear or a loss: these only record the outcome for endState.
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

// Lists only live objects and bullets by their 1-based slots, for example "tick 40: trace object 2
// x y hp bullet 1 x y".
void WriteTrace(std::ostream& out, int tick, const GameState& state) {
  // Numbers as check writes them: the same in every locale.
  out << "tick " << tick << ": trace";
  for (int j = 1; j <= kMaxObjects; ++j) {
    const StageObject& o = state.objects[j];
    if (o.alive == kTrue) out << " object " << j << ' ' << Num(o.x) << ' ' << Num(o.y) << ' ' << o.hitPoints;
  }
  for (int s = 1; s <= kMaxBullets; ++s) {
    const Bullet& b = state.bullets[s];
    if (b.alive == kTrue) out << " bullet " << s << ' ' << Num(b.x) << ' ' << Num(b.y);
  }
  out << '\n';
}

int RunSimulate(const SimulateOptions& options, std::ostream& out, std::ostream& err) {
  // The stage file counts as a stage input and each plan as a plan input, so refusals name the
  // file correctly.
  std::vector<Input> inputs{options.file};
  for (const std::string& plan : options.plans) inputs.emplace_back(plan, Input::Kind::Plan);
  // The frame is refused before anything loads, and only when one was asked for.
  if (!options.frame.empty() && OutputRefused(options.frame, inputs, Made::Picture, err)) return 1;
  auto surface = std::make_unique<ui::PlayfieldSurface>();
  EventLog log(out);
  auto game = std::make_unique<Game>(*surface, log);
  // The log serves as the game's window, answering each box at once, and as its event listener.
  game->AddListener(log);
  game->Load();
  // The file is read once, so the sum check and ReadStage see the same bytes.
  const StageFileContents read = StageFieldReader::ReadFile(options.file);
  const std::string sum = solver::StageSum(read.bytes);
  for (const SimulateOptions::RecordedOn& r : options.stages) {
    // Only an opened file is compared; a plan recorded on different bytes stops the run before any
    // tick.
    if (read.opened && r.stageSum != sum) {
      err << Tr("Simulate", "tovarin-stage: the plan %1 was recorded on %2, whose bytes differ from %3's: not played\n")
                 .arg(r.plan).arg(r.stageName.empty() ? std::string("?") : r.stageName).arg(options.file);
      return 1;
    }
  }
  const auto f = ReadStage(options.file, &read);
  if (f->failure) {
    PrintFailure(out, options.file, *f->failure);
    return 1;
  }
  // The run is never shorter than leastTicks: with ticks 100 and leastTicks 250, it plays 250.
  const int ticks = std::max(options.ticks, options.leastTicks);
  // The first callback stamps each tick on the log and always returns true. The second writes a
  // trace on ticks that are multiples of traceEvery, so 10 gives 10, 20, 30 and so on.
  solver::PlayStage(*game, f->state, options.holds, ticks, [&log](int t) {
    log.setTick(t);
    return true;
  }, [&](int t) {
    if (options.traceEvery > 0 && t % options.traceEvery == 0) WriteTrace(out, t, game->state());
  });

  out << "end: tick " << ticks << ' ' << log.endState(game->state()) << '\n';

  // The frame is the playfield surface as the last tick left it; with no frame asked for, the
  // result is 0.
  return options.frame.empty() ? 0 : SavePicture(surface->image(), options.frame, inputs, err);
}

}  // namespace tovarin::stagetool
