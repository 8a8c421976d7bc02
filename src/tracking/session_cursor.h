// Reading a session log forwards, a line or an entry at a time, from any
// offset, without holding the file in memory: what the replay reads while
// it plays, and how it jumps back to a checkpoint.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tracking/session_reader.h"

namespace orvanta {

// Sees every line the cursor reads, each once, in file order (a line read
// again after a seek back is not shown again).
class LineWatcher {
 public:
  virtual void OnLine(std::string_view line) = 0;

 protected:
  ~LineWatcher() = default;
};

class SessionCursor {
 public:
  // Text beyond this in one line is passed over (no field is this long).
  static constexpr std::size_t kLongestLine = 64 * 1024;

  SessionCursor() = default;
  ~SessionCursor();
  SessionCursor(const SessionCursor&) = delete;
  SessionCursor& operator=(const SessionCursor&) = delete;

  bool Open(const std::string& path);
  void Close();
  bool IsOpen() const { return fd_ >= 0; }
  // The next line starts at `offset` (0 rewinds).
  void Seek(std::uint64_t offset);

  // The next line without its end (CR, LF or CR LF); false at the end of
  // the file or on a read error. The view lasts until the next call.
  bool NextLine(std::string_view& line);
  // The next well-formed entry; malformed ones are passed over, and
  // reading goes on with the line after the one that began them. `at` is
  // the offset of the entry's first line.
  bool NextEntry(SessionEntry& entry, std::uint64_t& at);
  // Offsets of the line last read and of the next one.
  std::uint64_t LineOffset() const { return lineOffset_; }
  std::uint64_t Offset() const { return bufferOffset_ + begin_; }
  bool AtEnd();
  // Until Seek(0) or another watcher: nullptr stops watching.
  void Watch(LineWatcher* watcher) {
    watcher_ = watcher;
    watchedUpTo_ = 0;
  }

 private:
  bool fill();
  bool ReadLine(std::string_view& line);

  int fd_ = -1;
  std::vector<char> buffer_ = std::vector<char>(1 << 20);
  std::size_t begin_ = 0, end_ = 0;   // unread bytes of the buffer
  std::uint64_t bufferOffset_ = 0;    // file offset of buffer_[0]
  std::uint64_t lineOffset_ = 0;
  bool eof_ = false;
  std::string line_;                   // a line that crossed the buffer's end
  std::uint64_t fills_ = 0;            // blocks read so far
  bool lineCopied_ = false;            // the last line is in line_
  LineWatcher* watcher_ = nullptr;
  std::uint64_t watchedUpTo_ = 0;      // lines before this offset were shown
  std::vector<std::string> entryLines_;
  std::vector<std::string_view> entryViews_;
};

}  // namespace orvanta
