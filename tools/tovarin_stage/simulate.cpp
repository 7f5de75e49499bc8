// tovarin-stage simulate: plays a stage through the game's own core and playfield
// surface and reports what happens, tick by tick.
//
// Events are seen, not worked out: the game is given a sound, a window and a playfield
// that pass everything on and watch the moment each call is made. A shot is known by
// "shot.wav"; its slot is the one that came into flight, read at the next call the tick
// makes (the bullet is written right after the sound). A hit is known by "hit.wav"; its
// object is the one whose hit points or alive flag changed, read at the next call or at
// the end of the tick (the hit is applied right after the sound). Message boxes and the
// results dialog are answered at once, so no tick passes while one is open.
#include "simulate.h"

#include <QImage>
#include <QString>
#include <array>
#include <memory>
#include <ostream>

#include "core/game.h"
#include "stage_run.h"
#include "tr.h"
#include "text.h"
#include "ui/playfield_surface.h"

namespace tovarin::stagetool {

namespace {

class Observer : public Playfield, public Sound, public Window {
 public:
  Observer(Playfield& surface, std::ostream& out) : surface_(surface), out_(out) {}

  void attach(const Game& game) { game_ = &game; }

  void beginTick(int tick) {
    tick_ = tick;
    const GameState& s = game_->state();
    for (int i = 0; i <= kMaxBullets; ++i) inFlightAtStart_[i] = s.bullets[i].alive == kTrue;
    seen_ = s.objects;
  }
  void endTick() { settle(); }

  bool resultsShown() const { return resultsShown_; }

  // Playfield: passed on. The ammunition label is written between the shot's sound
  // and its bullet, so it does not settle the shot.
  void DrawBullet(float x, float y) override {
    settle();
    surface_.DrawBullet(x, y);
  }
  void EraseBullet(float x, float y, Rgb c) override {
    settle();
    surface_.EraseBullet(x, y, c);
  }
  void DrawSprite(int sprite, float x, float y) override {
    settle();
    surface_.DrawSprite(sprite, x, y);
  }
  void EraseSprite(int sprite, float x, float y) override {
    settle();
    surface_.EraseSprite(sprite, x, y);
  }
  void SetBarrelEnd(float x, float y) override {
    settle();
    surface_.SetBarrelEnd(x, y);
  }
  void SetAmmoLabel(const std::string& text) override { surface_.SetAmmoLabel(text); }
  // The first call of the bullet flight: a shot of this tick has its bullet by now.
  Rgb BackgroundColor() const override {
    settle();
    return surface_.BackgroundColor();
  }

  // Sound
  void PlaySoundFile(const std::string& name) override {
    settle();
    if (name == kShotSound) shotPending_ = true;
    if (name == kHitSound) hitPending_ = true;
  }

  // Window
  void SetCaption(const std::string&) override {}
  int MessageBox(const std::string& text, int style, const std::string&) override {
    settle();
    line() << "message " << Quote(text) << '\n';
    return (style & 7) == mb::YesNo ? mb::AnswerYes : mb::AnswerOk;
  }
  void ShowResults(const ResultsTexts& r) override {
    settle();
    line() << "results " << Quote(r.requiredShots) << ' ' << Quote(r.shotsFired) << ' ' << Quote(r.hitRate) << ' '
           << Quote(r.rating) << '\n';
    resultsShown_ = true;
  }

 private:
  std::ostream& line() const { return out_ << "tick " << tick_ << ": "; }

  // Reports the shot or hit whose sound was last heard, now that the game has applied it.
  void settle() const {
    if (!game_) return;
    const GameState& s = game_->state();
    if (shotPending_) {
      shotPending_ = false;
      for (int i = 1; i <= kMaxBullets; ++i) {
        if (s.bullets[i].alive == kTrue && !inFlightAtStart_[i]) {
          line() << "shot slot " << i << '\n';
          inFlightAtStart_[i] = true;
          break;
        }
      }
    }
    if (hitPending_) {
      hitPending_ = false;
      for (int j = 1; j <= kMaxObjects; ++j) {
        const StageObject& now = s.objects[j];
        StageObject& before = seen_[j];
        if (now.hitPoints == before.hitPoints && now.alive == before.alive) continue;
        line() << "hit object " << j << " (" << now.hitPoints << " left)\n";
        if (before.alive == kTrue && now.alive == kFalse) line() << "destroyed object " << j << '\n';
        before.hitPoints = now.hitPoints;
        before.alive = now.alive;
        break;
      }
    }
  }

  Playfield& surface_;
  std::ostream& out_;
  const Game* game_ = nullptr;
  int tick_ = 0;
  // What settle() compares with; it runs from const calls such as BackgroundColor().
  mutable bool shotPending_ = false;
  mutable bool hitPending_ = false;
  bool resultsShown_ = false;
  mutable std::array<bool, kMaxBullets + 1> inFlightAtStart_{};
  mutable std::array<StageObject, kMaxObjects + 1> seen_{};
};

}  // namespace

int RunSimulate(const SimulateOptions& options, std::ostream& out, std::ostream& err) {
  auto surface = std::make_unique<ui::PlayfieldSurface>();
  Observer observer(*surface, out);
  auto game = std::make_unique<Game>(observer, observer, observer);
  observer.attach(*game);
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
    observer.beginTick(t);
    game->Tick();
    observer.endTick();
  }

  const char* state = game->state().stageRunning == kTrue ? "running" : observer.resultsShown() ? "cleared" : "lost";
  out << "end: tick " << options.ticks << ' ' << state << '\n';

  if (!options.frame.empty() && !surface->image().save(QString::fromStdString(options.frame), "PNG")) {
    err << "tovarin-stage: " << Tr("Output", "cannot write %1").arg(options.frame) << '\n';
    return 1;
  }
  return 0;
}

}  // namespace tovarin::stagetool
