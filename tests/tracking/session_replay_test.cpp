// Reading a session log back and playing it: the cursor, the file checks,
// the clock's range and step, what is sent when, and the catch-up from a
// checkpoint against the catch-up from the first line.
#include "tracking/session_replay.h"

#include <gtest/gtest.h>

#include <random>

#include <unistd.h>

#include "settings/config_data.h"
#include "base/files.h"
#include "support/records.h"
#include "support/session_logs.h"
#include "support/temp_dir.h"

namespace orvanta {
namespace {

using namespace test;

// Stands in for both the engine's host and the replay's. It only keeps what is sent and feeds
// nothing back to the engine, so a test that needs a sent record applied must call Process itself.
// The bytes are copied because a span does not own them.
class FakeHost final : public TrackingHost, public ReplayHost {
 public:
  std::vector<Bytes> sent;
  std::vector<std::string> maps;
  void PostMessage(const std::string&, bool) override {}
  void SceneChanged() override {}
  void MapRequested(const MapRequest&) override {}
  void SendReplayRecord(std::span<const std::uint8_t> record) override { sent.emplace_back(record.begin(), record.end()); }
  void OpenReplayMap(const std::string& name, int32_t) override { maps.push_back(name); }
};

// The order of the members matters: the engine holds on to the host, and the replay is built from
// both. Members are built from top to bottom and destroyed in reverse, so each one outlives those
// that use it.
struct Fixture {
  TempDir dir;
  FakeHost host;
  TrackingSession engine{host, "/nonexistent/"};
  SessionReplay replay{engine, host};
  std::string write(const std::string& text, const std::string& name = "s.REC") {
    writeFileAtomic(dir.file(name), text);
    return dir.file(name);
  }
};

TEST(SessionCursor, LinesEndsOffsetsAndLongLines) {
  TempDir dir;
  // A CR LF astride the 1 MB block boundary, a line of 100 KB, and a last
  // line without an end.
  std::string text(1024 * 1024 - 1, 'a');
  // The CR is byte 1048575, the last of the first block, and its LF opens the next one. The text
  // then ends b with a lone CR, c with a lone LF and d with CR LF, so all the line ends are met in
  // one file of six lines.
  text += "\r\nb\rc\nd\r\n";
  text += std::string(100 * 1024, 'L') + "\n";
  text += "end";
  ASSERT_TRUE(writeFileAtomic(dir.file("l"), text));
  SessionCursor c;
  ASSERT_TRUE(c.Open(dir.file("l")));
  std::string_view line;
  std::vector<std::pair<std::size_t, std::uint64_t>> seen;  // length, offset
  while (c.NextLine(line)) seen.emplace_back(line.size(), c.LineOffset());
  ASSERT_EQ(seen.size(), 6u);
  // An overlong line comes back cut to kLongestLine, but offsets still count the bytes of the
  // file: the next line starts at 1048577, after the million or so a's and their CR LF.
  EXPECT_EQ(seen[0], (std::pair<std::size_t, std::uint64_t>{SessionCursor::kLongestLine, 0}));
  EXPECT_EQ(seen[1].second, 1024u * 1024 + 1) << "the LF after the CR in the next block is no line of its own";
  EXPECT_EQ(seen[4].first, SessionCursor::kLongestLine);
  EXPECT_EQ(seen[5].first, 3u);
  // An offset taken from LineOffset can be given back to Seek; the fourth line, d, is then read
  // again.
  c.Seek(seen[3].second);
  ASSERT_TRUE(c.NextLine(line));
  EXPECT_EQ(line, "d");
}

TEST(SessionCursor, EntriesWithJunkAndCutsBetween) {
  TempDir dir;
  DataRecord bad = dataRecord(2, 101, "1", "1");
  std::string log = LogBuilder()
                        .data(1000, dataRecord(1, 101, "1", "1"))
                        .raw("DATA #10.0.0.1\r\n00:00:01:500\r\nnot a number\r\n")  // malformed
                        .raw("junk\r\n")
                        .position(2000, positionRecord(1))
                        .message(2500, "hello")
                        .map("city.dxf")
                        .finish();
  // This entry has its header, stamp and id but no more lines, so the cursor must end there
  // without giving out a half-filled record.
  log += "POSITION #10.0.0.1\r\n00:00:03:000\r\n7\r\n";  // cut short at the end
  ASSERT_TRUE(writeFileAtomic(dir.file("s"), log));
  SessionCursor c;
  ASSERT_TRUE(c.Open(dir.file("s")));
  SessionEntry e;
  std::uint64_t at = 0;
  std::vector<SessionEntry::Kind> kinds;
  std::vector<std::uint64_t> offsets;
  while (c.NextEntry(e, at)) {
    kinds.push_back(e.kind);
    offsets.push_back(at);
  }
  using K = SessionEntry::Kind;
  EXPECT_EQ(kinds, (std::vector<K>{K::Data, K::Position, K::Message, K::Map}));
  // The offset given with an entry must lead back to that same entry, even with malformed lines
  // before it: the second is the position at 2000 ms, which follows the bad data entry and the
  // junk.
  c.Seek(offsets[1]);
  ASSERT_TRUE(c.NextEntry(e, at));
  EXPECT_EQ(e.position, positionRecord(1));
  EXPECT_EQ(e.stampMs, 2000);
  (void)bad;
}

TEST(SessionReplay, FileChecks) {
  Fixture f;
  EXPECT_EQ(CheckSessionFile(f.dir.file("none.REC")).result, SessionFileCheck::Result::Missing);
  EXPECT_EQ(CheckSessionFile(f.write("hello\r\n", "a.REC")).result, SessionFileCheck::Result::Incorrect);
  // Begun but never ended: cut short, lasting as long as its last entry.
  const SessionFileCheck empty = CheckSessionFile(f.write(SessionHeader(LocalDateTime{}), "b.REC"));
  EXPECT_EQ(empty.result, SessionFileCheck::Result::CutShort);
  EXPECT_EQ(empty.duration, "00:00:00:000");
  // Without an end line the check still finds the begin line and a duration, here 9500 ms from the
  // last entry, while endLine stays empty.
  const SessionFileCheck cut =
      CheckSessionFile(f.write(LogBuilder().data(4000, dataRecord(1)).position(9500, positionRecord(1)).cutShort(),
                               "d.REC"));
  EXPECT_EQ(cut.result, SessionFileCheck::Result::CutShort);
  EXPECT_EQ(cut.beginLine, "ORVANTA BEGIN SESSION: 15/12/2026  10:00:00");
  EXPECT_EQ(cut.endLine, "");
  EXPECT_EQ(cut.duration, "00:00:09:500");
  const SessionFileCheck ok = CheckSessionFile(f.write(LogBuilder().data(4000, dataRecord(1)).finish(), "c.REC"));
  EXPECT_EQ(ok.result, SessionFileCheck::Result::Ok);
  EXPECT_EQ(ok.beginLine, "ORVANTA BEGIN SESSION: 15/12/2026  10:00:00");
  EXPECT_EQ(ok.endLine, "ORVANTA END SESSION:   15/12/2026  10:05:00");
  // The duration comes from the entries' stamps and not from the begin and end lines: those are
  // five minutes apart here, yet the only entry is at 4 s.
  EXPECT_EQ(ok.duration, "00:00:04:000");
}

TEST(SessionReplay, RangeAndStepFromTheStamps) {
  struct Case {
    const char* name;
    std::vector<int> stamps;  // the first is a data entry, the others positions
    int min, max, interval;
  };
  // The expected range starts 3000 ms before the first data entry, but not below 0, and ends 1000
  // ms after the last stamp: 10000 gives 7000 and 300000 gives 301000. The step follows the
  // closest stamps within limits: 20 ms apart gives 20, the same millisecond gives 15, and gaps of
  // seconds or minutes give 1000.
  const std::vector<Case> cases = {
      {"from 10 s to 5 min", {10000, 150000, 300000}, 7000, 301000, 1000},
      {"stamps 20 ms apart", {5000, 5020, 5040}, 2000, 6040, 20},
      {"two in the same millisecond", {5000, 5000, 6000}, 2000, 7000, 15},
      {"first data before 3 s", {1000, 4000}, 0, 5000, 1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    LogBuilder log;
    log.data(c.stamps[0], dataRecord(1));
    for (std::size_t i = 1; i < c.stamps.size(); ++i) log.position(c.stamps[i], positionRecord(1));
    ASSERT_TRUE(f.replay.Start(f.write(log.finish())));
    EXPECT_EQ(f.replay.MinValue(), c.min);
    EXPECT_EQ(f.replay.MaxValue(), c.max);
    EXPECT_EQ(f.replay.IntervalMs(), c.interval);
  }
}

TEST(SessionReplay, SendsWhatIsDueAndWaitsForTheRest) {
  Fixture f;
  f.engine.SetReplayActive(true);
  const std::string path = f.write(LogBuilder()
                                       .data(4000, dataRecord(1, 101, "10", "20", "bus"))
                                       .position(5000, positionRecord(1, 101, "11", "21"))
                                       .message(5500, "note")
                                       .map("harbour.dxf")
                                       .position(7000, positionRecord(1, 101, "12", "22"))
                                       .finish());
  ASSERT_TRUE(f.replay.Start(path));
  // Start alone has already made the object, with the values of its data entry and not yet shown,
  // and has opened the log's map.
  TObjetoEscena* bus = f.engine.FindObject("OBJREPRO_101_e1");
  ASSERT_NE(bus, nullptr) << "made before the replay starts";
  EXPECT_FALSE(bus->ReplayShown);
  EXPECT_EQ(bus->Data.x.view(), "10");
  EXPECT_EQ(f.host.maps, (std::vector<std::string>{"harbour.dxf"}));
  // Emptied so that the check further down sees only the map opened by SendDue.
  f.host.maps.clear();

  // Gives the codes sent since the last call and empties the list, so each check is about the
  // latest SendDue only.
  auto sentCodes = [&] {
    std::vector<std::int32_t> codes;
    for (const Bytes& b : f.host.sent) codes.push_back(readRecordCode(b));
    f.host.sent.clear();
    return codes;
  };
  f.replay.SendDue(3999);
  EXPECT_TRUE(sentCodes().empty());
  EXPECT_EQ(f.replay.ReplayPending, 1);
  EXPECT_EQ(f.replay.ReplayDueTime, 4000);
  // Entries at 4000 and 5000 are due by 5200, the message at 5500 is not. ReplayPending counts
  // from 1, so after two entries sent it names the third.
  f.replay.SendDue(5200);
  EXPECT_EQ(sentCodes(), (std::vector<std::int32_t>{MessageCode::DataRecord, MessageCode::PositionRecord}));
  EXPECT_EQ(f.replay.ReplayPending, 3);
  // The map entry ends the step: the position after it waits for the next.
  f.replay.SendDue(9000);
  EXPECT_EQ(sentCodes(), (std::vector<std::int32_t>{MessageCode::MessageRecord}));
  EXPECT_EQ(f.host.maps, (std::vector<std::string>{"harbour.dxf"}));
  // The due time is put 1 ms past the clock, 9000 + 1, though the waiting position is stamped
  // 7000. A further call with the clock still at 9000 sends it all the same.
  EXPECT_EQ(f.replay.ReplayDueTime, 9001);
  EXPECT_FALSE(f.replay.AtEnd());
  f.replay.SendDue(9000);
  EXPECT_EQ(sentCodes(), (std::vector<std::int32_t>{MessageCode::PositionRecord}));
  EXPECT_TRUE(f.replay.AtEnd());
}

TEST(SessionReplay, StoppingTakesTheReplayLandmarksOffTheList) {
  Fixture f;
  f.engine.SetReplayActive(true);
  DataRecord gate = dataRecord(1, 100, "0", "0", "gate");
  gate.distance = 50;
  ASSERT_TRUE(f.replay.Start(f.write(LogBuilder().data(4000, gate).finish())));
  const Bytes record = encoded(gate);
  // The payload points into the bytes of record, which must therefore live until Process is done.
  const ReceivedRecord back{MessageCode::DataRecord, payloadOf(record)};
  NoReplies none;
  f.engine.Process({RecordOrigin::Source::Replay, {}}, std::span(&back, 1), none);
  // A landmark that is not the replay's: Stop must take off the OBJREPRO_ one and leave this one
  // in the list.
  f.engine.AddPlaced("OBJZEL_100_e9");
  EXPECT_EQ(f.engine.PlacedObjects().count("OBJREPRO_100_e1"), 1u);
  f.replay.Stop();
  ASSERT_EQ(f.engine.PlacedObjects().size(), 1u);
  EXPECT_EQ(f.engine.PlacedObjects().begin()->first, "OBJZEL_100_e9");
}

// Every field of every replay object, as a comparable text.
std::vector<std::string> ReplayObjects(const TrackingSession& engine) {
  std::vector<std::string> out;
  for (const auto& o : engine.Objects) {
    // True when the name does not start with the prefix: rfind from position 0 can only match
    // there. Live objects are left out.
    if (o->componentName().rfind("OBJREPRO_", 0) != 0) continue;
    // Host and stamp are passed empty so that only the record's own fields are compared. The list
    // keeps the engine's order, so two engines must also hold their objects in the same order to
    // be equal.
    out.push_back(o->componentName() + " " + DataEntry(o->Data.Full(), "", "") + std::to_string(o->WorldX) + " " +
                  std::to_string(o->WorldY) + (o->PositionValid ? " valid" : "") + (o->ReplayShown ? " shown" : ""));
  }
  return out;
}

TEST(SessionReplay, ACatchUpFromACheckpointEqualsOneFromTheStart) {
  // Objects that appear over time, move, send positions that do not
  // convert, change their data, and stamps a little out of order.
  std::mt19937 rng(11);
  LogBuilder log;
  int ms = 3000;
  for (int step = 0; step < 3000; ++step) {
    ms += static_cast<int>(rng() % 20);
    // The type is always worked out from the id (101 + id % 3), so an id names the same object
    // throughout and the 60 objects get many records each.
    const int id = static_cast<int>(rng() % 60);
    // About one step in fifty is stamped 400 ms early, behind entries already written, so the
    // catch-up can't rely on stamps that only grow.
    const int jitter = rng() % 50 == 0 ? -400 : 0;
    switch (rng() % 10) {
      case 0: {
        DataRecord d = dataRecord(id, 101 + id % 3, std::to_string(rng() % 1000), std::to_string(rng() % 1000),
                                  "unit " + std::to_string(step));
        if (rng() % 7 == 0) d.x = "abc";
        log.data(ms + jitter, d);
        break;
      }
      case 1: log.message(ms, "m"); break;
      default: {
        PositionRecord p = positionRecord(id, 101 + id % 3, std::to_string(rng() % 1000), std::to_string(rng() % 1000));
        if (rng() % 9 == 0) p.y = "1e400x";
        log.position(ms + jitter, p);
      }
    }
    if (step == 1500) log.map("second.dxf");
  }
  const std::string text = log.finish();

  // Steps add 0 to 19 ms to a start of 3000, so the log ends near 31500 ms. The clocks thus fall
  // before the first entry, within the log, near its end and well past it.
  for (int clock : {2000, 3500, 9000, 20000, 31000, 40000, 60000}) {
    SCOPED_TRACE(clock);
    Fixture a, b;
    a.engine.SetReplayActive(true);
    b.engine.SetReplayActive(true);
    a.replay.SetCheckpointSpacing(4096);
    b.replay.SetCheckpointSpacing(4096);
    ASSERT_TRUE(a.replay.Start(a.write(text)));
    ASSERT_TRUE(b.replay.Start(b.write(text)));
    // Makes sure there are checkpoints to start from; with too few, both sides could take the same
    // way and the comparison would prove little.
    EXPECT_GT(a.replay.CheckpointCount(), 10u);
    // Both played to the end, then the clock goes back.
    a.replay.SendDue(1 << 30);
    // 1 << 30 ms lies far beyond the last stamp, so this plays on with everything due and leaves
    // state that the catch-up must undo.
    b.replay.SendDue(1 << 30);
    a.replay.CatchUp(clock);
    b.replay.CatchUpFromStart(clock);
    EXPECT_EQ(ReplayObjects(a.engine), ReplayObjects(b.engine));
    EXPECT_EQ(a.replay.ReplayDueTime, b.replay.ReplayDueTime);
    // And the replay goes on from the same entry.
    a.host.sent.clear();
    // What was sent on the way to the end is dropped, so the lists compared hold only the 3000 ms
    // after the catch-up.
    b.host.sent.clear();
    a.replay.SendDue(clock + 3000);
    b.replay.SendDue(clock + 3000);
    EXPECT_EQ(a.host.sent, b.host.sent);
  }
}

}  // namespace
}  // namespace orvanta

namespace orvanta {
namespace {

// A log cut short or deleted while it plays: the replay reads what is
// there, then waits at the end; nothing breaks.
TEST(SessionReplay, ALogCutOrDeletedWhileItPlays) {
  for (const bool deleted : {false, true}) {
    SCOPED_TRACE(deleted ? "deleted" : "cut");
    Fixture f;
    f.engine.SetReplayActive(true);
    LogBuilder log;
    for (int i = 0; i < 200; ++i) log.position(4000 + i * 10, positionRecord(1, 101, std::to_string(i), "5"));
    // The data entry stands last in the file, after 200 positions stamped 4000 to 5990, though its
    // own stamp is 4000.
    const std::string path = f.write(log.data(4000, dataRecord(1)).finish());
    ASSERT_TRUE(f.replay.Start(path));
    f.replay.SendDue(4500);
    if (deleted) {
      ASSERT_TRUE(removeFile(path));
    } else {
      // Cuts the file under a replay that has already sent part of it; offsets remembered from
      // Start may now lie past its end.
      ASSERT_EQ(::truncate(path.c_str(), 3000), 0);
    }
    f.replay.SendDue(1 << 30);
    EXPECT_TRUE(f.replay.AtEnd());
    // Going back needs entries from a file that is now shorter or has no name. No result is
    // checked: the calls only have to return.
    f.replay.CatchUp(4100);
    f.replay.Stop();
  }
}

}  // namespace
}  // namespace orvanta
