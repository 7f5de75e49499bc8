#pragma once
// Chooses the presenter that shows a playfield widget's changes (see playfield_presenter.h)
// for the window it lies in, and replaces it when what the choice rests on changes: the
// window shown or hidden, a widget laid over the playfield, a scaled screen, a native
// window made for the playfield, the window's surface made anew. A straight road that
// could not be set up for a window is not tried again for that window.
#include <QLoggingCategory>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <span>

#include "ui/playfield_presenter.h"
#include "ui/qt_repaint_presenter.h"

class QWidget;
class QWindow;

namespace tovarin::ui {

class PlayfieldSurface;

// Which road the playfield's changes take to the screen, and why ("tovarin.road";
// off unless enabled, for example QT_LOGGING_RULES="tovarin.road=true").
Q_DECLARE_LOGGING_CATEGORY(lcRoad)

// Set (to anything but "0") in the environment, they keep the playfield on Qt's repaint
// under X11 and under Wayland.
inline constexpr const char* kNoX11RoadVariable = "TOVARIN_NO_X11_ROAD";
inline constexpr const char* kNoWaylandRoadVariable = "TOVARIN_NO_WAYLAND_ROAD";

enum class WindowSystem { kOther, kX11, kWayland };

class RoadChooser : public QObject {
 public:
  // Makes the straight road's presenter for `road` into the native window of `host`;
  // null, with `whyNot` set, when it cannot be done there.
  using StraightMaker =
      std::function<std::unique_ptr<PlayfieldPresenter>(Road road, QWidget& host, const char** whyNot)>;

  // The window system Qt runs on.
  static WindowSystem CurrentSystem();

  // For `playfield`, which shows `surface`. The real presenters unless `make` is given.
  RoadChooser(QWidget& playfield, PlayfieldSurface& surface, WindowSystem system = CurrentSystem(),
              StraightMaker make = {});
  ~RoadChooser() override;

  // Shows the tick's changed tiles through the presenter the window takes now; returns
  // whether they went straight to the screen rather than through Qt's repaint.
  bool present(std::span<const QRect> tiles);

  // The presenter the last tiles went through (null before any).
  const PlayfieldPresenter* presenter() const { return current_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  PlayfieldPresenter& choose();
  // The playfield goes through Qt's repaint; a straight presenter in use steps aside (it is
  // kept for when the reason passes).
  PlayfieldPresenter& useQt();
  // Lets go of the subsurface, whose parent surface Qt has let go of or is about to.
  void dropWaylandRoad();
  // Watches the windows the road depends on for exposure and for losing their surface.
  void watch(QWindow* top, QWindow* host);
  // The nearest widget from the playfield up that has a native window of its own.
  QWidget* nativeHost() const;
  // Whether some other widget is stacked over any part of the playfield.
  bool coveredByWidgets() const;
  // Says (once per change) which road is taken and why; `target` names the window or surface.
  void noteRoad(Road road, const char* reason, const void* target = nullptr);

  QWidget& playfield_;
  PlayfieldSurface& surface_;
  const WindowSystem system_;
  const bool turnedOff_;
  StraightMaker make_;
  QtRepaintPresenter qt_;
  // The straight road's presenter, in use or waiting for its window to take it again.
  std::unique_ptr<PlayfieldPresenter> straight_;
  PlayfieldPresenter* current_ = nullptr;
  // The window or surface the straight road was last tried for, and why it failed there
  // (it stays closed for a window it failed for).
  const void* triedFor_ = nullptr;
  const char* failure_ = nullptr;
  // Where the last straight presenter was chosen: the top-level window and the host.
  QWindow* top_ = nullptr;
  QWidget* host_ = nullptr;
  Road lastRoad_ = Road::kQt;
  const char* lastReason_ = nullptr;
  const void* lastTarget_ = nullptr;
  // Set once the screen has been given pixels Qt's backing store of the window lacks.
  bool storeBehind_ = false;
  QPointer<QWindow> watched_[2];
};

}  // namespace tovarin::ui
