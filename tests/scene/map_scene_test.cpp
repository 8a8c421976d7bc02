// The scene's objects on a raster map 800 x 600 world units over a picture
// of 800 x 600: crowds merged into one mark with their count (the followed
// object and landmarks never), and the hit grid finding what a scan of
// every object finds.
#include "scene/map_scene.h"

#include <QPainter>
#include <gtest/gtest.h>

#include <random>

#include "support/temp_dir.h"

namespace orvanta {
namespace {

struct Scene {
  test::TempDir dir;
  MapScene scene{dir.path() + "/", 800, 634, 34};
  QImage picture{800, 634, QImage::Format_RGB32};

  Scene() {
    QImage map(800, 600, QImage::Format_RGB32);
    map.fill(Qt::white);
    scene.ShowImage("map.png", -1, map, GeoRect{0, 0, 800, 600});
    scene.FitAll();
    scene.Objects().pictures = {"TYPE_DEFAULT"};
  }
  ObjectView& add(std::string name, double x, double y) {
    ObjectView o;
    o.name = std::move(name);
    o.x = x;
    o.y = y;
    o.shown = o.positionValid = true;
    o.picture = 0;
    scene.Objects().objects.push_back(o);
    ++scene.Objects().version;
    return scene.Objects().objects.back();
  }
  void paint(bool clusters) {
    ViewOptions options;
    options.clusters = clusters;
    scene.SetViewOptions(options);
    QPainter p(&picture);
    scene.PaintObjects(p, QRect(0, 0, 800, 600), 0);
  }
  QPoint screen(double x, double y) const {
    const auto p = scene.Project().ToScreenExact(x, y);
    return QPoint(static_cast<int>(p->x), static_cast<int>(p->y));
  }
};

TEST(Crowds, CrowdedObjectsMergeWithTheirCountAndTheFollowedStaysApart) {
  Scene s;
  for (int i = 0; i < 9; ++i) s.add("crowd" + std::to_string(i), 200 + i, 300 + i % 3);
  s.add("followed", 204, 301);
  s.add("landmark", 203, 302).landmark = true;
  s.add("three 1", 600, 100), s.add("three 2", 602, 100), s.add("three 3", 604, 100);  // too few to merge
  s.scene.SetFollowed("followed");
  s.paint(true);
  const ObjectPainter::Cluster* crowd = s.scene.ClusterAt(s.screen(204, 301));
  ASSERT_NE(crowd, nullptr);
  EXPECT_EQ(crowd->count, 9);
  EXPECT_TRUE(crowd->members.contains(s.screen(200, 300)));
  EXPECT_EQ(s.scene.ClusterAt(s.screen(602, 100)), nullptr);
  EXPECT_EQ(s.scene.ObjectAt(s.screen(602, 100))->name, "three 3") << "the topmost: the last made";
  EXPECT_EQ(s.scene.ObjectAt(s.screen(204, 301)), nullptr) << "a crowd's mark is the crowd's";

  // The followed object no longer so: it joins the crowd.
  s.scene.SetFollowed({});
  s.paint(true);
  ASSERT_NE(s.scene.ClusterAt(s.screen(204, 301)), nullptr);
  EXPECT_EQ(s.scene.ClusterAt(s.screen(204, 301))->count, 10);
  // Off: every object on its own.
  s.paint(false);
  EXPECT_EQ(s.scene.ClusterAt(s.screen(204, 301)), nullptr);
  EXPECT_NE(s.scene.ObjectAt(s.screen(204, 301)), nullptr);
}

// The topmost object whose picture holds the point, by looking at every one.
const ObjectView* Scan(MapScene& scene, QPoint point) {
  const auto& objects = scene.Objects().objects;
  for (std::size_t i = objects.size(); i-- > 0;)
    if (const auto rect = scene.ObjectRect(objects[i]); rect && rect->contains(point)) return &objects[i];
  return nullptr;
}

TEST(HitGrid, FindsWhatAScanFindsOverRandomScenes) {
  const struct {
    int objects;
    double spread;  // world units around the map's middle
    double zoom;
  } scenes[] = {{0, 400, 1}, {50, 400, 1}, {2000, 400, 1}, {2000, 60, 1}, {5000, 1000, 1}, {3000, 400, 3.5}};
  std::mt19937 rng(11);
  for (const auto& c : scenes) {
    SCOPED_TRACE(std::to_string(c.objects) + " objects over " + std::to_string(c.spread));
    Scene s;
    std::uniform_real_distribution<double> at(400 - c.spread, 400 + c.spread);
    for (int i = 0; i < c.objects; ++i) s.add("o" + std::to_string(i), at(rng), at(rng) * 0.75).shown = rng() % 10 != 0;
    if (c.zoom != 1) s.scene.View().ZoomBy(c.zoom);
    std::uniform_int_distribution<int> px(-20, 820), py(-20, 620);
    int found = 0;
    for (int k = 0; k < 3000; ++k) {
      const QPoint p(px(rng), py(rng));
      const ObjectView* expected = Scan(s.scene, p);
      ASSERT_EQ(s.scene.ObjectAt(p), expected) << p.x() << "," << p.y();
      found += expected != nullptr;
    }
    if (c.objects >= 2000) {
      EXPECT_GT(found, 50) << "the points meet objects";
    }
  }
}

}  // namespace
}  // namespace orvanta
