// Reading a session log for its replay: checking the file, the clock's
// range and step, re-creating the recorded objects, handing out every entry
// whose time has come, and rebuilding the objects when the clock is moved
// back. The replay driver paces it; the objects change only through the
// engine's one way in.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "tracking/session_cursor.h"
#include "tracking/tracking_session.h"

namespace orvanta {

// Where the log's entries go as they fall due.
class ReplayHost {
 public:
  // A record for the replayed objects, sent on the loopback channel LOCAL1;
  // it comes back in on the other one and goes to the engine.
  virtual void SendReplayRecord(std::span<const std::uint8_t> record) = 0;
  // A map entry of the log.
  virtual void OpenReplayMap(const std::string& name, std::int32_t type) = 0;

 protected:
  ~ReplayHost() = default;
};

// What the file says about itself before it is played. A log that begins
// as a session log but lacks its duration or end line was cut short (the
// control was killed, or the machine went down): it plays up to its last
// complete entry, whose time stands as its duration.
struct SessionFileCheck {
  enum class Result { Ok, CutShort, Missing, Incorrect } result = Result::Incorrect;
  std::string beginLine, endLine, duration;
};
SessionFileCheck CheckSessionFile(const std::string& path);

class SessionReplay {
 public:
  SessionReplay(TrackingSession& engine, ReplayHost& host);

  // Opens the log, works out the clock's range and step, and re-creates
  // every recorded object, hidden, with its last recorded data. False when
  // the file cannot be opened.
  bool Start(const std::string& path);
  // Closes the log. The replay's landmarks leave the list of landmarks to
  // check, so hidden replay objects raise no alerts for live ones.
  void Stop();
  bool Running() const { return cursor_.IsOpen(); }
  const std::string& FileName() const { return fileName_; }

  // The clock's range and the timer's step (15 to 1000 ms), from the stamps.
  int MinValue() const { return minValue_; }
  int MaxValue() const { return maxValue_; }
  int IntervalMs() const { return intervalMs_; }

  // Sends every entry stamped up to `clock`, at most `most` of them; a map
  // entry ends the step. True when nothing due is left.
  bool SendDue(int clock, std::size_t most = SIZE_MAX);
  // Nothing more to send: the file is read to its end.
  bool AtEnd();
  // The clock moved back: every replay object as it was at `clock`, from
  // the nearest checkpoint before it. CatchUpFromStart reads the log from
  // its first line instead; both give the same objects. The first entry
  // stamped after the clock waits for its time.
  void CatchUp(int clock);
  void CatchUpFromStart(int clock);

  // The replay's own clock state.
  int32_t ReplayDueTime = 0;
  int32_t ReplayPosition = 0;
  int ReplayPending = 0;  // 0 none, 1 data, 2 position, 3 message

  // Checkpoints kept, and the memory they take (benchmarks, tests).
  std::size_t CheckpointCount() const { return checkpoints_.size(); }
  std::size_t CheckpointBytes() const;
  // How far apart checkpoints are, in bytes of log (tests make it small).
  void SetCheckpointSpacing(std::uint64_t bytes) { checkpointSpacing_ = bytes; }

 private:
  // Where the catch-up would find each object after reading the log up to
  // a checkpoint: its last data entry that applied, its last position that
  // applied after it, and whether it had a data entry at all.
  struct Mark {
    std::uint32_t name = 0;  // into names_
    bool hasData = false;
    std::uint64_t dataAt = kNone, positionAt = kNone;
  };
  struct Checkpoint {
    std::uint64_t offset = 0;     // the first entry after it
    int32_t latestStamp = -1;     // the largest stamp of a data or position entry before it
    int32_t lastStamp = 0;        // the stamp of the last of them
    std::int64_t mapAt = -1;      // the last map entry before it
    std::vector<Mark> marks;
  };
  static constexpr std::uint64_t kNone = ~std::uint64_t{0};

  class RangeScan;
  void Prepare();
  void NoteForCheckpoints(const SessionEntry& e, std::uint64_t at, std::uint64_t next);
  // The catch-up loop from where the cursor stands; t is the stamp reached.
  void CatchUpFrom(int clock, int32_t t);
  void Send(const SessionEntry& e);
  bool EntryAt(std::uint64_t at, SessionEntry& e);
  // Data and position entries go to the engine as a catch-up, a batch at a
  // time.
  class CatchUpBatch;

  TrackingSession& engine_;
  ReplayHost& host_;
  SessionCursor cursor_;
  std::string fileName_;
  int minValue_ = 0, maxValue_ = 1, intervalMs_ = 1000;
  SessionEntry pending_;

  std::uint64_t checkpointSpacing_ = 4 << 20;
  std::vector<Checkpoint> checkpoints_;
  std::vector<std::string> names_;
  // Objects by type and id to their place in names_: looked up once per
  // entry of the log, so an open-addressed table that stays in the cache.
  class ObjectIndex {
   public:
    // The slot for (type, id); `added` when it was not there before.
    std::uint32_t& find(std::int32_t type, std::int32_t id, bool& added);
    void clear() { slots_.clear(); used_ = 0; }

   private:
    struct Slot {
      std::uint64_t key = 0;
      std::uint32_t value = 0;
      bool used = false;
    };
    std::vector<Slot> slots_;
    std::size_t used_ = 0;
  };
  ObjectIndex nameIndex_;
  Checkpoint building_;  // the marks as the log is read
  std::uint64_t nextCheckpoint_ = 0;
};

}  // namespace orvanta
