#pragma once
// How a tick's changed tiles of the playfield reach the screen: one presenter per road.
//   - Qt's repaint (QtRepaintPresenter): the widget asks Qt to repaint the tiles; works
//     everywhere, and is what every other road falls back to.
//   - X11 shared memory (X11Presenter, over X11Blit): the tiles go straight into the X
//     window, with no repaint machinery.
//   - Wayland subsurface (WaylandPresenter, over WaylandBlit): the tiles go into
//     shared-memory buffers of a subsurface of the game's own laid over the playfield.
//     Qt 6.4 has no public way to hand out a window's wl_surface, so this road asks Qt's
//     platform native interface, a private part of Qt that may change with any release. The
//     cost is the package's pin: it depends on the exact Qt version it was built with
//     (qt6-base-abi, see packaging/CMakeLists.txt), so every new Qt release needs the game
//     rebuilt, and until then the package holds Qt back or is removed with it. Building
//     with -DTOVARIN_WAYLAND_SHM=OFF drops the road and the pin.
// RoadChooser picks the presenter for the window the playfield is in and replaces it when
// what it depends on changes.
#include <QRect>
#include <span>

namespace tovarin::ui {

enum class Road { kQt, kX11, kWayland };

class PlayfieldPresenter {
 public:
  virtual ~PlayfieldPresenter() = default;
  PlayfieldPresenter() = default;
  PlayfieldPresenter(const PlayfieldPresenter&) = delete;
  PlayfieldPresenter& operator=(const PlayfieldPresenter&) = delete;

  virtual Road road() const = 0;
  // The window or surface the presenter was made for (null for Qt's repaint): a presenter
  // serves that one only.
  virtual const void* target() const { return nullptr; }
  // Shows the tick's changed tiles (in the playfield's coordinates, inside it) of the
  // playfield's surface.
  virtual void show(std::span<const QRect> tiles) = 0;
  // Another presenter shows the playfield for a while: whatever this one laid over the
  // window comes off with the window's next repaint.
  virtual void stepAside() {}
};

}  // namespace tovarin::ui
