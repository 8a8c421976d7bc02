// The tracking engine on its own: batches of records in, replies, log
// entries, objects, alerts and map requests out, with a host that stands in
// for the control.
#include "tracking/tracking_session.h"

#include <gtest/gtest.h>

#include <csignal>
#include <random>
#include <stdexcept>

#include <sys/resource.h>

#include "base/cp1252.h"
#include "settings/config_data.h"
#include "base/files.h"
#include "support/records.h"
#include "support/temp_dir.h"
#include "georeference/geofence_file.h"

namespace orvanta {
namespace {

using namespace test;

// Keeps what the engine tells its control.
class FakeHost final : public TrackingHost {
 public:
  std::vector<std::pair<std::string, bool>> messages;
  std::vector<MapRequest> mapRequests;
  int sceneChanges = 0;
  std::string failingText;  // PostMessage throws for a line with this text

  void PostMessage(const std::string& text, bool noRepeat) override {
    if (!failingText.empty() && text.find(failingText) != std::string::npos) throw std::runtime_error("no room");
    if (noRepeat && !messages.empty() && messages.back().first == text) return;
    messages.emplace_back(text, noRepeat);
  }
  void SceneChanged() override { ++sceneChanges; }
  void MapRequested(const MapRequest& request) override { mapRequests.push_back(request); }
  std::vector<GeofenceCrossing> crossings;
  void GeofenceCrossed(const GeofenceCrossing& crossing) override { crossings.push_back(crossing); }
};

// Keeps every reply and alert in order, and what the log file held when
// the batch's replies were sent.
class RecordingSink final : public ReplySink {
 public:
  std::vector<Bytes> replies, alerts;
  std::vector<std::string> logAtFlush;
  std::string logFile;
  bool refuse = false;
  int flushes = 0;

  bool Reply(std::span<const std::uint8_t> bytes) override {
    if (refuse) return false;
    replies.emplace_back(bytes.begin(), bytes.end());
    return true;
  }
  void SendToAllServers(std::span<const std::uint8_t> bytes) override {
    replies.emplace_back(bytes.begin(), bytes.end());
    alerts.emplace_back(bytes.begin(), bytes.end());
  }
  void Flush() override {
    ++flushes;
    std::string text;
    if (!logFile.empty()) readWholeFile(logFile, text);
    logAtFlush.push_back(text);
  }
};

// Records as a channel hands them over: each pointing into its own bytes.
class Batch {
 public:
  template <class Record>
  Batch& add(const Record& r) {
    bytes_.push_back(encoded(r));
    return *this;
  }
  Batch& addBytes(Bytes b) {
    bytes_.push_back(std::move(b));
    return *this;
  }
  std::vector<ReceivedRecord> records() const {
    std::vector<ReceivedRecord> out;
    for (const Bytes& b : bytes_)
      out.push_back({readRecordCode(b), std::span<const std::uint8_t>(b).subspan(kCodeSize)});
    return out;
  }

 private:
  std::vector<Bytes> bytes_;
};

constexpr RecordOrigin kChannel{RecordOrigin::Source::Server, {ChannelRef::Kind::Udp, "127001", "127.0.0.1"}};

class TrackingSessionTest : public ::testing::Test {
 protected:
  TempDir dir;
  FakeHost host;
  TrackingSession engine{host, dir.path()};
  RecordingSink sink;

  void SetUp() override { engine.SetMapOnShow("/maps/city.dxf"); }
  void process(const Batch& batch) {
    const std::vector<ReceivedRecord> records = batch.records();
    engine.Process(kChannel, records, sink);
  }
  void replay(const Batch& batch, RecordOrigin::Source source = RecordOrigin::Source::Replay) {
    const std::vector<ReceivedRecord> records = batch.records();
    NoReplies none;
    engine.Process({source, {}}, records, none);
  }
  // What the screen would show of the object.
  ObjectView shown(const std::string& name) {
    SceneSnapshot snapshot;
    engine.UpdateSnapshot(snapshot);
    for (const ObjectView& o : snapshot.objects)
      if (o.name == name) return o;
    return {};
  }
  std::int32_t replyCode(std::size_t i) const { return readRecordCode(sink.replies.at(i)); }
};

TEST_F(TrackingSessionTest, ABatchIsLoggedBeforeAnyOfItsRepliesLeave) {
  ASSERT_TRUE(engine.BeginSessionLog());
  sink.logFile = engine.SessionLog.FileName();
  process(Batch().add(dataRecord(1, 101, "5", "5", "first car")).add(positionRecord(1, 101, "6", "6")).add(
      dataRecord(2, 102, "7", "7", "second car")));
  ASSERT_EQ(sink.flushes, 1);
  ASSERT_EQ(sink.replies.size(), 3u);
  const std::string& logged = sink.logAtFlush[0];
  EXPECT_NE(logged.find("first car"), std::string::npos);
  EXPECT_NE(logged.find("POSITION #127.0.0.1"), std::string::npos);
  EXPECT_NE(logged.find("second car"), std::string::npos);
  // In arrival order.
  EXPECT_LT(logged.find("first car"), logged.find("POSITION #"));
  EXPECT_LT(logged.find("POSITION #"), logged.find("second car"));
}

// A log that can't be started, or stops on a failed write, is told in the
// messages center: tracking goes on without it, but nobody is left thinking
// the session is being kept.
TEST_F(TrackingSessionTest, ASessionLogThatFailsIsTold) {
  TrackingSession nowhere{host, dir.file("missing/")};
  EXPECT_FALSE(nowhere.BeginSessionLog());
  ASSERT_FALSE(host.messages.empty());
  EXPECT_EQ(host.messages.back().first,
            "The session log can\xB4t be started in " + cp1252::shownName(dir.file("missing/")) + ": No such file or directory");

  ASSERT_TRUE(engine.BeginSessionLog());
  // Files may grow no further than they are: the next write fails.
  const std::int64_t size = fileSize(engine.SessionLog.FileName());
  struct rlimit before{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
  const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = before;
  small.rlim_cur = static_cast<rlim_t>(size);
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  process(Batch().add(dataRecord(1, 101, "5", "5", "car")));
  ::setrlimit(RLIMIT_FSIZE, &before);
  std::signal(SIGXFSZ, oldSignal);
  EXPECT_FALSE(engine.SessionLogActive);
  EXPECT_EQ(host.messages.back().first, "The session log " + cp1252::shownName(engine.SessionLog.FileName()) +
                                            " stopped: it can\xB4t be written: File too large");
  EXPECT_EQ(sink.replies.size(), 1u) << "tracking goes on";
}

TEST_F(TrackingSessionTest, RepliesFollowTheRules) {
  struct Case {
    const char* name;
    Bytes record;
    bool silent;
    std::vector<std::int32_t> replies;
  };
  MessageRecord message;
  message.sender = "srv";
  message.text = "hello";
  MapRecord map;
  map.mapType = 1;
  map.mapName = "other.dxf";
  const std::vector<Case> cases = {
      {"data", encoded(dataRecord(1)), false, {MessageCode::ObjectAck}},
      {"data, silent", encoded(dataRecord(1)), true, {}},
      {"position", encoded(positionRecord(1)), false, {MessageCode::ObjectAck}},
      {"message", encoded(message), false, {MessageCode::MessageAck}},
      {"message, silent", encoded(message), true, {}},
      {"identify, silent too", codeOnly(MessageCode::IdentifyRequest, true), true, {MessageCode::IdentifyReply}},
      {"map", encoded(map), false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    struct_CONFIG_DATA settings;
    settings.Silent = c.silent;
    engine.SetSettings(settings);
    sink.replies.clear();
    process(Batch().addBytes(c.record));
    std::vector<std::int32_t> codes;
    for (const Bytes& r : sink.replies) codes.push_back(readRecordCode(r));
    EXPECT_EQ(codes, c.replies);
  }
}

TEST_F(TrackingSessionTest, ObjectsAreCreatedByDataAndMovedByPositions) {
  process(Batch()
              .add(positionRecord(7, 101, "1", "1"))  // unknown: acknowledged, nothing created
              .add(dataRecord(7, 101, "100", "200", "car seven"))
              .add(positionRecord(7, 101, "150", "250")));
  ASSERT_EQ(sink.replies.size(), 3u);
  EXPECT_EQ(decodeObjectAck(payloadOf(sink.replies[0])), (ObjectAck{7, 101, 3}));
  ASSERT_EQ(engine.Objects.size(), 1u);
  TObjetoEscena* car = engine.FindObject("OBJZEL_101_e7");
  ASSERT_NE(car, nullptr);
  EXPECT_EQ(car->Data.x.view(), "150");
  EXPECT_EQ(car->WorldY, 250);
  EXPECT_GT(host.sceneChanges, 0);
  const ObjectView view = shown("OBJZEL_101_e7");
  EXPECT_TRUE(view.shown);
  EXPECT_EQ(view.x, 150);
  EXPECT_EQ(view.description.view(), "car seven");
}

TEST_F(TrackingSessionTest, ARecordWhoseReplyCannotLeaveGoesNoFurther) {
  ASSERT_TRUE(engine.BeginSessionLog());
  sink.refuse = true;
  process(Batch().add(dataRecord(1, 101, "5", "5", "unanswered")));
  EXPECT_EQ(engine.Objects.size(), 0u);
  engine.EndSessionLog();
  std::string logged;
  ASSERT_TRUE(readWholeFile(engine.SessionLog.FileName(), logged));
  EXPECT_EQ(logged.find("unanswered"), std::string::npos);
}

TEST_F(TrackingSessionTest, ARecordThatFailsIsDroppedAloneAndTheBatchGoesOn) {
  host.failingText = "boom";
  MessageRecord boom;
  boom.text = "boom";
  process(Batch().add(boom).add(dataRecord(2, 101)).addBytes(codeOnly(999)).add(dataRecord(3, 101)));
  EXPECT_NE(engine.FindObject("OBJZEL_101_e2"), nullptr);
  EXPECT_NE(engine.FindObject("OBJZEL_101_e3"), nullptr);
  EXPECT_EQ(sink.flushes, 1);
}

TEST_F(TrackingSessionTest, LandmarksRaiseAlertsOnScreenAndOnTheNetwork) {
  DataRecord gate = dataRecord(1, 120, "0", "0", "gate");
  gate.landmark = true;
  gate.distance = 50;
  process(Batch().add(gate));
  EXPECT_EQ(engine.PlacedObjects().count("OBJZEL_120_e1"), 1u);
  sink.replies.clear();

  // Inside the distance, twice: an alert after each ack, one line on screen.
  process(Batch().add(dataRecord(8, 102, "10", "10", "ambulance")).add(positionRecord(8, 102, "20", "20")));
  ASSERT_EQ(sink.replies.size(), 4u);
  EXPECT_EQ(replyCode(0), MessageCode::ObjectAck);
  EXPECT_EQ(replyCode(1), MessageCode::LandmarkAlert);
  EXPECT_EQ(replyCode(2), MessageCode::ObjectAck);
  EXPECT_EQ(replyCode(3), MessageCode::LandmarkAlert);
  const LandmarkAlert alert = decodeLandmarkAlert(payloadOf(sink.replies[3]));
  EXPECT_EQ(alert.landmarkId, 1);
  EXPECT_EQ(alert.objectId, 8);
  EXPECT_EQ(alert.x.view(), "20");
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].first, "Overtaking: ambulance - gate");

  // Exactly on the landmark, or outside its distance: nothing.
  sink.alerts.clear();
  process(Batch().add(positionRecord(8, 102, "0", "0")).add(positionRecord(8, 102, "60", "0")));
  EXPECT_TRUE(sink.alerts.empty());

  // A landmark no more: no more alerts.
  gate.landmark = false;
  process(Batch().add(gate));
  EXPECT_EQ(engine.PlacedObjects().count("OBJZEL_120_e1"), 0u);
  process(Batch().add(positionRecord(8, 102, "10", "10")));
  EXPECT_TRUE(sink.alerts.empty());

  // An operator's landmark shows the line but sends nothing.
  DataRecord mine = dataRecord(5, 100, "500", "500", "my mark");
  mine.distance = 20;
  mine.landmark = true;
  engine.CreateSceneObject(true, mine).StoreData(mine, dir.path());
  engine.AddPlaced("OBJZEL_100_e5");
  process(Batch().add(positionRecord(8, 102, "505", "505")));
  EXPECT_TRUE(sink.alerts.empty());
  EXPECT_EQ(host.messages.back().first, "Overtaking: ambulance - my mark");
}

TEST_F(TrackingSessionTest, MapRequestsAreHandedToTheHost) {
  MapRecord map;
  map.mapType = 2;
  map.mapName = "harbour.jpg";
  process(Batch().add(map));
  ASSERT_EQ(host.mapRequests.size(), 1u);
  EXPECT_EQ(host.mapRequests[0].name, "harbour.jpg");
  EXPECT_EQ(host.mapRequests[0].type, 2);

  struct_CONFIG_DATA settings;
  settings.ChangeMap = false;
  engine.SetSettings(settings);
  process(Batch().add(map));
  engine.SetSettings(struct_CONFIG_DATA{});
  engine.SetReplayActive(true);
  process(Batch().add(map));
  EXPECT_EQ(host.mapRequests.size(), 1u) << "refused with CHANGEMAP off and during a replay";
}

// The records after a map request are handled while the map loads: the
// landmarks placed before the request go with the old map, those placed
// (or placed again) after it stay for the new one.
TEST_F(TrackingSessionTest, AMapRequestSetsAsideOnlyTheLandmarksPlacedBeforeIt) {
  auto landmark = [](int id) {
    DataRecord d = dataRecord(id, 100, "10", "10", "gate");
    d.landmark = true;
    d.distance = 5;
    return d;
  };
  MapRecord map;
  map.mapType = 1;
  map.mapName = "harbour.dxf";
  process(Batch().add(landmark(1)).add(landmark(2)).add(map).add(landmark(3)).add(landmark(2)));
  ASSERT_EQ(host.mapRequests.size(), 1u);
  engine.ClearPlaced(host.mapRequests[0].placedUpTo);
  std::vector<std::string> placed;
  for (const auto& [name, placedAt] : engine.PlacedObjects()) placed.push_back(name);
  EXPECT_EQ(placed, (std::vector<std::string>{"OBJZEL_100_e2", "OBJZEL_100_e3"}));
  // The landmarks left still raise their alerts.
  process(Batch().add(dataRecord(8, 102, "11", "11", "ambulance")));
  EXPECT_EQ(sink.alerts.size(), 2u);

  engine.ClearPlaced();
  EXPECT_TRUE(engine.PlacedObjects().empty());
}

TEST_F(TrackingSessionTest, ReplayedRecordsTakeTheObjectStepsOnly) {
  ASSERT_TRUE(engine.BeginSessionLog());
  engine.SetReplayActive(true);
  replay(Batch().add(dataRecord(4, 104, "30", "40", "bus")).add(positionRecord(4, 104, "35", "45")));
  TObjetoEscena* bus = engine.FindObject("OBJREPRO_104_e4");
  ASSERT_NE(bus, nullptr);
  EXPECT_EQ(bus->WorldX, 35);
  EXPECT_TRUE(shown("OBJREPRO_104_e4").shown);
  EXPECT_EQ(engine.FindObject("OBJZEL_104_e4"), nullptr);
  EXPECT_EQ(engine.ReplayRecordsApplied(), 2u);
  engine.EndSessionLog();
  std::string logged;
  ASSERT_TRUE(readWholeFile(engine.SessionLog.FileName(), logged));
  EXPECT_EQ(logged.find("bus"), std::string::npos) << "a replay is not logged again";
}

}  // namespace
}  // namespace orvanta

namespace orvanta {
namespace {

// What the view options ask of the records: trails, heading, the time of
// the last report, and a quiet time for alert lines.
class ViewOptionsTest : public TrackingSessionTest {
 protected:
  std::int64_t now = 1000;
  void SetUp() override {
    TrackingSessionTest::SetUp();
    engine.Clock = [this] { return now; };
  }
};

TEST_F(ViewOptionsTest, TrailsKeepExactlyTheLastPoints) {
  engine.SetOptions({3, false, 0});
  process(Batch().add(dataRecord(1, 101, "0", "0")));
  for (int i = 1; i <= 5; ++i) process(Batch().add(positionRecord(1, 101, std::to_string(i * 10), "0")));
  process(Batch().add(positionRecord(1, 101, "50", "0")));  // the same point adds nothing
  const Trail& t = engine.FindObject("OBJZEL_101_e1")->Track;
  ASSERT_EQ(t.Size(), 3);
  EXPECT_EQ(t.At(0).x, 30);
  EXPECT_EQ(t.At(2).x, 50);
  engine.ClearTrails();
  EXPECT_EQ(t.Size(), 0);
  engine.SetOptions({0, false, 0});
  EXPECT_EQ(t.Capacity(), 0);
}

TEST_F(ViewOptionsTest, HeadingFollowsTheLastMoveThatShows) {
  engine.SetOptions({0, true, 0});
  process(Batch().add(dataRecord(1, 101, "100", "100")));
  TObjetoEscena* o = engine.FindObject("OBJZEL_101_e1");
  EXPECT_FALSE(o->HasHeading);
  process(Batch().add(positionRecord(1, 101, "101", "100")));  // one pixel: not yet a move
  EXPECT_FALSE(o->HasHeading);
  process(Batch().add(positionRecord(1, 101, "110", "100")));
  ASSERT_TRUE(o->HasHeading);
  EXPECT_DOUBLE_EQ(o->HeadingX, 1);
  EXPECT_DOUBLE_EQ(o->HeadingY, 0);
  process(Batch().add(positionRecord(1, 101, "110", "90")));
  EXPECT_DOUBLE_EQ(o->HeadingY, -1);
  process(Batch().add(positionRecord(1, 101, "111", "90")));  // a tremble keeps the heading
  EXPECT_DOUBLE_EQ(o->HeadingY, -1);
}

TEST_F(ViewOptionsTest, LastReportAndAlertQuietTime) {
  engine.SetOptions({0, false, 30000});
  DataRecord gate = dataRecord(1, 100, "0", "0", "gate");
  gate.distance = 50;
  process(Batch().add(gate).add(dataRecord(8, 102, "10", "10", "van")));
  EXPECT_EQ(engine.FindObject("OBJZEL_102_e8")->LastReportMs, 1000);
  ASSERT_EQ(host.messages.size(), 1u);
  // Another line in between would let the plain rule show it again; the
  // quiet time does not, until it has passed.
  host.PostMessage("something else", false);
  now += 10000;
  process(Batch().add(positionRecord(8, 102, "12", "10")));
  EXPECT_EQ(host.messages.size(), 2u);
  EXPECT_EQ(engine.FindObject("OBJZEL_102_e8")->LastReportMs, 11000);
  now += 25000;
  sink.alerts.clear();
  process(Batch().add(positionRecord(8, 102, "14", "10")));
  EXPECT_EQ(host.messages.size(), 3u);
  EXPECT_EQ(host.messages.back().first, "Overtaking: van - gate");
  EXPECT_EQ(sink.alerts.size(), 1u) << "servers still hear every alert";
}

// ------------------------------------------------ positions in another system

// Servers send WGS84 longitude and latitude; the map is in ETRS89 / UTM 30N.
class PositionsCrsTest : public TrackingSessionTest {
 protected:
  // Madrid, Puerta del Sol, in both.
  static constexpr double kLon = -3.7037902, kLat = 40.4167754;
  static constexpr double kEasting = 440291.0, kNorthing = 4474254.0;

  void positionsIn(const std::string& crs) {
    struct_CONFIG_DATA settings;
    settings.PositionCrs = crs;
    engine.SetSettings(settings);
  }
  std::size_t linesWith(const std::string& text) const {
    std::size_t n = 0;
    for (const auto& [line, noRepeat] : host.messages) n += line.find(text) != std::string::npos;
    return n;
  }
};

TEST_F(PositionsCrsTest, PositionsAreTransformedAsTheyComeAndTheLogKeepsWhatCame) {
  positionsIn("EPSG:4326");
  engine.SetMapCrs("EPSG:25830");
  ASSERT_TRUE(engine.TransformsPositions());
  ASSERT_TRUE(engine.BeginSessionLog());
  process(Batch().add(dataRecord(1, 101, "-3.7037902", "40.4167754", "car")).add(
      positionRecord(1, 101, "-3.7037902", "40.4177754")));
  engine.EndSessionLog();
  const TObjetoEscena* car = engine.FindObject("OBJZEL_101_e1");
  ASSERT_NE(car, nullptr);
  EXPECT_NEAR(car->WorldX, kEasting, 2.0);
  EXPECT_NEAR(car->WorldY, kNorthing + 111.0, 2.0);  // a thousandth of a degree north
  EXPECT_EQ(car->Data.y.view(), "40.4177754");       // what the server said
  std::string logged;
  ASSERT_TRUE(readWholeFile(engine.SessionLog.FileName(), logged));
  EXPECT_NE(logged.find("40.4177754"), std::string::npos);

  // Another map, another system: the objects are placed again from what
  // they last reported.
  engine.SetMapCrs("EPSG:3857");
  EXPECT_NEAR(car->WorldX, -412302.0, 5.0);
  // No positions' system: map units again.
  positionsIn("");
  EXPECT_FALSE(engine.TransformsPositions());
  EXPECT_DOUBLE_EQ(car->WorldX, kLon);
}

TEST_F(PositionsCrsTest, PositionsThatCantBePlacedHideTheirObjectWithOneLineEach) {
  positionsIn("EPSG:4326");
  engine.SetMapCrs("EPSG:25830");
  const struct {
    int id;
    const char* x;
    const char* y;
    bool hidden;  // else it stays where it was: a text that is no number is never applied
  } bad[] = {{1, "nan", "40.4", false}, {2, "1e300", "40.4", true}, {3, "-3.7", "91", true}, {4, "150", "40", true}};
  for (const auto& b : bad) {
    process(Batch().add(dataRecord(b.id, 101, "-3.70", "40.41", "car")));
    ASSERT_TRUE(shown(TObjetoEscena::ObjectName(101, b.id)).shown) << b.id;
    process(Batch().add(positionRecord(b.id, 101, b.x, b.y)).add(positionRecord(b.id, 101, b.x, b.y)));
    EXPECT_EQ(shown(TObjetoEscena::ObjectName(101, b.id)).shown, !b.hidden) << b.x << ", " << b.y;
  }
  EXPECT_EQ(linesWith("Position off the map's coordinate system"), 3u);
  // A good position shows it again.
  process(Batch().add(positionRecord(3, 101, "-3.70", "40.42")));
  EXPECT_TRUE(shown("OBJZEL_101_e3").shown);
}

TEST_F(PositionsCrsTest, DefinitionsThatFailAreNamedAndTheMapKeepsItsUnits) {
  const struct {
    const char* positions;
    const char* map;
    const char* said;
  } cases[] = {
      {"EPSG:4326", "garbage \x01 ]]", "The coordinate system \"garbage"},
      {"not a system", "EPSG:25830", "The coordinate system \"not a system\" can't be read"},
      // Known to PROJ, with no path to the positions' system.
      {"EPSG:4326", R"(LOCAL_CS["site grid",LOCAL_DATUM["site",0],UNIT["metre",1],AXIS["X",EAST],AXIS["Y",NORTH]])",
       "No transformation leads"},
  };
  for (const auto& c : cases) {
    host.messages.clear();
    positionsIn(c.positions);
    engine.SetMapCrs(c.map);
    EXPECT_FALSE(engine.TransformsPositions()) << c.map;
    EXPECT_EQ(linesWith(c.said), 1u) << c.map;
    process(Batch().add(dataRecord(9, 101, "12.5", "40", "car")));
    EXPECT_DOUBLE_EQ(engine.FindObject("OBJZEL_101_e9")->WorldX, 12.5);
  }
  // A positions' system with a map that names none: placed as map units,
  // and said for each such map shown.
  host.messages.clear();
  positionsIn("EPSG:4326");
  engine.SetMapCrs("");
  EXPECT_EQ(linesWith("The map has no coordinate system"), 1u);
  engine.SetMapOnShow("/maps/other.dxf");
  engine.SetMapCrs("");
  EXPECT_EQ(linesWith("The map has no coordinate system"), 2u);
}

TEST_F(PositionsCrsTest, OnAMapInDegreesLandmarksReachInMetres) {
  engine.SetMapCrs("EPSG:4326");
  DataRecord gate = dataRecord(1, 120, "-3.7037902", "40.4167754", "gate");
  gate.landmark = true;
  gate.distance = 50;
  process(Batch().add(gate));
  // 0.0003 degrees of latitude is 33 m; 0.0006 is 67 m; 0.0005 of longitude here is 42 m.
  const struct {
    const char* x;
    const char* y;
    bool alert;
  } cases[] = {{"-3.7037902", "40.4170754", true},
               {"-3.7037902", "40.4173754", false},
               {"-3.7032902", "40.4167754", true},
               {"-3.7027902", "40.4167754", false},
               {"176.3", "-40.4", false}};
  process(Batch().add(dataRecord(8, 102, "0", "0", "van")));
  for (const auto& c : cases) {
    sink.alerts.clear();
    process(Batch().add(positionRecord(8, 102, c.x, c.y)));
    EXPECT_EQ(sink.alerts.size(), c.alert ? 1u : 0u) << c.x << ", " << c.y;
  }
}

TEST_F(PositionsCrsTest, WhatTheControlTellsServersGoesBackInTheirSystem) {
  // No transform: the map point as it is, with the operator's decimals.
  auto same = engine.MapPointToPositions(12.25, 7.5, 2);
  ASSERT_TRUE(same);
  EXPECT_EQ(same->x, 12.25);
  EXPECT_EQ(same->decimals, 2);
  positionsIn("EPSG:4326");
  engine.SetMapCrs("EPSG:25830");
  const auto back = engine.MapPointToPositions(kEasting, kNorthing, 2);
  ASSERT_TRUE(back);
  EXPECT_NEAR(back->x, kLon, 1e-4);
  EXPECT_NEAR(back->y, kLat, 1e-4);
  EXPECT_EQ(back->decimals, 7);
  EXPECT_FALSE(engine.MapPointToPositions(1e300, 0, 2));
}


// ---------------------------------------------------------------- geofences

class GeofencesTest : public ViewOptionsTest {
 protected:
  static Geofence square(const std::string& name, double x0, double y0, double x1, double y1) {
    return {name, false, {}, 0, {{{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}}}}};
  }
  static Geofence circle(const std::string& name, double x, double y, double r) { return {name, true, {x, y}, r, {}}; }
  std::vector<std::string> lines() const {
    std::vector<std::string> out;
    for (const auto& [line, noRepeat] : host.messages) out.push_back(line);
    return out;
  }
  std::string crossings() const {
    std::string out;
    for (const GeofenceCrossing& c : host.crossings)
      out += (c.entering ? "+" : "-") + c.fence + "(" + c.object + ") ";
    return out;
  }
};

TEST_F(GeofencesTest, CrossingAFenceRaisesItsLineAndEventOnceEachWay) {
  engine.SetGeofences({true, {square("yard", 0, 0, 100, 100), circle("gate", 300, 0, 50)}, {}});
  ASSERT_EQ(engine.CheckedGeofences(), 2u);
  process(Batch().add(dataRecord(8, 102, "-50", "50", "van")));
  for (const char* x : {"50", "60", "99", "200", "300", "310", "500"})
    process(Batch().add(positionRecord(8, 102, x, x == std::string("300") || x == std::string("310") ? "10" : "50")));
  EXPECT_EQ(crossings(), "+yard(OBJZEL_102_e8) -yard(OBJZEL_102_e8) +gate(OBJZEL_102_e8) -gate(OBJZEL_102_e8) ");
  EXPECT_EQ(lines(), (std::vector<std::string>{"Entering: van - yard", "Leaving: van - yard", "Entering: van - gate",
                                               "Leaving: van - gate"}));

  // In and out again within the alert quiet time: events every time, the
  // lines once.
  host.messages.clear();
  host.crossings.clear();
  engine.SetOptions({0, false, 30000});
  for (int round = 0; round < 3; ++round) {
    process(Batch().add(positionRecord(8, 102, "50", "50")));
    process(Batch().add(positionRecord(8, 102, "150", "50")));
    now += 1000;
  }
  EXPECT_EQ(host.crossings.size(), 6u);
  EXPECT_EQ(lines(), (std::vector<std::string>{"Entering: van - yard", "Leaving: van - yard"}));

  // Fences that come while an object is inside one raise nothing for it.
  process(Batch().add(positionRecord(8, 102, "50", "50")));
  host.crossings.clear();
  engine.SetGeofences({true, {square("yard", 0, 0, 100, 100), square("field", 40, 40, 60, 60)}, {}});
  EXPECT_TRUE(host.crossings.empty());
  process(Batch().add(positionRecord(8, 102, "70", "50")));
  EXPECT_EQ(crossings(), "-field(OBJZEL_102_e8) ");
  // Replayed objects cross fences as live ones do; a catch-up does not.
  host.crossings.clear();
  replay(Batch().add(dataRecord(3, 104, "500", "500", "bus")), RecordOrigin::Source::CatchUp);
  replay(Batch().add(positionRecord(3, 104, "50", "50")), RecordOrigin::Source::CatchUp);
  EXPECT_TRUE(host.crossings.empty());
  replay(Batch().add(positionRecord(3, 104, "10", "10")));
  replay(Batch().add(positionRecord(3, 104, "500", "10")));
  EXPECT_EQ(crossings(), "-field(OBJREPRO_104_e3) -yard(OBJREPRO_104_e3) ")
      << "it was in both when the replay caught up";
}

TEST_F(GeofencesTest, FencesThatCantBeCheckedAreNamedAndTheOthersHold) {
  TempDir files;
  // A bow tie crosses itself; a fence of a million vertices is too large.
  std::string tooLarge = R"({"type":"FeatureCollection","features":[{"type":"Feature","properties":{"name":"huge","units":"map"},"geometry":{"type":"Polygon","coordinates":[[)";
  for (int i = 0; i < 1'000'000; ++i) {
    const double a = 2 * M_PI * i / 1'000'000;
    tooLarge += "[" + std::to_string(std::cos(a)) + "," + std::to_string(std::sin(a)) + "],";
  }
  tooLarge += "[1,0]]]}}]}";
  struct Case {
    const char* name;
    std::string text;
    const char* line;
  } cases[] = {
      {"not json", "this is not { json", "The geofences file is not GeoJSON"},
      {"bow tie",
       R"({"type":"FeatureCollection","features":[{"type":"Feature","properties":{"name":"bow","units":"map"},"geometry":{"type":"Polygon","coordinates":[[[0,0],[10,10],[10,0],[0,10],[0,0]]]}},)"
       R"({"type":"Feature","properties":{"name":"good","units":"map"},"geometry":{"type":"Polygon","coordinates":[[[0,0],[10,0],[10,10],[0,10],[0,0]]]}}]})",
       "The geofence bow is not a valid polygon (Self-intersection"},
      {"huge", tooLarge, "The geofence huge has over 100000 vertices and is passed over"},
      {"a line", R"({"type":"Feature","properties":{"name":"road"},"geometry":{"type":"LineString","coordinates":[[0,0],[1,1]]}})",
       "The geofence road is neither a polygon nor a circle"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host.messages.clear();
    const std::string file = files.path() + "/" + c.name + ".geojson";
    ASSERT_TRUE(writeFileAtomic(file, c.text));
    engine.SetGeofences(ReadGeofences(file));
    ASSERT_FALSE(host.messages.empty());
    EXPECT_EQ(host.messages.front().first.rfind(c.line, 0), 0u) << host.messages.front().first;
  }
  // The sound fence beside the bow tie is checked.
  ASSERT_TRUE(writeFileAtomic(files.path() + "/both.geojson", cases[1].text));
  engine.SetGeofences(ReadGeofences(files.path() + "/both.geojson"));
  EXPECT_EQ(engine.CheckedGeofences(), 1u);
}

TEST_F(GeofencesTest, FencesInLatitudeAndLongitudeOnAProjectedMap) {
  struct_CONFIG_DATA settings;
  settings.PositionCrs = "EPSG:4326";
  engine.SetSettings(settings);
  engine.SetMapCrs("EPSG:25830");
  // 100 m around the Puerta del Sol, in the file's WGS84.
  engine.SetGeofences({false, {circle("sol", -3.7037902, 40.4167754, 100)}, {}});
  process(Batch().add(dataRecord(1, 101, "-3.7037902", "40.4187754", "car")));  // 222 m north
  process(Batch().add(positionRecord(1, 101, "-3.7037902", "40.4173754")));      // 67 m
  process(Batch().add(positionRecord(1, 101, "-3.7037902", "40.4177754")));      // 111 m
  EXPECT_EQ(crossings(), "+sol(OBJZEL_101_e1) -sol(OBJZEL_101_e1) ");

  // What the operator draws on the map goes into the file as WGS84, a
  // circle's radius in metres.
  EXPECT_FALSE(engine.FencesInMapUnits());
  std::string why;
  const auto drawn = engine.FenceFromMap({"drawn", true, {440291.0, 4474254.0}, 250, {}}, why);
  ASSERT_TRUE(drawn) << why;
  EXPECT_NEAR(drawn->centre.x, -3.70379, 1e-4);
  EXPECT_NEAR(drawn->centre.y, 40.41678, 1e-4);
  EXPECT_DOUBLE_EQ(drawn->radius, 250);

  // On a map without a system, fences in degrees can't be placed: said.
  host.messages.clear();
  engine.SetMapCrs("");
  EXPECT_EQ(engine.CheckedGeofences(), 0u);
  const std::vector<std::string> said = lines();
  EXPECT_TRUE(std::any_of(said.begin(), said.end(), [](const std::string& l) {
    return l.find("the map has no coordinate system: they are not checked") != std::string::npos;
  }));
  EXPECT_FALSE(engine.FenceFromMap({"drawn", true, {1, 1}, 5, {}}, why));
}

TEST(GeofenceFileTest, WhatIsWrittenIsReadBack) {
  TempDir dir;
  const std::string file = dir.path() + "/geofences.geojson";
  const std::vector<Geofence> fences = {
      {"yard é", false, {}, 0, {{{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}, {{2, 2}, {4, 2}, {4, 4}, {2, 2}}}}},
      {"gate", true, {50.5, -20.25}, 12.5, {}}};
  for (const bool mapUnits : {true, false}) {
    SCOPED_TRACE(mapUnits ? "map units" : "WGS84");
    std::string error;
    ASSERT_TRUE(WriteGeofences(file, fences, mapUnits, error)) << error;
    const GeofenceFile back = ReadGeofences(file);
    EXPECT_TRUE(back.problems.empty());
    EXPECT_EQ(back.mapUnits, mapUnits);
    ASSERT_EQ(back.fences.size(), 2u);
    EXPECT_EQ(back.fences[0].name, "yard é");
    EXPECT_FALSE(back.fences[0].circle);
    ASSERT_EQ(back.fences[0].parts.size(), 1u);
    EXPECT_EQ(back.fences[0].parts[0].size(), 2u) << "the hole stays";
    EXPECT_TRUE(back.fences[1].circle);
    EXPECT_EQ(back.fences[1].centre, (FencePoint{50.5, -20.25}));
    EXPECT_EQ(back.fences[1].radius, 12.5);
  }
  // A point with a radius, as a tool may write it, is a circle too.
  ASSERT_TRUE(writeFileAtomic(file, R"({"type":"Feature","properties":{"name":"p","radius":30},"geometry":{"type":"Point","coordinates":[1,2]}})"));
  const GeofenceFile point = ReadGeofences(file);
  ASSERT_EQ(point.fences.size(), 1u);
  EXPECT_TRUE(point.fences[0].circle);
  EXPECT_EQ(point.fences[0].radius, 30);
  EXPECT_TRUE(ReadGeofences(dir.path() + "/none.geojson").fences.empty());
}

}  // namespace
}  // namespace orvanta

namespace orvanta {
namespace {

// Beyond a few dozen landmarks a grid finds the ones in reach: the alerts
// are those a look at every landmark gives, in the list's order.
TEST_F(TrackingSessionTest, ManyLandmarksAlertAsEveryOneLookedAtWould) {
  std::mt19937 rng(4);
  std::uniform_real_distribution<double> at(0, 1000);
  Batch landmarks;
  std::vector<DataRecord> placed;
  for (int i = 0; i < 200; ++i) {
    DataRecord l = dataRecord(1000 + i, 100, std::to_string(at(rng)), std::to_string(at(rng)), "l");
    l.landmark = true;
    l.distance = static_cast<std::int32_t>(5 + rng() % 60);
    placed.push_back(l);
    landmarks.add(l);
  }
  process(landmarks.add(dataRecord(1, 101, "500", "500", "car")));
  auto checkAt = [&](const std::string& x, const std::string& y) {
    sink.alerts.clear();
    process(Batch().add(positionRecord(1, 101, x, y)));
    // Every landmark looked at, in the list's order (by name).
    std::vector<std::int32_t> expected;
    for (const auto& [name, placedAt] : engine.PlacedObjects()) {
      const TObjetoEscena* l = engine.FindObject(name);
      const double dx = l->WorldX - engine.FindObject("OBJZEL_101_e1")->WorldX;
      const double dy = l->WorldY - engine.FindObject("OBJZEL_101_e1")->WorldY;
      const double d2 = dx * dx + dy * dy;
      if (d2 > 0 && d2 <= double(l->Data.distance) * l->Data.distance) expected.push_back(l->Data.id);
    }
    std::vector<std::int32_t> alerted;
    for (const Bytes& a : sink.alerts) alerted.push_back(decodeLandmarkAlert(payloadOf(a)).landmarkId);
    ASSERT_EQ(alerted, expected) << "at " << x << ", " << y;
  };
  for (int step = 0; step < 300; ++step) checkAt(std::to_string(at(rng)), std::to_string(at(rng)));
  // Right on the edge of each reach, the grid's own edges among them.
  for (const DataRecord& l : placed) {
    const double x = std::stod(l.x.str()), y = std::stod(l.y.str()), d = l.distance;
    checkAt(std::to_string(x + d), l.y.str());
    checkAt(l.x.str(), std::to_string(y - d));
  }
}

}  // namespace
}  // namespace orvanta
