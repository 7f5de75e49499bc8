#pragma once
// The client area: shows the playfield surface and sends only changed areas to the screen.
#include <QWidget>

#include "ui/playfield_surface.h"

namespace tovarin::ui {

class PlayfieldWidget : public QWidget, public SurfaceListener {
  Q_OBJECT
 public:
  explicit PlayfieldWidget(PlayfieldSurface& surface, QWidget* parent = nullptr);
  ~PlayfieldWidget() override;

  QSize sizeHint() const override { return {PlayfieldSurface::kSize, PlayfieldSurface::kSize}; }

  void SurfaceChanged(const QRect& area) override;
  void RetainedElementsChanged() override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void describeRetainedElements();

  PlayfieldSurface& surface_;
  // Named stand-ins for the retained elements, so tools can find them by name.
  QObject* label1_;
  QObject* line1_;
  QObject* shape1_;
};

}  // namespace tovarin::ui
