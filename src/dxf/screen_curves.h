// Curves cut into chords on screen: few enough that a small curve costs
// little, many enough that no chord strays more than half a pixel from the
// curve. The curve is mapped point by point, so any transform (turned,
// mirrored, stretched, extruded) keeps its true shape, an ellipse in general.
#pragma once

#include <vector>

#include "dxf/entity.h"

namespace orvanta::dxf {

// Chords for a turn of `sweep` radians on a curve of that many pixels'
// radius; 0 when it is so small that a pixel shows it.
int chords_for(double radius_pixels, double sweep);

// Appends the screen points of the arc of the circle (centre, radius) of own
// coordinates from angle `start`, turning by `sweep` radians (counter-
// clockwise when positive), as matrix m and the view carry it. A curve under
// a pixel gives its centre alone; a radius or angle that is not a number
// gives nothing.
void map_arc(const PaintContext& ctx, const Matrix44* m, const Coord3& centre, double radius, double start,
             double sweep, std::vector<ScreenPoint>& out);

// The same for the ellipse centre + major cos t + minor sin t, from the
// parameter `start` turning by `sweep`.
void map_ellipse(const PaintContext& ctx, const Matrix44* m, const Coord3& centre, const Coord3& major,
                 const Coord3& minor, double start, double sweep, std::vector<ScreenPoint>& out);

// A polyline segment from a to b that bulges (group 42: the tangent of a
// quarter of its turn; counter-clockwise when positive): whether it draws
// as an arc, how many chords it needs on screen, and the own points
// strictly between its ends.
inline bool arc_bulge(double bulge) { return bulge != 0 && bulge < 1e6 && bulge > -1e6; }
// Whether the arc strays half a pixel or more from its chord on screen.
bool shows_as_arc(ScreenPoint a, ScreenPoint b, double bulge);
int bulge_chords(ScreenPoint a, ScreenPoint b, double bulge);
void add_bulge(std::vector<Coord3>& out, const Coord3& a, const Coord3& b, double bulge, int chords);

// Screen points reused between entities, one set per painting thread.
std::vector<ScreenPoint>& curve_points();

}  // namespace orvanta::dxf
