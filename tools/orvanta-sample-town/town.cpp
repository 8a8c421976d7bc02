/*
 * Draws a made-up town of 1200 by 840 units and returns it as DXF text. One Town object serves one
 * drawing: its constructor reserves room for street names, then draw writes the blocks and goes
 * through the stages, from river to labels. Stages share lists of reserved rectangles, houses and
 * trees, by which later ones find free ground. They also share one random engine with a fixed
 * seed, so one more random number, or a changed order of stages, alters whatever is drawn by
 * chance afterwards. Coordinates stay local; the writer adds the town's origin.
 */
#include "town.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <random>

namespace orvanta::town {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr Pt kExtMin{0, 0};
// The same 1200 and 840 stand as plain numbers in inside, and 1200 in the river, the railway, the
// lots and the streets, so a change of size has to reach them too.
constexpr Pt kExtMax{1200, 840};

// Layers in drawing order: later layers paint over earlier ones.
const char* const kWater = "WATER";
const char* const kParks = "PARKS";
const char* const kRoads = "ROADS";
const char* const kRail = "RAILWAY";
const char* const kBuildings = "BUILDINGS";
const char* const kHouses = "HOUSES";
const char* const kTrees = "TREES";
const char* const kStreets = "STREETS";
const char* const kLabels = "LABELS";

// Colour numbers of the DXF palette.
enum Colour {
  cRed = 1, cBlue = 5, cWhite = 7, cGrey = 8, cSilver = 9, cBrick = 13, cDarkRed = 16, cTerracotta = 23,
  cOrange = 31, cTan = 33, cSand = 41, cOchre = 43, cMeadow = 73, cPitch = 83, cTree = 95, cTreeEdge = 96,
  cRiver = 151, cRiverEdge = 153, cNavy = 170, cCharcoal = 250, cDarkGrey = 251, cAsphalt = 253, cPaving = 254,
};

struct Rect {
  double x0, y0, x1, y1;
  // Touching edges do not count: 0 to 10 and 10 to 20 share only x = 10, and 10 < 10 fails. The
  // corners must be in order, lower left first.
  bool overlaps(const Rect& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
  bool contains(Pt p) const { return p.x >= x0 && p.x <= x1 && p.y >= y0 && p.y <= y1; }
};

// Deterministic on every platform: the engine is fully specified, the
// distributions of the standard library are not.
class Dice {
 public:
  explicit Dice(uint32_t seed) : engine_(seed) {}
  // The engine gives 0 to 4294967295, so the fraction is at least 0 and below 1: 2147483648
  // between 2 and 4 gives 3. Each call takes exactly one number.
  double uniform(double lo, double hi) { return lo + (hi - lo) * (engine_() / 4294967296.0); }
  bool chance(double p) { return uniform(0, 1) < p; }

 private:
  std::mt19937 engine_;
};

// The river's middle swings between 623 and 687. With 22 to each side the water stays within 601
// to 709, inside the strip from 567 to 727 that river reserves.
double riverY(double x) { return 655 + 32 * std::sin((x + 100) / 170); }
constexpr double kRiverHalf = 22;

Pt add(Pt a, Pt b) { return {a.x + b.x, a.y + b.y}; }
Pt sub(Pt a, Pt b) { return {a.x - b.x, a.y - b.y}; }
Pt scale(Pt a, double k) { return {a.x * k, a.y * k}; }
double length(Pt a) { return std::hypot(a.x, a.y); }
// The vector must not be zero, so a path given to band may not repeat a point directly.
Pt unit(Pt a) { return scale(a, 1 / length(a)); }
// A quarter turn to the left: 1,0 becomes 0,1.
Pt normal(Pt d) { return {-d.y, d.x}; }

// The outline of a band `half` wide on each side of a path, with its ends
// carried past the last points so crossing roads join without notches.
std::vector<Pt> band(const std::vector<Pt>& path, double half, double endExtra) {
  // The path needs at least two points, since the first direction is taken from path[1].
  std::vector<Pt> left, right;
  const size_t n = path.size();
  for (size_t i = 0; i < n; ++i) {
    Pt dirIn = i > 0 ? unit(sub(path[i], path[i - 1])) : unit(sub(path[1], path[0]));
    Pt dirOut = i + 1 < n ? unit(sub(path[i + 1], path[i])) : dirIn;
    // Across the mean of the two directions, so both edges of a bend meet in one corner point. At
    // either end of the path the two directions are the same.
    Pt miter = unit(normal(add(dirIn, dirOut)));
    // The corner lies further out than half the width: for a right-angled bend and half 6 the
    // divisor is 0.707 and k is 8.49. The floor of 0.3 limits sharp bends to 20 there instead of a
    // long spike.
    double k = half / std::max(0.3, miter.x * normal(dirOut).x + miter.y * normal(dirOut).y);
    Pt at = path[i];
    if (i == 0) at = sub(at, scale(dirOut, endExtra));
    if (i + 1 == n) at = add(at, scale(dirIn, endExtra));
    left.push_back(add(at, scale(miter, k)));
    right.push_back(sub(at, scale(miter, k)));
  }
  // Up the left side and back down the right; without the reversal the outline would cross itself.
  std::reverse(right.begin(), right.end());
  left.insert(left.end(), right.begin(), right.end());
  return left;
}

// Counter-clockwise from the lower left, with the first corner not repeated, so callers close the
// outline themselves.
std::vector<Pt> rectangle(Rect r) { return {{r.x0, r.y0}, {r.x1, r.y0}, {r.x1, r.y1}, {r.x0, r.y1}}; }

// A soft irregular outline around a centre (ponds, lawns, tree crowns).
std::vector<Pt> blob(Pt centre, double rx, double ry, int corners, Dice& dice, double wobble) {
  std::vector<Pt> pts;
  for (int i = 0; i < corners; ++i) {
    double a = 2 * kPi * i / corners;
    // One random number per corner, even with a wobble of 0: the fountain comes out regular but
    // still moves the sequence on by 16.
    double k = 1 + dice.uniform(-wobble, wobble);
    pts.push_back({centre.x + rx * k * std::cos(a), centre.y + ry * k * std::sin(a)});
  }
  return pts;
}

std::vector<Pt> riverBank(double offset) {
  std::vector<Pt> pts;
  // The first and last x lie 10 outside the town and are clamped to its border, so the bank
  // reaches 0 and 1200 instead of stopping at 10 and 1190. The height is still that of the
  // unclamped x.
  for (double x = -10; x <= 1210; x += 20) pts.push_back({std::clamp(x, 0.0, 1200.0), riverY(x) + offset});
  return pts;
}

// Names of the streets that run north-south, written beside them.
struct BesideLabel {
  const char* name;
  Pt at;
  // The same values as the justification of DxfWriter::text.
  int justify;
};
constexpr double kBesideHeight = 8;
// Placed by hand: a street moved in Streets() does not take its name along.
const BesideLabel kBeside[] = {
    {"Elm Street", {116, 300}, 0},  {"Harbour Street", {234, 100}, 2}, {"Station Road", {606, 640}, 0},
    {"Mill Lane", {966, 640}, 0},   {"Orchard Road", {1096, 300}, 0},  {"Market Lane", {520, 305}, 1},
};

class Town {
 public:
  Town() : dice_(1852) {
    // Keep houses and trees off the labels.
    for (const auto& l : kBeside) {
      // Estimated, with 0.62 of the height per character: Elm Street has 10, so 49.6. Its box runs
      // from 114, 297 to 167.6, 310 with the margins.
      double width = std::strlen(l.name) * kBesideHeight * 0.62;
      double x0 = l.justify == 0 ? l.at.x : l.justify == 1 ? l.at.x - width / 2 : l.at.x - width;
      keepOut_.push_back({x0 - 2, l.at.y - 3, x0 + width + 2, l.at.y + kBesideHeight + 2});
    }
  }

  std::string draw() {
    // Has to come before begin, which already shifts the extents.
    w_.setOrigin(kTownOrigin);
    // The order of this list counts, not the order of writing: WATER follows PARKS, so the river
    // shows over the riverside park although it is written first.
    w_.begin(kExtMin, kExtMax,
             {{"0", cWhite}, {kParks, cMeadow}, {kWater, cRiver}, {kRoads, cPaving}, {kRail, cCharcoal},
              {kBuildings, cSand}, {kHouses, cBrick}, {kTrees, cTree}, {kStreets, cWhite}, {kLabels, cCharcoal}});
    blocks();
    w_.beginEntities();
    river();
    parks();
    roads();
    railway();
    civicCentre();
    hospital();
    school();
    industry();
    flats();
    // Comes after the stages that reserve ground, because houses are placed only where keepOut_
    // leaves room.
    neighbourhoods();
    streetLines();
    labels();
    return w_.finish();
  }

 private:
  void blocks() {
    w_.beginBlocks();
    // Houses: a roof seen from above, its ridge and a number on demand.
    for (auto [name, roof] : {std::pair{"HOUSE", cBrick}, std::pair{"HOUSE2", cTerracotta}}) {
      w_.beginBlock(name);
      w_.polyline("0", rectangle({-5, -4, 5, 4}), true, roof);
      w_.line("0", {-3.5, 0}, {3.5, 0}, cDarkRed);
      // The tag has to match the one housesAlong gives its attributes; STOP below pairs with
      // labels in the same way.
      w_.attdef("0", {0, -1.5}, 3, "NUMBER", "House number", cCharcoal);
      w_.endBlock();
    }
    w_.beginBlock("TREE");
    // One crown shared by all trees, which differ only in scale. Its nine numbers are the first
    // taken from the dice.
    w_.polyline("0", blob({0, 0}, 4, 4, 9, dice_, 0.12), true, cTree);
    w_.circle("0", {0, 0}, 4.2, cTreeEdge);
    w_.endBlock();
    w_.beginBlock("BUSSTOP");
    w_.solidRect("0", {-2.5, -2.5}, {2.5, 2.5}, cBlue);
    w_.circle("0", {0, 0}, 4, cBlue);
    w_.attdef("0", {0, 6}, 4, "STOP", "Stop name", cBlue);
    w_.endBlock();
  }

  void river() {
    std::vector<Pt> outline = riverBank(kRiverHalf);
    std::vector<Pt> south = riverBank(-kRiverHalf);
    // The south bank is added backwards, so the outline runs east along the north bank and returns
    // west.
    outline.insert(outline.end(), south.rbegin(), south.rend());
    w_.polyline(kWater, outline, true);
    // From the edge of Park Road, 560 plus half its width of 14, to the lots that begin at 727.
    keepOut_.push_back({0, 567, 1200, 727});
  }

  void parks() {
    // Riverside park from Park Road to the houses north of the river, and
    // a wood in the north-west corner.
    w_.polyline(kParks, rectangle({0, 567, 1200, 727}), true);
    w_.polyline(kParks, rectangle({0, 727, 300, 811}), true, cPitch);
    auto nearRoadOrRiver = [&](Pt p) {
      // Trees keep 5 from the water and 7 from the road edges: Station Road is 18 wide, so 9 + 7 =
      // 16, and Mill Lane 16, so 8 + 7 = 15.
      return std::abs(p.y - riverY(p.x)) < kRiverHalf + 5 || std::abs(p.x - 600) < 16 || std::abs(p.x - 960) < 15 ||
             p.y < 574 || (p.y > 752 && p.x > 292);
    };
    scatterTrees({6, 572, 1194, 722}, 120, nearRoadOrRiver);
    scatterTrees({6, 730, 294, 806}, 150, [&](Pt p) {
      return nearRoadOrRiver(p) || (std::abs(p.x - 150) < 40 && std::abs(p.y - 773) < 10);  // its name
    });

    // Central Park: lawn, pond, a winding path and trees.
    Rect park{617, 418, 945, 545};
    w_.polyline(kParks, rectangle(park), true);
    std::vector<Pt> pond = blob({820, 478}, 42, 26, 18, dice_, 0.1);
    w_.polyline(kWater, pond, true);
    std::vector<Pt> path;
    // The limit lies a little above 1 because sums of 0.05 are not exact; the path gets its 21st
    // point at the park's east side.
    for (double t = 0; t <= 1.0001; t += 0.05) {
      // The factor 1 - t calms the bends towards the east: 33.75 above 470 at a quarter of the
      // way, 11.25 below it at three quarters.
      path.push_back({park.x0 + (park.x1 - park.x0) * t, 470 + 45 * std::sin(t * 2 * kPi) * (1 - t)});
    }
    w_.polyline(kParks, path, false, cOchre);
    scatterTrees(park, 46, [&](Pt p) {
      // The pond's half axes of 42 and 26 with 10 added to each; its wobble of a tenth stays well
      // within that.
      return std::hypot((p.x - 820) / 52, (p.y - 478) / 36) < 1 ||
             std::any_of(path.begin(), path.end(), [&](Pt q) { return std::hypot(p.x - q.x, p.y - q.y) < 9; });
    });
  }

  void roads() {
    for (const Street& s : streets_) {
      std::vector<Pt> surface = band(s.centre, s.width / 2, 0);
      // Of the present streets only Main Avenue, 24 wide, reaches the limit.
      w_.polyline(kRoads, surface, true, s.width >= 20 ? cAsphalt : kByLayer);
    }
    // Bridge parapets where the through roads cross the river.
    for (double x : {600.0, 960.0}) {
      double y0 = riverY(x) - kRiverHalf - 6, y1 = riverY(x) + kRiverHalf + 6;
      // Ten from the middle lies just outside both roads, whose half widths are 9 and 8.
      for (double side : {-10.0, 10.0}) w_.line(kRoads, {x + side, y0}, {x + side, y1}, cCharcoal);
    }
  }

  void railway() {
    const double y = 815;
    w_.polyline(kRail, {{0, y - 1.5}, {1200, y - 1.5}}, false);
    w_.polyline(kRail, {{0, y + 1.5}, {1200, y + 1.5}}, false);
    // Sleepers reach down to 811.5. The track is not in keepOut_; it stays free because the wood
    // and the northern lots end at 811.
    for (double x = 2; x < 1200; x += 8) w_.line(kRail, {x, y - 3.5}, {x, y + 3.5}, cGrey);
    // The station: building, platform and canopy.
    w_.polyline(kBuildings, rectangle({548, 776, 652, 802}), true, cOchre);
    w_.solidRect(kBuildings, {560, 805}, {640, 809}, cSilver);
    buildingLabel("Station", {600, 785}, 8);
    keepOut_.push_back({540, 770, 660, 812});
  }

  void civicCentre() {
    // Market square with the town hall behind it and a fountain.
    Rect square{300, 416, 540, 470};
    w_.polyline(kBuildings, rectangle(square), true, cPaving);
    w_.polyline(kBuildings, {{350, 485}, {490, 485}, {490, 500}, {510, 500}, {510, 540}, {330, 540}, {330, 500},
                             {350, 500}},
                true, cOrange);
    buildingLabel("Town Hall", {420, 515}, 9);
    w_.polyline(kBuildings, blob({420, 443}, 10, 10, 16, dice_, 0), true, cRiver);
    w_.circle(kBuildings, {420, 443}, 11, cRiverEdge);
    // Ten trees in each row. They go through tree, so the scattered ones keep their distance from
    // them too.
    for (double x = 312; x <= 528; x += 24) {
      tree({x, 428}, 0.9);
      tree({x, 459}, 0.9);
    }
    // A church to the west of the square and a library to the east.
    w_.polyline(kBuildings, {{258, 480}, {290, 480}, {290, 520}, {282, 520}, {282, 540}, {266, 540}, {266, 520},
                             {258, 520}},
                true, cSilver);
    w_.solidRect(kBuildings, {272, 524}, {276, 537}, cCharcoal);
    w_.solidRect(kBuildings, {268, 529}, {280, 532}, cCharcoal);
    w_.polyline(kBuildings, rectangle({550, 480, 590, 540}), true, cSand);
    buildingLabel("Library", {570, 507}, 6);
    keepOut_.push_back({240, 400, 600, 560});
  }

  void hospital() {
    w_.polyline(kBuildings,
                {{640, 300}, {670, 300}, {670, 320}, {760, 320}, {760, 300}, {790, 300}, {790, 380}, {760, 380},
                 {760, 360}, {670, 360}, {670, 380}, {640, 380}},
                true, cPaving);
    // Both bars are centred on 715, 340, one 8 by 20 and the other 20 by 8.
    w_.solidRect(kBuildings, {711, 330}, {719, 350}, cRed);  // the red cross on the roof
    w_.solidRect(kBuildings, {705, 336}, {725, 344}, cRed);
    buildingLabel("Hospital", {715, 292}, 9);
    // Car park with its bays.
    Rect park{810, 230, 940, 300};
    w_.polyline(kBuildings, rectangle(park), true, cAsphalt);
    for (double x = park.x0 + 3; x < park.x1; x += 6.5) {
      w_.line(kBuildings, {x, park.y0 + 2}, {x, park.y0 + 20}, cWhite);
      w_.line(kBuildings, {x, park.y1 - 20}, {x, park.y1 - 2}, cWhite);
    }
    // The test refuses nothing, as the area itself lies clear of Church Street, the building and
    // the car park. Only the spacing between trees applies.
    scatterTrees({620, 216, 800, 290}, 14, [](Pt) { return false; });
    keepOut_.push_back({600, 200, 960, 400});
  }

  void school() {
    // North of Market Lane: the school and its playground.
    w_.polyline(kBuildings, {{270, 330}, {400, 330}, {400, 385}, {370, 385}, {370, 350}, {270, 350}}, true, cSand);
    buildingLabel("School", {335, 336}, 8);
    w_.polyline(kBuildings, rectangle({420, 330, 580, 385}), true, cOchre);
    w_.polyline(kBuildings, rectangle({430, 340, 500, 375}), true, cPitch);
    w_.circle(kBuildings, {465, 357.5}, 7, cWhite);
    w_.line(kBuildings, {465, 340}, {465, 375}, cWhite);
    keepOut_.push_back({250, 315, 600, 400});
  }

  void industry() {
    // Warehouses between Church Street and the town's southern edge, the
    // fire station on the corner of Station Road.
    for (double x : {262.0, 340.0, 418.0}) {
      w_.polyline(kBuildings, rectangle({x, 30, x + 64, 120}), true, cSilver);
      w_.line(kBuildings, {x + 32, 30}, {x + 32, 120}, cGrey);
    }
    // Centred under no single hall but over all three: they span 262 to 482, with the middle at
    // 372.
    buildingLabel("Depot", {372, 140}, 7);
    w_.polyline(kBuildings, rectangle({505, 120, 585, 185}), true, cRed);
    w_.polyline(kBuildings, rectangle({515, 128, 575, 150}), true, cPaving);
    buildingLabel("Fire Station", {545, 135}, 7);
    // Sports ground: pitch, touch lines, centre circle and a running track.
    Rect ground{630, 25, 930, 178};
    w_.polyline(kParks, rectangle(ground), true, cPitch);
    Pt c{780, 101.5};
    double half = 75, r = 48;
    w_.line(kParks, {c.x - half, c.y - r}, {c.x + half, c.y - r}, cTerracotta);
    w_.line(kParks, {c.x - half, c.y + r}, {c.x + half, c.y + r}, cTerracotta);
    // Arcs run counter-clockwise, so 270 to 90 bulges to the right and 90 to 270 to the left,
    // joining the two straights.
    w_.arc(kParks, {c.x + half, c.y}, r, 270, 90, cTerracotta);
    w_.arc(kParks, {c.x - half, c.y}, r, 90, 270, cTerracotta);
    Rect pitch{c.x - 70, c.y - 38, c.x + 70, c.y + 38};
    std::vector<Pt> lines = rectangle(pitch);
    // The remainder leads the fourth side back to the first corner.
    for (int i = 0; i < 4; ++i) w_.line(kParks, lines[i], lines[(i + 1) % 4], cWhite);
    w_.line(kParks, {c.x, pitch.y0}, {c.x, pitch.y1}, cWhite);
    w_.circle(kParks, c, 9, cWhite);
    buildingLabel("Sports Ground", {780, 160}, 8);
    keepOut_.push_back({240, 0, 960, 200});
  }

  void flats() {
    for (Rect r : {Rect{975, 415, 1075, 440}, Rect{975, 455, 1000, 545}, Rect{1015, 470, 1075, 545},
                   Rect{1105, 418, 1185, 445}, Rect{1105, 460, 1130, 545}, Rect{1145, 470, 1185, 545}}) {
      w_.polyline(kBuildings, rectangle(r), true, cTan);
    }
    keepOut_.push_back({960, 400, 1200, 560});
  }

  // Houses on every street frontage of the residential lots, trees behind.
  void neighbourhoods() {
    const Rect lots[] = {
        {0, 0, 110, 200},   {110, 0, 240, 200},    {0, 200, 110, 400},  {110, 200, 240, 400},
        {0, 400, 110, 560}, {110, 400, 240, 560},  {960, 0, 1090, 200}, {1090, 0, 1200, 200},
        {960, 200, 1090, 400}, {1090, 200, 1200, 400}, {240, 200, 600, 315}, {300, 727, 1200, 762},
        {300, 762, 1200, 811},
    };
    int number = 1;
    for (const Rect& lot : lots) {
      // Lots are bounded by street centre lines or the town's border: 9 is taken off at a street,
      // 4 at the border. The lot 0, 0 to 110, 200 becomes 4, 4 to 101, 191. Real street widths are
      // left to occupied.
      Rect inner{lot.x0 + (lot.x0 > 0 ? 9 : 4), lot.y0 + (lot.y0 > 0 ? 9 : 4), lot.x1 - (lot.x1 < 1200 ? 9 : 4),
                 lot.y1 - 9};
      // Houses before trees, so that the trees fill what the houses leave.
      housesAlong(inner, number);
      scatterTrees({inner.x0 + 16, inner.y0 + 16, inner.x1 - 16, inner.y1 - 16},
                   static_cast<int>((inner.x1 - inner.x0) * (inner.y1 - inner.y0) / 900),
                   [&](Pt p) { return occupied({p.x - 4, p.y - 4, p.x + 4, p.y + 4}); });
    }
  }

  void housesAlong(const Rect& r, int& number) {
    const double depth = 8, front = 3, step = 15;
    auto place = [&](Pt at, double rotation, bool numbered) {
      // The 10 by 8 house with a margin of 1 all round; a quarter turn swaps the sides.
      Rect box = rotation == 0 ? Rect{at.x - 6, at.y - 5, at.x + 6, at.y + 5}
                               : Rect{at.x - 5, at.y - 6, at.x + 5, at.y + 6};
      if (!inside(box) || occupied(box)) return;
      std::vector<Attribute> attributes;
      // The number is used up only once the site has passed, so refused sites leave no gaps, and
      // being a reference it runs on from lot to lot.
      if (numbered) attributes.push_back({"NUMBER", std::to_string(number++), {at.x, at.y - 1.5}, 3, cCharcoal});
      w_.insert(kHouses, dice_.chance(0.6) ? "HOUSE" : "HOUSE2", at, rotation, 1, attributes);
      houses_.push_back(box);
    };
    double y = r.y0 + front + depth / 2;
    // From 4 to 101 this tries x = 12, 27 and so on to 87, six sites. A step of 15 leaves 3
    // between boxes 12 wide.
    for (double x = r.x0 + 8; x <= r.x1 - 8; x += step) place({x, y}, 0, r.y0 > 150 && r.y0 < 450);
    y = r.y1 - front - depth / 2;
    for (double x = r.x0 + 8; x <= r.x1 - 8; x += step) place({x, y}, 0, r.y1 > 350 && r.y1 < 450);
    if (r.y1 - r.y0 > 60) {
      // Starting 26 from each end keeps the side houses clear of the rows already placed along the
      // bottom and top.
      for (double yy = r.y0 + 26; yy <= r.y1 - 26; yy += step) {
        place({r.x0 + front + depth / 2, yy}, 90, false);
        place({r.x1 - front - depth / 2, yy}, 90, false);
      }
    }
  }

  void scatterTrees(const Rect& area, int count, const std::function<bool(Pt)>& blocked) {
    // The limit on tries falls with count, from 420 for 14 trees to 30 when one is left, so a
    // crowded area ends with fewer trees instead of looping on.
    for (int tries = 0; count > 0 && tries < count * 30; ++tries) {
      // Braces fix the order of evaluation, x before y; as function arguments the two draws could
      // swap between compilers.
      Pt p{dice_.uniform(area.x0, area.x1), dice_.uniform(area.y0, area.y1)};
      if (blocked(p)) continue;
      if (std::any_of(trees_.begin(), trees_.end(), [&](Pt t) { return std::hypot(t.x - p.x, t.y - p.y) < 9; }))
        continue;
      // The size is drawn only for an accepted place: a refused try takes two random numbers, an
      // accepted one three.
      tree(p, dice_.uniform(0.7, 1.35));
      --count;
    }
  }

  void tree(Pt at, double size) {
    // Not turned: a circle in a turned block would be drawn squashed.
    w_.insert(kTrees, "TREE", at, 0, size);
    trees_.push_back(at);
  }

  bool occupied(const Rect& box) const {
    auto hit = [&](const Rect& r) { return r.overlaps(box); };
    if (std::any_of(houses_.begin(), houses_.end(), hit) || std::any_of(keepOut_.begin(), keepOut_.end(), hit))
      return true;
    for (const Street& s : streets_) {
      for (size_t i = 0; i + 1 < s.centre.size(); ++i) {
        Pt a = s.centre[i], b = s.centre[i + 1];
        // The box around one stretch, widened by half the street and 1 more: Elm Street covers x
        // from 103 to 117. For the slanted stretches of Market Lane it is larger than the road,
        // which errs on the side of free ground.
        Rect road{std::min(a.x, b.x) - s.width / 2 - 1, std::min(a.y, b.y) - s.width / 2 - 1,
                  std::max(a.x, b.x) + s.width / 2 + 1, std::max(a.y, b.y) + s.width / 2 + 1};
        if (road.overlaps(box)) return true;
      }
    }
    return false;
  }

  static bool inside(const Rect& box) { return box.x0 >= 0 && box.y0 >= 0 && box.x1 <= 1200 && box.y1 <= 840; }

  void streetLines() {
    for (const Street& s : streets_) w_.polyline(kStreets, s.centre, false);
  }

  void buildingLabel(const char* name, Pt at, double height) { w_.text(kLabels, at, height, name, 1, cCharcoal); }

  void labels() {
    // Horizontal streets carry their name on the road; the others beside it.
    for (const Street& s : streets_) {
      const Pt a = s.centre.front(), b = s.centre.back();
      // Market Lane also starts and ends at the same height, but has 19 points, so the size test
      // leaves it to kBeside.
      if (std::abs(a.y - b.y) < 1 && s.centre.size() == 2) {
        for (double x : {170.0, 780.0}) {
          if (x > std::min(a.x, b.x) + 60 && x < std::max(a.x, b.x) - 60)
            w_.text(kLabels, {x, a.y - s.width * 0.3}, s.width * 0.6, s.name, 1, cCharcoal);
        }
      }
    }
    for (const auto& l : kBeside) w_.text(kLabels, l.at, kBesideHeight, l.name, l.justify, cCharcoal);
    w_.text(kLabels, {150, 678}, 14, "River Orva", 1, cNavy);
    w_.text(kLabels, {150, 770}, 9, "Orva Wood", 1, cCharcoal);
    w_.text(kLabels, {780, 505}, 9, "Central Park", 1, cCharcoal);

    // Bus stops with their names as attributes.
    const struct {
      const char* name;
      Pt at;
    } stops[] = {{"Market", {420, 388}}, {"Hospital", {700, 412}}, {"Station", {588, 748}},
                 {"Church Street", {250, 188}}, {"Mill Lane", {948, 300}}};
    for (const auto& s : stops) {
      // The attribute has its own place in town coordinates, 6 above the stop, where the block's
      // definition has it.
      w_.insert(kBuildings, "BUSSTOP", s.at, 0, 1, {{"STOP", s.name, {s.at.x, s.at.y + 6}, 4, cBlue}});
    }
  }

  Dice dice_;
  DxfWriter w_;
  std::vector<Street> streets_ = Streets();
  std::vector<Rect> keepOut_;
  // Boxes with their margin, not the bare outlines.
  std::vector<Rect> houses_;
  // Centres only; the spacing test takes no account of a tree's size.
  std::vector<Pt> trees_;
};

}  // namespace

std::vector<Street> Streets() {
  std::vector<Street> s = {
      {"Main Avenue", {{0, 400}, {1200, 400}}, 24},
      {"Church Street", {{0, 200}, {1200, 200}}, 16},
      {"Park Road", {{0, 560}, {1200, 560}}, 14},
      {"North Street", {{300, 762}, {1200, 762}}, 14},
      {"Elm Street", {{110, 0}, {110, 560}}, 12},
      {"Harbour Street", {{240, 0}, {240, 560}}, 16},
      {"Station Road", {{600, 0}, {600, 762}}, 18},
      {"Mill Lane", {{960, 0}, {960, 762}}, 16},
      {"Orchard Road", {{1090, 0}, {1090, 560}}, 12},
  };
  Street market{"Market Lane", {}, 12};
  // One full wave from Harbour Street to Station Road, starting and ending at 300 and swinging
  // between 286 and 314.
  for (double x = 240; x <= 600.01; x += 20) market.centre.push_back({x, 300 + 14 * std::sin((x - 240) / 360 * 2 * kPi)});
  s.push_back(market);
  return s;
}

// A new Town with the same seed each time, so repeated calls give the same text.
std::string DrawTown() { return Town().draw(); }

}  // namespace orvanta::town
