#include "tracking/session_cursor.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace orvanta {

SessionCursor::~SessionCursor() { Close(); }

bool SessionCursor::Open(const std::string& path) {
  Close();
  fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) return false;
  Seek(0);
  return true;
}

void SessionCursor::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

void SessionCursor::Seek(std::uint64_t offset) {
  line_.clear();
  // Within the block in hand: no need to read it again.
  if (offset >= bufferOffset_ && offset < bufferOffset_ + end_) {
    begin_ = static_cast<std::size_t>(offset - bufferOffset_);
    return;
  }
  bufferOffset_ = offset;
  begin_ = end_ = 0;
  eof_ = false;
}

bool SessionCursor::fill() {
  ++fills_;
  bufferOffset_ += end_;
  begin_ = end_ = 0;
  if (eof_ || fd_ < 0) return false;
  for (;;) {
    const ssize_t n = ::pread(fd_, buffer_.data(), buffer_.size(), static_cast<off_t>(bufferOffset_));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      eof_ = true;  // the end, or a file cut or gone under us: either way, no more
      return false;
    }
    end_ = static_cast<std::size_t>(n);
    return true;
  }
}

bool SessionCursor::AtEnd() {
  if (begin_ < end_) return false;
  return !fill();
}

bool SessionCursor::NextLine(std::string_view& line) {
  if (!ReadLine(line)) return false;
  if (watcher_ && Offset() > watchedUpTo_) {
    watchedUpTo_ = Offset();
    watcher_->OnLine(line);
  }
  return true;
}

bool SessionCursor::ReadLine(std::string_view& line) {
  line_.clear();
  bool started = false;
  bool copied = false;  // the line is kept in line_, not in the buffer
  lineCopied_ = false;
  auto keep = [this](const char* from, std::size_t length) {
    const std::size_t room = kLongestLine - std::min(line_.size(), kLongestLine);
    line_.append(from, std::min(length, room));
  };
  for (;;) {
    if (begin_ == end_ && !fill()) {
      // A last line without an end counts when it holds something.
      if (!started || line_.empty()) return false;
      line = line_;
      lineCopied_ = true;
      return true;
    }
    if (!started) {
      lineOffset_ = bufferOffset_ + begin_;
      started = true;
    }
    const char* from = buffer_.data() + begin_;
    const char* last = buffer_.data() + end_;
    const char* stop = from;
    while (stop < last && *stop != '\n' && *stop != '\r') ++stop;
    const std::size_t length = static_cast<std::size_t>(stop - from);
    if (stop == last) {
      // The line goes on in the next block.
      keep(from, length);
      copied = true;
      begin_ = end_;
      continue;
    }
    const bool cr = *stop == '\r';
    begin_ += length + 1;
    // CR LF is one line end, also when the LF lies in the next block; the
    // line is kept apart first, as the buffer is then refilled.
    if (copied || (cr && begin_ == end_)) {
      keep(from, length);
      copied = true;
    }
    if (cr && (begin_ < end_ || fill()) && buffer_[begin_] == '\n') ++begin_;
    line = copied ? std::string_view(line_) : std::string_view(from, std::min(length, kLongestLine));
    lineCopied_ = copied;
    return true;
  }
}

bool SessionCursor::NextEntry(SessionEntry& entry, std::uint64_t& at) {
  std::string_view header;
  while (NextLine(header)) {
    const std::size_t count = EntryLineCount(header);
    if (count == 0) continue;
    at = lineOffset_;
    // Most entries lie inside one block: their lines are read in place.
    // One that crosses a block's end is read again into strings of its own.
    const std::uint64_t fills = fills_;
    bool inPlace = !lineCopied_;
    entryViews_.assign(1, header);
    std::string_view line;
    while (entryViews_.size() < count && NextLine(line)) {
      entryViews_.push_back(line);
      inPlace = inPlace && !lineCopied_;
    }
    if (!inPlace || fills != fills_) {
      Seek(at);
      entryViews_.clear();
      if (entryLines_.size() < count) entryLines_.resize(count);
      std::size_t have = 0;
      while (have < count && NextLine(line)) entryLines_[have++].assign(line);
      entryViews_.assign(entryLines_.begin(), entryLines_.begin() + static_cast<std::ptrdiff_t>(have));
    }
    if (entryViews_.size() == count && ParseEntry(entryViews_, entry)) return true;
    // Malformed or cut short: look for the next entry from the line after
    // the one that began it.
    Seek(at);
    NextLine(line);
  }
  return false;
}

}  // namespace orvanta
