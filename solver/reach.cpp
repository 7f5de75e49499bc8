/*
 * Walks an object's path tick by tick for the first moment it comes near any place a bullet of the
 * given rays passes.
 */
#include "solver/reach.h"

#include <algorithm>
#include <cmath>

#include "core/reach.h"

namespace tovarin::solver {

std::optional<int> FirstTickNear(const ObjectPath& path, double radius, double margin, const Rays& rays) {
  const double wide = radius + margin;
  auto near = [wide](Point p, Point b) { return CentreDistance(b.x, b.y, p.x, p.y) < wide; };
  for (std::size_t t = 0; t < path.points.size(); ++t) {
    const Point p = path.points[t];
    for (const auto& ray : rays) {
      if (ray.empty()) continue;
      // The places lie evenly along a line from the turret: look only at those around
      // the object's projection onto it.
      const double ux = ray[0].x - kTurretX, uy = ray[0].y - kTurretY;
      const double len2 = ux * ux + uy * uy;
      if (len2 == 0.0) {
        if (near(p, ray[0])) return static_cast<int>(t);
        continue;
      }
      const double along = ((p.x - kTurretX) * ux + (p.y - kTurretY) * uy) / len2;
      // Places well behind the turret are skipped; the negated test also drops a NaN projection,
      // and the cap keeps the cast in range.
      if (!(along > -3.0)) continue;
      const long long n0 = static_cast<long long>(std::floor(std::min(along, 1e9)));
      // Places are numbered from 1 at one spacing each, so place n lies at projection n: an along
      // of 4.3 checks places 3 to 6.
      for (long long n = n0 - 1; n <= n0 + 2; ++n) {
        if (n >= 1 && n <= static_cast<long long>(ray.size()) && near(p, ray[n - 1])) return static_cast<int>(t);
      }
    }
  }
  return std::nullopt;
}

}  // namespace tovarin::solver
