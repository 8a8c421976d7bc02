// Writing session logs for tests, entry by entry, as the control writes them.
#pragma once

#include <string>

#include "tracking/session_log.h"
#include "tracking/wire_records.h"

namespace orvanta::test {

inline std::string stamp(int ms) { return SessionStamp(static_cast<std::int64_t>(ms) * 1000); }

// A session log as the control writes it.
class LogBuilder {
 public:
  LogBuilder() { text_ = SessionHeader(LocalDateTime{2026, 12, 15, 10, 0, 0}); }
  LogBuilder& data(int ms, const DataRecord& r) {
    text_ += DataEntry(r, "10.0.0.1", stamp(ms));
    last_ = ms;
    return *this;
  }
  LogBuilder& position(int ms, const PositionRecord& p) {
    text_ += PositionEntry(p, "10.0.0.1", stamp(ms));
    last_ = ms;
    return *this;
  }
  LogBuilder& message(int ms, const std::string& text) {
    MessageRecord m;
    m.text = text;
    text_ += MessageEntry(m, "10.0.0.1", stamp(ms));
    return *this;
  }
  LogBuilder& map(const std::string& name) {
    MapRecord m;
    m.mapType = 1;
    m.mapName = name;
    text_ += MapEntry(m, "10.0.0.1");
    return *this;
  }
  LogBuilder& raw(const std::string& lines) {
    text_ += lines;
    return *this;
  }
  std::string finish() { return text_ + SessionFooter(stamp(last_), LocalDateTime{2026, 12, 15, 10, 5, 0}); }
  // The log as a control killed at this point leaves it: no footer.
  const std::string& cutShort() const { return text_; }

 private:
  std::string text_;
  int last_ = 0;
};

}  // namespace orvanta::test
