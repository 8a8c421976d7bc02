/*
 * Writes a session as text with CR LF line ends: a header, one block of lines per record, and a
 * footer. Free functions build the text, and SessionLogWriter stamps it and sends it to the file
 * between Begin and End. Between Hold and Release, entries gather in pending_ and share one stamp;
 * otherwise each is written at once. A failed write keeps the error text and closes the file.
 */
#include "tracking/session_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <cstdio>
#include <ctime>

#include "base/zel_counter.h"
#include "base/files.h"
#include "base/number_format.h"
#include "tracking/record_fields.h"
#include "tracking/text_fields.h"

namespace orvanta {
namespace {

std::string twoDigits(int v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d", v);
  return buf;
}

// "dd/mm/yyyy  hh:nn:ss"
std::string dateTimeText(const LocalDateTime& t) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%02d/%02d/%04d  %02d:%02d:%02d", t.day, t.month, t.year, t.hour, t.minute,
                t.second);
  return buf;
}

void addLine(std::string& out, std::string_view line) {
  out.append(line);
  out.append("\r\n");
}

// For text that comes from records or hosts. The reader takes an entry by its count of lines, so a
// line break inside a text would shift the fields after it.
void addText(std::string& out, std::string_view text) {
  appendSingleLine(out, text);
  out.append("\r\n");
}

void addInt(std::string& out, std::int32_t v) { addLine(out, intToStr(v)); }

// Every field of the record, one line each, in the record's order.
template <class Record>
void addFields(std::string& out, const Record& r) {
  // The number of fields sets the number of lines, so a field added to a record also changes the
  // entry length the reader must expect.
  forEachField<Record>([&](const auto& f) {
    appendFieldText(out, r, f);
    out.append("\r\n");
  });
}

class CounterClock final : public SessionClock {
 public:
  void Start() override { counter_.StartCount(); }
  std::int64_t ElapsedMicroseconds() override { return counter_.ElapsedMicroseconds(); }

 private:
  TZELCounter counter_;
};

}  // namespace

LocalDateTime LocalDateTime::Now() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  // tm counts years from 1900 and months from 0, hence the two corrections.
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

// Takes microseconds and cuts to whole milliseconds without rounding; negative values count as 0.
// For example 3723004567 gives 1 hour, 62 % 60 = 2 minutes, 3723 % 60 = 3 seconds and 3723004 %
// 1000 = 4 milliseconds: "01:02:03:004".
std::string SessionStamp(std::int64_t e) {
  if (e < 0) e = 0;
  // "hh:mm:ss:mmm", hours growing past two digits when they must; written
  // by hand, as it is once per logged record.
  const std::int64_t hours = e / 3600000000LL;
  const int parts[3] = {static_cast<int>((e / 60000000LL) % 60), static_cast<int>((e / 1000000LL) % 60),
                        static_cast<int>((e / 1000LL) % 1000)};
  std::string out = hours < 10 ? "0" + std::to_string(hours) : std::to_string(hours);
  out += ':';
  out += static_cast<char>('0' + parts[0] / 10);
  out += static_cast<char>('0' + parts[0] % 10);
  out += ':';
  out += static_cast<char>('0' + parts[1] / 10);
  out += static_cast<char>('0' + parts[1] % 10);
  out += ':';
  out += static_cast<char>('0' + parts[2] / 100);
  out += static_cast<char>('0' + parts[2] / 10 % 10);
  out += static_cast<char>('0' + parts[2] % 10);
  return out;
}

// Returns the lowest free number for the day, so gaps are filled: with _1 and _3 present the
// answer is _2. The name is free only at the moment of the check; Begin deals with losing it
// afterwards.
std::string SessionFileNameFor(const std::string& dataDir, const LocalDateTime& d,
                               const std::function<bool(const std::string&)>& exists) {
  char day[16];
  std::snprintf(day, sizeof day, "%04d%s%s", d.year, twoDigits(d.month).c_str(), twoDigits(d.day).c_str());
  for (std::int64_t n = 1;; ++n) {
    std::string name = dataDir + day + "_" + intToStr(n) + ".REC";
    if (!exists(name)) return name;
  }
}

std::string SessionHeader(const LocalDateTime& begun) {
  std::string out;
  addLine(out, "ORVANTA BEGIN SESSION: " + dateTimeText(begun));
  addLine(out, "");
  return out;
}

std::string SessionFooter(std::string_view stamp, const LocalDateTime& ended) {
  std::string out;
  addLine(out, "");
  addLine(out, "TIME: " + std::string(stamp));
  addLine(out, "");
  addLine(out, "ORVANTA END SESSION:   " + dateTimeText(ended));
  return out;
}

std::string DataEntry(const DataRecord& r, std::string_view host, std::string_view stamp) {
  std::string out;
  // An estimate to spare reallocations: 256 for the short fields plus the texts of variable
  // length. A longer entry still comes out right.
  out.reserve(256 + r.description.size() + r.map.size() + r.userText1.size() + r.userText2.size() +
              r.userText3.size());
  addText(out, "DATA #" + std::string(host));
  addLine(out, stamp);
  addFields(out, r);
  return out;
}

// Adds to the end of `out` without clearing it, so a batch can build up in one string.
// PositionEntry goes through here too, which keeps single and batched entries identical in form.
void AppendPositionEntry(std::string& out, const PositionRecord& r, std::string_view host, std::string_view stamp) {
  out.append("POSITION #");
  addText(out, host);
  addLine(out, stamp);
  addFields(out, r);
}

std::string PositionEntry(const PositionRecord& r, std::string_view host, std::string_view stamp) {
  std::string out;
  out.reserve(160);
  AppendPositionEntry(out, r, host, stamp);
  return out;
}

std::string MessageEntry(const MessageRecord& r, std::string_view host, std::string_view stamp) {
  std::string out;
  addText(out, "MSG #" + std::string(host));
  addLine(out, stamp);
  addText(out, r.text.view());
  return out;
}

// Unlike the other entries this one has no stamp: the map type follows the first line directly.
std::string MapEntry(const MapRecord& r, std::string_view host) {
  std::string out;
  addText(out, "MAP #" + std::string(host));
  addInt(out, r.mapType);
  addText(out, r.mapName.view());
  return out;
}

std::unique_ptr<SessionClock> MakeCounterClock() { return std::make_unique<CounterClock>(); }

// An empty factory falls back to the counter clock. The clock itself is made in Begin, a new one
// for each session.
SessionLogWriter::SessionLogWriter(std::function<std::unique_ptr<SessionClock>()> clockFactory)
    : clockFactory_(clockFactory ? std::move(clockFactory) : MakeCounterClock) {}

// Ends a session still open, so held entries and the footer are written; a failure here is not
// reported.
SessionLogWriter::~SessionLogWriter() { End(LocalDateTime::Now()); }

bool SessionLogWriter::Begin(const std::string& dataDir, const LocalDateTime& now) {
  // A session already open goes on in its own file; `now` is then ignored.
  if (Active()) return true;
  // O_EXCL: another process taking the same name between the check and the
  // creation makes us go on to the next number instead of sharing the file.
  for (int attempt = 0; attempt < 1000; ++attempt) {
    const std::string name = SessionFileNameFor(dataDir, now, [](const std::string& p) { return fileExists(p); });
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      failure_ = std::strerror(errno);
      return false;
    }
    fd_ = fd;
    fileName_ = name;
    break;
  }
  // Without a file here, all 1000 attempts lost their name to another creator.
  if (!Active()) return false;
  if (!writeAll(SessionHeader(now))) return false;
  clock_ = clockFactory_();
  // Started after the header is written, so stamps count from then.
  clock_->Start();
  return true;
}

bool SessionLogWriter::End(const LocalDateTime& now) {
  if (!Active()) return true;
  // Held entries go before the footer, and the footer is skipped if they fail. The stamp must be
  // taken before closeFile, which drops the clock.
  const bool written = (pending_.empty() || writeAll(pending_)) && writeAll(SessionFooter(Stamp(), now));
  closeFile();
  return written;
}

std::string SessionLogWriter::Stamp() { return SessionStamp(clock_ ? clock_->ElapsedMicroseconds() : 0); }

// The entries of a held batch arrived together and share the stamp of
// when the batch began.
const std::string& SessionLogWriter::EntryStamp() {
  // Outside a batch each call takes a new stamp. Inside one, the first stamped entry after Hold
  // sets it and the later ones reuse it.
  if (held_ == 0 || heldStamp_.empty()) heldStamp_ = Stamp();
  return heldStamp_;
}

void SessionLogWriter::Hold() {
  // Holds nest: only the outermost one starts a new stamp.
  if (held_++ == 0) heldStamp_.clear();
}

bool SessionLogWriter::LogData(const DataRecord& r, std::string_view host) {
  return Active() && writeEntry(DataEntry(r, host, EntryStamp()));
}

bool SessionLogWriter::LogPosition(const PositionRecord& r, std::string_view host) {
  if (!Active()) return false;
  if (held_ == 0) return writeAll(PositionEntry(r, host, EntryStamp()));
  // The hot path: straight into the batch's pending text.
  AppendPositionEntry(pending_, r, host, EntryStamp());
  return writeLongBatch();
}

bool SessionLogWriter::LogMessage(const MessageRecord& r, std::string_view host) {
  return Active() && writeEntry(MessageEntry(r, host, EntryStamp()));
}

bool SessionLogWriter::LogMap(const MapRecord& r, std::string_view host) {
  return Active() && writeEntry(MapEntry(r, host));
}

// Held entries wait in memory until their batch ends; a long batch is
// written in parts.
bool SessionLogWriter::writeEntry(std::string_view text) {
  if (held_ == 0) return writeAll(text);
  pending_ += text;
  return writeLongBatch();
}

bool SessionLogWriter::writeLongBatch() {
  // Below 1048576 bytes the text only waits, so true means accepted, not yet written.
  if (pending_.size() < (1u << 20)) return true;
  const bool written = writeAll(pending_);
  pending_.clear();
  return written;
}

bool SessionLogWriter::Release() {
  if (held_ > 0) --held_;
  // Only the Release that matches the outermost Hold writes. An extra Release leaves the count at
  // 0.
  if (held_ > 0 || pending_.empty()) return true;
  const bool written = Active() && writeAll(pending_);
  pending_.clear();
  return written;
}

// No user-space buffer: what returns has reached the operating system.
bool SessionLogWriter::writeAll(std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::write(fd_, text.data(), text.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      // errno is read before closeFile, whose close call may change it. `text` may be a view of
      // pending_, which closeFile clears, so it must not be read after that.
      failure_ = std::strerror(errno);
      closeFile();
      return false;
    }
    // write may take only part of the text; the loop goes on with the rest.
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// May be called again when already closed. Pending text is dropped so that it cannot end up in the
// next session's file. held_ is left alone, so an open Hold still needs its Release.
void SessionLogWriter::closeFile() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  pending_.clear();
  clock_.reset();
}

}  // namespace orvanta
