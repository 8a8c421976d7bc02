// Session logs (.REC): every record received from a server, as text, with
// the time elapsed since the session began, so a session can be read and
// replayed later. Each entry goes to the operating system as it is written,
// or, for a batch of records, when the batch ends and before any of its
// records is acknowledged, so a crash of the control loses no logged record
// a server was told had arrived.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "tracking/wire_records.h"

namespace orvanta {

struct LocalDateTime {
  int year = 2000, month = 1, day = 1, hour = 0, minute = 0, second = 0;
  static LocalDateTime Now();
};

// hh:mm:ss:zzz from elapsed microseconds; hours are not wrapped at 24.
std::string SessionStamp(std::int64_t elapsedMicroseconds);

// DataDir + "yyyymmdd_" + n + ".REC" with the smallest n from 1 for which
// `exists` says no file is there.
std::string SessionFileNameFor(const std::string& dataDir, const LocalDateTime& date,
                               const std::function<bool(const std::string&)>& exists);

// The texts of a log, each line ended by CR LF. Texts from records have CR
// and LF replaced by blanks so every entry keeps its line count.
std::string SessionHeader(const LocalDateTime& begun);
std::string SessionFooter(std::string_view stamp, const LocalDateTime& ended);
std::string DataEntry(const DataRecord& r, std::string_view host, std::string_view stamp);
std::string PositionEntry(const PositionRecord& r, std::string_view host, std::string_view stamp);
std::string MessageEntry(const MessageRecord& r, std::string_view host, std::string_view stamp);
std::string MapEntry(const MapRecord& r, std::string_view host);

// The session stopwatch.
class SessionClock {
 public:
  virtual ~SessionClock() = default;
  virtual void Start() = 0;
  virtual std::int64_t ElapsedMicroseconds() = 0;
};
// The monotonic stopwatch of the control (TZELCounter).
std::unique_ptr<SessionClock> MakeCounterClock();

// One session log at a time. Not copyable; closes its file when destroyed
// (writing the footer if the session is still active).
class SessionLogWriter {
 public:
  // A factory for the stopwatch each session starts; the control's
  // stopwatch when none is given.
  explicit SessionLogWriter(std::function<std::unique_ptr<SessionClock>()> clockFactory = {});
  ~SessionLogWriter();
  SessionLogWriter(const SessionLogWriter&) = delete;
  SessionLogWriter& operator=(const SessionLogWriter&) = delete;

  // Opens the next free file of the day, writes the header and starts the
  // stopwatch. True when a session is being written afterwards (also when
  // one already was); false when the file cannot be created.
  bool Begin(const std::string& dataDir, const LocalDateTime& now);
  // Writes the footer and closes; nothing when no session is active. False
  // when what was left or the footer could not be written.
  bool End(const LocalDateTime& now);

  // False when the entry could not be written: the log is then closed and
  // no longer active, and tracking goes on without it.
  bool LogData(const DataRecord& r, std::string_view host);
  bool LogPosition(const PositionRecord& r, std::string_view host);
  bool LogMessage(const MessageRecord& r, std::string_view host);
  bool LogMap(const MapRecord& r, std::string_view host);

  // Entries logged between Hold() and the matching Release() reach the file
  // together at Release(), in one write. Holds nest. Release() is false when
  // that write failed: the log is then closed, as for any failed entry.
  void Hold();
  bool Release();

  bool Active() const { return fd_ >= 0; }
  // The file being written, or the last one after the session ended.
  const std::string& FileName() const { return fileName_; }
  // Why the last Begin, write or End failed, as the system said it.
  const std::string& Failure() const { return failure_; }
  std::string Stamp();

 private:
  const std::string& EntryStamp();
  bool writeAll(std::string_view text);
  bool writeEntry(std::string_view text);
  bool writeLongBatch();  // a held batch past 1 MB is written in parts
  void closeFile();

  std::function<std::unique_ptr<SessionClock>()> clockFactory_;
  std::unique_ptr<SessionClock> clock_;
  std::string fileName_;
  int fd_ = -1;
  int held_ = 0;
  std::string pending_;  // entries held back
  std::string heldStamp_;  // the held batch's, once its first entry needed it
  std::string failure_;
};

}  // namespace orvanta
