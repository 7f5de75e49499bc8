// tovarin-stage preview: the playfield as the game paints it when the stage starts,
// with the path each object takes traced over it.
//
// The picture is the game's own surface after its stage start (turret, barrel and
// ammunition label), with every object's sprite painted at its start position from the
// file, where the first tick picks it up. The paths come from running the stage unseen
// through the core with no key pressed.
#include "preview.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QString>
#include <algorithm>
#include <cmath>
#include <memory>
#include <ostream>

#include "core/headless.h"
#include "output_file.h"
#include "stage_run.h"
#include "tr.h"
#include "ui/playfield_surface.h"

namespace tovarin::stagetool {

namespace {

constexpr unsigned kColours[kMaxObjects] = {0xe6194b, 0x3cb44b, 0x4363d8, 0xf58231, 0x911eb4,
                                            0x00a0c0, 0xf032e6, 0x9a6324, 0x469990, 0x800000};

// A move of more than a sprite's width in one tick is a jump, drawn dashed.
constexpr double kJump = 32.0;

QPointF Scaled(Point p, int k) { return {static_cast<double>(p.x) * k, static_cast<double>(p.y) * k}; }

void Arrowhead(QPainter& painter, QPointF tip, QPointF direction, double size) {
  const double len = std::hypot(direction.x(), direction.y());
  if (len == 0.0) return;
  const QPointF u = direction / len;
  const QPointF n(-u.y(), u.x());
  const QPointF back = tip - u * size * 1.6;
  painter.drawPolygon(QPolygonF({tip, back + n * size * 0.8, back - n * size * 0.8}));
}

void Trace(QPainter& painter, const std::vector<Point>& points, int object, int k) {
  if (points.empty()) return;
  const QColor colour(QRgb(0xff000000u | kColours[(object - 1) % kMaxObjects]));
  const double width = std::max(1, k / 2);
  QPen solid(colour, width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
  QPen dashed = solid;
  dashed.setStyle(Qt::DashLine);

  double total = 0.0;
  for (std::size_t t = 1; t < points.size(); ++t)
    total += std::hypot(points[t].x - points[t - 1].x, points[t].y - points[t - 1].y);
  // Arrows show the way round: the first soon after the start, then evenly, at most a dozen.
  const double spacing = std::max(48.0, total / 12.0);
  double travelled = 0.0, nextArrow = 20.0;

  painter.setBrush(Qt::NoBrush);
  for (std::size_t t = 1; t < points.size(); ++t) {
    const Point a = points[t - 1], b = points[t];
    const double step = std::hypot(b.x - a.x, b.y - a.y);
    if (step == 0.0) continue;
    painter.setPen(step > kJump ? dashed : solid);
    painter.drawLine(Scaled(a, k), Scaled(b, k));
    travelled += step;
    if (travelled >= nextArrow) {
      painter.setPen(Qt::NoPen);
      painter.setBrush(colour);
      Arrowhead(painter, Scaled(b, k), Scaled(b, k) - Scaled(a, k), 3.0 * k);
      painter.setBrush(Qt::NoBrush);
      while (nextArrow <= travelled) nextArrow += spacing;
    }
  }

  // The start: a ring round the sprite's cell, with the object's number at its corner.
  const QPointF start = Scaled(points[0], k);
  painter.setPen(QPen(colour, width));
  painter.drawEllipse(start, 19.0 * k, 19.0 * k);
  QFont font;
  font.setPixelSize(std::max(10, 7 * k));
  font.setBold(true);
  painter.setFont(font);
  painter.drawText(start + QPointF(15.0 * k, -15.0 * k), QString::number(object));
}

}  // namespace

unsigned TraceColour(int object) { return kColours[(object - 1) % kMaxObjects]; }

int RunPreview(const PreviewOptions& options, std::ostream& out, std::ostream& err, const StageFileContents* read) {
  if (OutputRefused(options.output, {options.file}, Made::Picture, err)) return 1;
  auto surface = std::make_unique<ui::PlayfieldSurface>();
  Headless io;
  auto game = std::make_unique<Game>(*surface, io.window);
  game->Load();
  if (const auto failure = read ? LoadStage(*game, *read) : LoadStage(*game, options.file)) {
    PrintFailure(out, options.file, *failure);
    return 1;
  }
  const GameState& s = game->state();
  const int count = PassCount(s.objectCount, kMaxObjects);
  // In index order, as the game paints them: a later object lies over an earlier one.
  for (int i = 1; i <= count; ++i) surface->DrawSprite(s.objects[i].sprite, s.objects[i].x, s.objects[i].y);
  const auto paths = TraceObjects(s, options.ticks);

  const int k = options.scale;
  const int side = ui::PlayfieldSurface::kSize * k;
  QImage picture = surface->image().scaled(side, side, Qt::IgnoreAspectRatio, Qt::FastTransformation);
  {
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (int i = 1; i <= count; ++i) Trace(painter, paths[i].points, i, k);
  }
  return SavePicture(picture, options.output, {options.file}, err);
}

}  // namespace tovarin::stagetool
