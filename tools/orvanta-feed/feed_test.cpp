// orvanta-feed against the real socket module: every record it sends comes
// in whole and is answered; its options and routes hold what they promise.
#include <QCoreApplication>
#include <QTest>
#include <QTcpServer>
#include <QUdpSocket>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <map>
#include <thread>

#include "feed_options.h"
#include "feed_routes.h"
#include "feed_session.h"
#include "channels/datasockets.h"
#include "base/files.h"
#include "support/answering_handler.h"
#include "support/temp_dir.h"
#include "tracking/wire_records.h"
#include "../orvanta-sample-town/town.h"

namespace orvanta::feed {
namespace {

using test::AnsweringHandler;

// Also as fast as the answers come back, a few records in flight at most.
TEST(Feed, EveryRecordArrivesAndIsAnsweredOverUdpAndTcp) {
  struct Run {
    bool tcp;
    int window;
  };
  // The two runs without a window are paced by the rate; in the other two the rate is set out of
  // reach, so the window of 8 holds the feed back instead.
  for (const auto [tcp, window] : {Run{false, 0}, Run{true, 0}, Run{false, 8}, Run{true, 8}}) {
    SCOPED_TRACE(std::string(tcp ? "TCP" : "UDP") + " window " + std::to_string(window));
    AnsweringHandler handler;
    Tdatasockets module(handler, Tdatasockets::LoopbackPorts{0, 0}, {50, 400});
    Options o;
    o.bindHost = "127.0.0.1";
    o.objects = 50;
    o.landmarks = 3;
    o.rate = window > 0 ? 1e8 : 20000;
    o.window = window;
    o.seconds = 0.2;
    o.messages = {"first", "second"};
    o.maps = {{"/maps/city.dxf", 1}};
    o.drainSeconds = 5;
    o.localPort = 0;
    o.connectSeconds = 10;
    if (tcp) o.transport = Options::Transport::Tcp;
    FeedSession session(o);
    // The order matters from here on. The session binds first because the module is configured
    // with its port, and over UDP the module's own port can only be asked for once its channel is
    // configured. Over TCP the module is told the session's listening port, so no control port is
    // passed back.
    ASSERT_TRUE(session.bindLocal());
    if (tcp) {
      module.ConfigureTcpChannel("127001", "127.0.0.1", session.localPort());
    } else {
      module.ConfigureUdpChannel("127001", "127.0.0.1", 0, session.localPort());
      session.setControlPort(module.udpLocalPort("UDP_ZEL_127001"));
    }
    // Only the flag is polled across threads. The exit code and the session's counts are plain
    // values, so they are read after the join.
    std::atomic<bool> done{false};
    int exitCode = -1;
    std::thread feeder([&] {
      exitCode = session.run();
      done = true;
    });
    // The module lives on this thread's event loop meanwhile.
    EXPECT_TRUE(QTest::qWaitFor([&] { return done.load(); }, 30000));
    feeder.join();
    const Counts& c = session.counts();
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(c.identifyReplies, 1u);
    EXPECT_EQ(c.dataSent, 50u);
    EXPECT_EQ(c.landmarksSent, 3u);
    EXPECT_GT(c.positionsSent, 0u);
    // The handler counts landmarks as data records too: 50 objects and 3 landmarks make 53.
    EXPECT_EQ(handler.data, 53u);
    EXPECT_EQ(handler.positions, c.positionsSent);
    EXPECT_EQ(handler.messages, 2u);
    EXPECT_EQ(handler.maps, 1u);
    // This is the sum the session itself expects: data, landmarks and positions each get one
    // ObjectAck. Messages are acknowledged under a count of their own, and Counts has no field for
    // an answer to a map.
    EXPECT_EQ(c.objectAcks, 53u + c.positionsSent);
    EXPECT_EQ(c.messageAcks, 2u);
  }
}

TEST(FeedOptions, ParseAndRefuse) {
  struct Case {
    std::vector<std::string> args;
    bool ok;
  };
  // The table checks only the verdict of the parser. Refused rows include a port above 65535, a
  // rate of zero, an option without its value, ranges given the wrong way round (60,30) and a
  // share above 1. The values that come out are checked further down.
  const Case cases[] = {
      {{"--udp", "10.0.0.5:4444", "--from", "5555"}, true},
      {{"--tcp", "6666", "--objects", "10000", "--rate", "100000", "--seconds", "30"}, true},
      {{"--types", "101,102,300", "--landmarks", "100", "--distance", "25"}, true},
      {{"--extent", "0,0,10,10", "--map", "city.dxf:2", "--message", "hi"}, true},
      {{"--udp", "nohostport"}, false},
      {{"--tcp", "70000"}, false},
      {{"--rate", "0"}, false},
      {{"--rate", "1e8", "--window", "1024"}, true},
      {{"--window", "-1"}, false},
      {{"--extent", "10,0,0,10"}, false},
      {{"--objects"}, false},
      {{"--bogus", "1"}, false},
      {{"--speed", "30,60", "--stopping", "0.3", "--quiet", "0.1"}, true},
      {{"--speed", "60,30"}, false},
      {{"--quiet", "1.5"}, false},
  };
  for (const Case& c : cases) {
    // The parser takes arguments as main gets them, with the program name in front and pointers
    // that are not const. The pointers refer to the strings in the table, which outlive the call.
    std::vector<char*> argv = {const_cast<char*>("orvanta-feed")};
    for (const std::string& a : c.args) argv.push_back(const_cast<char*>(a.c_str()));
    Options o;
    bool help = false;
    std::string error;
    EXPECT_EQ(parseOptions(static_cast<int>(argv.size()), argv.data(), o, help, error), c.ok) << c.args[0];
  }
  Options o;
  bool help = false;
  std::string error;
  const char* argv[] = {"orvanta-feed", "--types", "101,102", "--map", "city.tif:2", "--map", "plain.dxf"};
  // The 7 is the number of entries in argv and has to change with it.
  ASSERT_TRUE(parseOptions(7, const_cast<char**>(argv), o, help, error));
  EXPECT_EQ(o.types, (std::vector<std::int32_t>{101, 102}));
  ASSERT_EQ(o.maps.size(), 2u);
  EXPECT_EQ(o.maps[0].name, "city.tif");
  EXPECT_EQ(o.maps[0].type, 2);
  // A name without a colon and number comes out whole, here with type 1; in the other map the
  // number after the colon is split off.
  EXPECT_EQ(o.maps[1].name, "plain.dxf");
  EXPECT_EQ(o.maps[1].type, 1);
}

TEST(FeedRoutes, RandomWalksStayInsideTheExtent) {
  // The extent is wide and low, 100 by 20, and partly below zero in x, so mixed signs are covered
  // as well.
  const Extent e{-50, 10, 50, 30};
  Routes routes(20, e, 7, 3);
  for (int i = 0; i < 20; ++i) routes.start(i);
  // The calls go round the objects in turn, so 5000 calls give each of the 20 walks 250 steps.
  for (int k = 0; k < 5000; ++k) {
    const Point p = routes.next(k % 20);
    ASSERT_GE(p.x, e.minX);
    ASSERT_LE(p.x, e.maxX);
    ASSERT_GE(p.y, e.minY);
    ASSERT_LE(p.y, e.maxY);
  }
}

TEST(FeedRoutes, DxfWalksFollowTheDrawingsPaths) {
  Routes routes(4, {}, 3, 1);
  std::string error;
  ASSERT_TRUE(routes.loadDxf(std::string(ORVANTA_FIXTURES_DIR) + "/dxf/plan.dxf", error)) << error;
  EXPECT_GT(routes.pathCount(), 0u);
  // The routes were built with an empty extent, so this has to be read after the drawing is
  // loaded.
  const Extent e = routes.extent();
  for (int i = 0; i < 4; ++i) routes.start(i);
  for (int k = 0; k < 2000; ++k) {
    const Point p = routes.next(k % 4);
    // On a path means inside the drawing's extents.
    ASSERT_GE(p.x, e.minX - 1e-6);
    // The small margin allows for rounding when a point is computed between two ends of a path.
    ASSERT_LE(p.x, e.maxX + 1e-6);
    ASSERT_GE(p.y, e.minY - 1e-6);
    ASSERT_LE(p.y, e.maxY + 1e-6);
  }
  Routes missing(1, {}, 1, 1);
  EXPECT_FALSE(missing.loadDxf("/nonexistent/none.dxf", error));
}

// The sample town's streets, and routes driving along them.
class TownTraffic : public ::testing::Test {
 protected:
  // Each test gets a fixture of its own, and so a fresh folder with its own copy of the drawing,
  // written before the test body calls drive.
  void SetUp() override {
    ASSERT_TRUE(writeFileAtomic(dir_.file("town.dxf"), town::DrawTown()));
  }
  Routes drive(int objects, const Driving& driving) {
    Routes routes(objects, {}, 5, 11);
    std::string error;
    // EXPECT and not ASSERT, because the ASSERT macros can only be used in functions that return
    // void. Only the paths of the STREETS layer are asked for.
    EXPECT_TRUE(routes.loadDxf(dir_.file("town.dxf"), error, "STREETS")) << error;
    routes.setDriving(driving);
    for (int i = 0; i < objects; ++i) routes.start(i);
    return routes;
  }
  // One centimetre from a centre line counts as on the street, which leaves room for rounding
  // only.
  static bool onAStreet(Point p) { return streetsWithin(p, 0.01) > 0; }
  static int streetsWithin(Point p, double metres) {
    int streets = 0;
    for (const town::Street& s : town::Streets()) {
      bool near = false;
      for (std::size_t i = 0; i + 1 < s.centre.size(); ++i) {
        // The town keeps its streets relative to its origin, while the routes report drawing
        // coordinates, so the origin is added before comparing.
        const Point a{s.centre[i].x + town::kTownOrigin.x, s.centre[i].y + town::kTownOrigin.y};
        const Point b{s.centre[i + 1].x + town::kTownOrigin.x, s.centre[i + 1].y + town::kTownOrigin.y};
        const double dx = b.x - a.x, dy = b.y - a.y;
        // The point is projected onto the segment and held between its ends. For a segment from
        // (0,0) to (10,0) and the point (12,3), t would be 1.2 and becomes 1, so the distance is
        // taken to (10,0), about 3.6.
        const double t = std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
        near = near || std::hypot(a.x + dx * t - p.x, a.y + dy * t - p.y) < metres;
      }
      // A street adds one at most, however many of its segments are near.
      streets += near;
    }
    return streets;
  }
  test::TempDir dir_;
};

TEST_F(TownTraffic, VehiclesDriveAlongTheStreetsAtStreetSpeeds) {
  const int n = 12;
  Routes routes = drive(n, {30, 60, 0, 0});
  std::vector<Point> last(n);
  int steps = 0, fullSteps = 0;
  for (int second = 1; second <= 200; ++second) {
    for (int i = 0; i < n; ++i) {
      const Report r = routes.drive(i, second);
      ASSERT_TRUE(onAStreet(r.at)) << r.at.x << "," << r.at.y;
      ASSERT_FALSE(r.quiet);
      ASSERT_GE(r.kmh, 30);
      ASSERT_LE(r.kmh, 60);
      // In the first second there is no earlier position to measure from.
      if (second > 1) {
        // A second's drive in a straight line, shorter only where it turns.
        const double metres = std::hypot(r.at.x - last[i].x, r.at.y - last[i].y);
        // Each call is one second later, so km/h divided by 3.6 is the longest way possible: 36
        // km/h allows 10 metres. A turn on the way makes the straight line shorter, never longer.
        ASSERT_LE(metres, r.kmh / 3.6 + 1e-6);
        ++steps;
        if (metres >= r.kmh / 3.6 - 1e-6) ++fullSteps;
      }
      last[i] = r.at;
    }
  }
  // 12 vehicles with 199 measured steps each make 2388, of which more than 2149 must be full
  // length.
  EXPECT_GT(fullSteps, steps * 9 / 10);
  // A landmark stands by one street only, away from the crossings.
  for (int k = 0; k < 5; ++k) EXPECT_EQ(streetsWithin(routes.randomPathPoint(80), 80), 1);
}

TEST_F(TownTraffic, SomeStopAWhileSomeFallQuietForAMinuteOrTwo) {
  struct Case {
    double stopping, quiet;
  };
  // Neither, all stopping, all falling quiet: the extreme shares make the outcome certain enough
  // to check for every single object.
  for (const Case c : {Case{0, 0}, Case{1, 0}, Case{0, 1}}) {
    SCOPED_TRACE(testing::Message() << "stopping " << c.stopping << " quiet " << c.quiet);
    const int n = 6;
    Routes routes = drive(n, {30, 60, c.stopping, c.quiet});
    // The longest stand and the quiet spells of each object over ten minutes.
    for (int i = 0; i < n; ++i) {
      Point at = routes.drive(i, 0).at;
      int standing = 0, longestStand = 0, stands = 0, quietFor = 0, spells = 0;
      for (int second = 1; second <= 600; ++second) {
        const Report r = routes.drive(i, second);
        // Compared exactly on purpose: a standing vehicle must report the very same point, and a
        // speed of 0 with it.
        const bool still = r.at.x == at.x && r.at.y == at.y;
        if (still) {
          ASSERT_EQ(r.kmh, 0);
        }
        standing = still ? standing + 1 : 0;
        // Counted at the moment the fifth second is reached, so a stand of 7 seconds counts once
        // and one of 4 not at all.
        if (standing == 5) ++stands;
        longestStand = std::max(longestStand, standing);
        if (r.quiet) {
          ++quietFor;
        } else if (quietFor > 0) {
          // A spell is checked when the first report after it is not quiet. One still running when
          // the ten minutes end is neither measured nor counted.
          EXPECT_GE(quietFor, 60);
          EXPECT_LE(quietFor, 121);
          ++spells;
          quietFor = 0;
        }
        at = r.at;
      }
      EXPECT_LE(longestStand, 21);
      EXPECT_EQ(stands > 0, c.stopping > 0);
      EXPECT_EQ(spells > 0, c.quiet > 0);
    }
  }
}

}  // namespace
}  // namespace orvanta::feed

int main(int argc, char** argv) {
  // The application object has to exist before the tests run, as the sockets and qWaitFor work
  // through its event loop.
  QCoreApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
