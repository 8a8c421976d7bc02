#include "tracking/scene_object.h"

#include <gtest/gtest.h>

#include "base/files.h"
#include "support/temp_dir.h"

using namespace orvanta;

namespace {

// A map on show where one world unit is one pixel and world (0, 0) is the
// top-left corner of the map picture (y down, to keep the numbers plain).
struct FakeScene : SceneContext {
  std::string map = "/maps/city.dxf";
  std::string dir = "/nonexistent/";
  int32_t type = 1;
  bool replay = false;
  const std::string& CurrentMapName() const override { return map; }
  int32_t CurrentMapKind() const override { return type; }
  bool WorldToScreen(double wx, double wy, int32_t& sx, int32_t& sy) override {
    sx = static_cast<int32_t>(wx);
    sy = static_cast<int32_t>(wy);
    return true;
  }
  bool ReplayRunning() const override { return replay; }
  const std::string& DataFolder() const override { return dir; }
};

DataRecord record(int id, int type, const char* x, const char* y, const char* map = "") {
  DataRecord r;
  r.id = id;
  r.type = type;
  r.status = 3;
  r.description = "car one";
  r.map = map;
  r.x = x;
  r.y = y;
  r.z = "0";
  r.velocity = "50 km/h";
  return r;
}

}  // namespace

TEST(SceneObject, NamesAndHint) {
  EXPECT_EQ(TObjetoEscena::ObjectName(101, 7), "OBJZEL_101_e7");
  EXPECT_EQ(TObjetoEscena::ObjectName(-3, 0, true), "OBJREPRO_-3_e0");
  FakeScene scene;
  TObjetoEscena o(false, record(7, 101, "1", "1"), scene);
  EXPECT_EQ(o.Hint(), "TYPE 101  ID 7\rcar one");
  DataRecord bare = record(7, 101, "1", "1");
  bare.description = "";
  EXPECT_EQ(TObjetoEscena(false, bare, scene).Hint(), "TYPE 101  ID 7");
}

TEST(SceneObject, MapResolution) {
  test::TempDir dir;
  ASSERT_TRUE(writeFileAtomic(dir.file("city.dxf"), "x"));
  FakeScene scene;
  scene.dir = dir.path();
  EXPECT_EQ(TObjetoEscena(false, record(1, 101, "1", "1", ""), scene).MapName, "ALL");
  EXPECT_EQ(TObjetoEscena(false, record(1, 101, "1", "1", "   "), scene).MapName, "ALL");
  TObjetoEscena inDataDir(false, record(1, 101, "1", "1", "city.dxf"), scene);
  EXPECT_EQ(inDataDir.MapName, dir.file("city.dxf"));
  EXPECT_EQ(inDataDir.Data.map.view(), dir.file("city.dxf"));
  EXPECT_EQ(TObjetoEscena(false, record(1, 101, "1", "1", "other.dxf"), scene).MapName, "other.dxf");
}

TEST(SceneObject, PlacingCentresThePictureAndHidesAtLeftAndTopMargins) {
  FakeScene scene;
  TObjetoEscena o(false, record(1, 101, "100", "200"), scene);
  o.Width = 34;
  o.Height = 30;
  struct Case { const char* x; const char* y; bool visible; int left, top; } cases[] = {
      {"100", "200", true, 83, 185}, {"5", "200", false, 83, 185}, {"17", "15", true, 0, 0},
      {"16", "15", false, 0, 0},     {"9000", "9000", true, 8983, 8985}};
  for (const auto& c : cases) {
    ASSERT_TRUE(o.UpdateData(record(1, 101, c.x, c.y), true, scene));
    EXPECT_EQ(o.Visible, c.visible) << c.x;
    EXPECT_EQ(o.Left, c.left) << c.x;
    EXPECT_EQ(o.Top, c.top) << c.x;
  }
  // Halves round to even: 17 wide gives 8, 23 gives 12.
  o.Width = 17;
  o.Height = 23;
  ASSERT_TRUE(o.UpdateData(record(1, 101, "100", "100"), true, scene));
  EXPECT_EQ(o.Left, 92);
  EXPECT_EQ(o.Top, 88);
}

TEST(SceneObject, UnconvertibleTextChangesNothing) {
  FakeScene scene;
  TObjetoEscena o(false, record(1, 101, "10", "20"), scene);
  DataRecord bad = record(1, 101, "10", "12,5");
  bad.status = 9;
  EXPECT_FALSE(o.UpdateData(bad, true, scene));
  EXPECT_FALSE(o.StoreData(bad, scene));
  EXPECT_EQ(o.Data.status, 3);
  EXPECT_EQ(o.Data.y.view(), "20");
  PositionRecord p;
  p.status = 9;
  p.x = "1";
  p.y = "2";
  p.z = "";  // Z must convert too
  EXPECT_FALSE(o.UpdatePosition(p, true, scene));
  EXPECT_EQ(o.Data.status, 3);
}

TEST(SceneObject, OtherMapsHideDataUpdatesButNotPositions) {
  FakeScene scene;
  TObjetoEscena o(false, record(1, 101, "100", "100", "elsewhere.dxf"), scene);
  o.Width = o.Height = 10;
  ASSERT_TRUE(o.UpdateData(record(1, 101, "100", "100", "elsewhere.dxf"), true, scene));
  EXPECT_FALSE(o.Visible);
  PositionRecord p;
  p.id = 1;
  p.type = 101;
  p.x = "50";
  p.y = "60";
  p.z = "0";
  ASSERT_TRUE(o.UpdatePosition(p, true, scene));
  EXPECT_TRUE(o.Visible);
  EXPECT_EQ(o.Left, 45);
}

TEST(SceneObject, LandmarkStateFollowsTypeAndFlag) {
  FakeScene scene;
  DataRecord r = record(1001, 100, "1", "1");
  r.landmark = false;
  TObjetoEscena cone(false, r, scene);
  EXPECT_TRUE(cone.Data.landmark);
  EXPECT_EQ(cone.State, osLandmark);
  TObjetoEscena car(false, record(1, 101, "1", "1"), scene);
  EXPECT_EQ(car.State, osOrdinary);
  DataRecord flagged = record(1, 101, "1", "1");
  flagged.landmark = true;
  ASSERT_TRUE(car.StoreData(flagged, scene));
  EXPECT_EQ(car.State, osLandmark);
  // Id and type never change on update.
  DataRecord other = record(5, 102, "1", "1");
  ASSERT_TRUE(car.StoreData(other, scene));
  EXPECT_EQ(car.Data.id, 1);
  EXPECT_EQ(car.Data.type, 101);
}

TEST(SceneObject, DeletedObjectsAreRenamedAndKept) {
  FakeScene scene;
  ComponentRegistry<TObjetoEscena> reg;
  auto obj = std::make_unique<TObjetoEscena>(true, record(1001, 100, "1", "1"), scene);
  obj->setComponentName("OBJZEL_100_e1001");
  TObjetoEscena& o = reg.add(std::move(obj));
  o.Visible = true;
  std::mt19937 random(42);
  o.MarkDeleted(reg, random);
  EXPECT_EQ(o.componentName().rfind("OBJDELETED__", 0), 0u);
  EXPECT_EQ(o.PreviousName, "OBJZEL_100_e1001");
  EXPECT_EQ(o.PreviousState, osLandmark);
  EXPECT_EQ(o.State, osDeleted);
  EXPECT_EQ(o.MapName, "NONE");
  EXPECT_FALSE(o.Visible);
  EXPECT_EQ(reg.find("OBJZEL_100_e1001"), nullptr);
  EXPECT_EQ(reg.size(), 1u);
}
