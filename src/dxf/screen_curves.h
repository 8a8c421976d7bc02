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

// Screen points reused between entities, one set per painting thread.
std::vector<ScreenPoint>& curve_points();

}  // namespace orvanta::dxf
