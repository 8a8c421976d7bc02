/*
 * Tests an object of the scene from its creation out of a DataRecord to its deletion. StoreData
 * and StorePosition convert the coordinate texts to numbers and either take over an update or
 * refuse it whole. ShownOn decides from the map, the component name, the picture and the position
 * whether the object appears, both live and during a replay. Deleting renames the object inside
 * its registry, which goes on owning it.
 */
#include "tracking/scene_object.h"

#include <gtest/gtest.h>

#include "base/files.h"
#include "support/temp_dir.h"

using namespace orvanta;

namespace {

// No map file can be found in this folder, so a map name given to a test object stays as it was
// sent.
const std::string kNoFolder = "/nonexistent/";

// The coordinates are passed as text so that a test can hand over something that does not convert.
// The landmark flag is left at its default.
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
  TObjetoEscena o(false, record(7, 101, "1", "1"), kNoFolder);
  // A bare carriage return separates the two parts of the hint, and it disappears together with an
  // empty description.
  EXPECT_EQ(o.Hint(), "TYPE 101  ID 7\rcar one");
  DataRecord bare = record(7, 101, "1", "1");
  bare.description = "";
  EXPECT_EQ(TObjetoEscena(false, bare, kNoFolder).Hint(), "TYPE 101  ID 7");
}

TEST(SceneObject, MapResolution) {
  test::TempDir dir;
  ASSERT_TRUE(writeFileAtomic(dir.file("city.dxf"), "x"));
  const std::string& folder = dir.path();
  // An empty or blank map stands for all maps. A name found in the data folder becomes a full
  // path, in the stored record too, and a name not found there is kept as sent.
  EXPECT_EQ(TObjetoEscena(false, record(1, 101, "1", "1", ""), folder).MapName, "ALL");
  EXPECT_EQ(TObjetoEscena(false, record(1, 101, "1", "1", "   "), folder).MapName, "ALL");
  TObjetoEscena inDataDir(false, record(1, 101, "1", "1", "city.dxf"), folder);
  EXPECT_EQ(inDataDir.MapName, dir.file("city.dxf"));
  EXPECT_EQ(inDataDir.Data.Map(), dir.file("city.dxf"));
  EXPECT_EQ(TObjetoEscena(false, record(1, 101, "1", "1", "other.dxf"), folder).MapName, "other.dxf");
}

// Which objects the map on show shows: by map, by kind (live, replayed,
// the user's), and only with a picture and a position.
TEST(SceneObject, ShownOnTheMapByMapKindAndReplay) {
  const std::string city = "/maps/city.dxf";
  // Picture 0 counts as a picture and -1 as none, so this object passes the picture check. The
  // component name is set by hand because its prefix tells live and replayed objects apart.
  auto object = [](bool user, const char* map, const char* name) {
    TObjetoEscena o(user, record(1, 101, "1", "1", map), kNoFolder);
    o.setComponentName(name);
    o.PictureId = 0;
    return o;
  };
  // The two flags are the answers expected from ShownOn without and with a replay running.
  struct Case {
    const char* what;
    TObjetoEscena object;
    bool live, replaying;
  } cases[] = {
      {"a live object of every map", object(false, "", "OBJZEL_101_e1"), true, false},
      {"a live object of the map on show", object(false, "/maps/city.dxf", "OBJZEL_101_e1"), true, false},
      {"a live object of another map", object(false, "other.dxf", "OBJZEL_101_e1"), false, false},
      {"a user landmark of the map on show", object(true, "/maps/city.dxf", "OBJZEL_100_e1001"), true, true},
      {"a user object of every map", object(true, "", "OBJZEL_100_e1001"), true, false},
      {"a replayed object", object(false, "", "OBJREPRO_101_e1"), false, false},
  };
  // During a replay the user's landmark tied to the map on show stays visible, but the user's
  // object for all maps does not. A replayed object stays hidden even then until ReplayShown is
  // set.
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.object.ShownOn(city, false), c.live);
    EXPECT_EQ(c.object.ShownOn(city, true), c.replaying);
    EXPECT_FALSE(c.object.ShownOn("", false)) << "no map, nothing shown";
  }
  TObjetoEscena replayed = object(false, "", "OBJREPRO_101_e1");
  replayed.ReplayShown = true;
  EXPECT_TRUE(replayed.ShownOn(city, true)) << "once the replay has reached it";
  replayed.PictureId = -1;
  EXPECT_FALSE(replayed.ShownOn(city, true)) << "no picture";
  // The X text "x" does not convert. The object is still created, but it has no position to be
  // drawn at.
  TObjetoEscena nowhere(false, record(1, 101, "x", "1"), kNoFolder);
  nowhere.setComponentName("OBJZEL_101_e1");
  nowhere.PictureId = 0;
  EXPECT_FALSE(nowhere.ShownOn(city, false)) << "no position";
}

TEST(SceneObject, UnconvertibleTextChangesNothing) {
  TObjetoEscena o(false, record(1, 101, "10", "20"), kNoFolder);
  // A decimal comma does not convert. The status differs as well, so an update applied halfway
  // would show up as 9.
  DataRecord bad = record(1, 101, "10", "12,5");
  bad.status = 9;
  EXPECT_FALSE(o.StoreData(bad, kNoFolder));
  EXPECT_EQ(o.Data.status, 3);
  EXPECT_EQ(o.Data.y.view(), "20");
  PositionRecord p;
  p.status = 9;
  p.x = "1";
  p.y = "2";
  p.z = "";  // Z must convert too
  EXPECT_FALSE(o.StorePosition(p));
  EXPECT_EQ(o.Data.status, 3);
  // The valid Y of the refused position must not get through either, although Z alone was at
  // fault.
  EXPECT_EQ(o.WorldY, 20);
}

TEST(SceneObject, APositionKeepsTheObjectsMap) {
  TObjetoEscena o(false, record(1, 101, "100", "100", "elsewhere.dxf"), kNoFolder);
  PositionRecord p;
  p.id = 1;
  p.type = 101;
  p.x = "50";
  p.y = "60";
  p.z = "0";
  ASSERT_TRUE(o.StorePosition(p));
  EXPECT_EQ(o.MapName, "elsewhere.dxf");
  EXPECT_EQ(o.WorldX, 50);
  EXPECT_EQ(o.WorldY, 60);
}

TEST(SceneObject, LandmarkStateFollowsTypeAndFlag) {
  DataRecord r = record(1001, 100, "1", "1");
  r.landmark = false;
  TObjetoEscena cone(false, r, kNoFolder);
  // Type 100 makes a landmark whatever the flag says, and the stored flag is corrected to true.
  // For type 101 the flag decides, so an update can turn an ordinary object into a landmark.
  EXPECT_TRUE(cone.Data.landmark);
  EXPECT_EQ(cone.State, osLandmark);
  TObjetoEscena car(false, record(1, 101, "1", "1"), kNoFolder);
  EXPECT_EQ(car.State, osOrdinary);
  DataRecord flagged = record(1, 101, "1", "1");
  flagged.landmark = true;
  ASSERT_TRUE(car.StoreData(flagged, kNoFolder));
  EXPECT_EQ(car.State, osLandmark);
  // Id and type never change on update.
  DataRecord other = record(5, 102, "1", "1");
  ASSERT_TRUE(car.StoreData(other, kNoFolder));
  EXPECT_EQ(car.Data.id, 1);
  EXPECT_EQ(car.Data.type, 101);
}

TEST(SceneObject, DeletedObjectsAreRenamedAndKept) {
  ComponentRegistry<TObjetoEscena> reg;
  auto obj = std::make_unique<TObjetoEscena>(true, record(1001, 100, "1", "1"), kNoFolder);
  obj->setComponentName("OBJZEL_100_e1001");
  // The registry takes over the object and returns a reference, which stays usable after the
  // deletion because the object is not destroyed.
  TObjetoEscena& o = reg.add(std::move(obj));
  o.PictureId = 3;
  std::mt19937 random(42);
  o.MarkDeleted(reg, random);
  // Searching backwards from position 0 can match at the start alone, so this tests the prefix;
  // the random rest of the name is not checked.
  EXPECT_EQ(o.componentName().rfind("OBJDELETED__", 0), 0u);
  EXPECT_EQ(o.PreviousName, "OBJZEL_100_e1001");
  EXPECT_EQ(o.PreviousState, osLandmark);
  EXPECT_EQ(o.State, osDeleted);
  EXPECT_EQ(o.MapName, "NONE");
  EXPECT_EQ(o.PictureId, -1);
  // The old name is free again, yet the registry still counts one object.
  EXPECT_EQ(reg.find("OBJZEL_100_e1001"), nullptr);
  EXPECT_EQ(reg.size(), 1u);
}

// The object keeps its user's fields apart from the rest; the record comes
// back whole, and an update without them drops them.
TEST(SceneObject, KeepsTheWholeRecordWithItsUserFields) {
  DataRecord full = record(9, 105, "12.5", "-3", "other.dxf");
  // With type 105 the flag is stored as given. A type 100 record would come back with the flag set
  // and compare unequal.
  full.landmark = false;
  full.distance = 40;
  full.userInt1 = 1;
  full.userInt3 = -7;
  full.userText1 = "driver: Ana";
  full.userText2 = std::string(128, 'b');
  full.userText3 = std::string(255, 'c');
  TObjetoEscena o(false, full, kNoFolder);
  EXPECT_EQ(o.Data.Full(), full);
  // The copy needs user fields of its own: the update of the first object below drops that
  // object's fields and must leave these alone.
  const TObjetoEscena copy = o;
  EXPECT_EQ(copy.Data.Full(), full);

  DataRecord plain = record(9, 105, "13", "-4", "other.dxf");
  ASSERT_TRUE(o.StoreData(plain, kNoFolder));
  EXPECT_EQ(o.Data.Full(), plain);
  EXPECT_EQ(copy.Data.Full(), full);
}
