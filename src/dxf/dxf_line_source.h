// Reads the lines of a DXF file from a file or from memory. Lines end at CR,
// LF or CR LF; a line keeps at most 255 characters, the rest is consumed.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dxf/progress_sink.h"

namespace orvanta::dxf {

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Bytes delivered, 0 at the end, negative on an error.
  virtual int64_t read(char* into, size_t size) = 0;
  virtual bool seek(int64_t offset) = 0;
  virtual int64_t size() const = 0;
};

// Throws std::system_error when the file cannot be opened.
std::unique_ptr<ByteSource> open_file_source(const std::string& path);
// The bytes must outlive the source.
std::unique_ptr<ByteSource> memory_source(std::string_view bytes);

class LineSource {
 public:
  static constexpr size_t max_line = 255;
  // Progress advances one step per 4096 bytes read, as the progress bar's
  // step count is worked out.
  static constexpr size_t step_bytes = 4096;

  LineSource(std::unique_ptr<ByteSource> source, ProgressSink* progress,
             size_t buffer_size = 256 * 1024);

  // False at the end of the data, on a read error, or for a last line that
  // has no line end. The view lives until the next call.
  bool read_line(std::string_view& line) {
    if (pos_ < len_ && !skip_lf_) {
      const char* start = buffer_.get() + pos_;
      const char* end = buffer_.get() + len_;
      const char* eol = find_eol(start, end);
      if (eol != end) {
        line = std::string_view(start, std::min<size_t>(static_cast<size_t>(eol - start), max_line));
        pos_ = static_cast<size_t>(eol - buffer_.get()) + 1;
        if (*eol == '\r') {
          if (pos_ < len_) {
            if (buffer_[pos_] == '\n') ++pos_;
          } else {
            skip_lf_ = true;
          }
        }
        return true;
      }
    }
    return read_line_slow(line);
  }

  // The common group code line ("  10" and its line end) read straight from
  // the buffer. False, with nothing consumed, when the line needs the full
  // rules (blank lines, tabs, signs, buffer ends): read_line then decides.
  bool try_code_line(int32_t& code) {
    if (skip_lf_) return false;
    const char* base = buffer_.get();
    const char* start = base + pos_;
    const char* end = base + len_;
    const char* p = start;
    while (p < end && *p == ' ') ++p;
    const char* digits = p;
    int32_t v = 0;
    while (p < end && static_cast<unsigned>(*p - '0') <= 9 && p - digits < 9) {
      v = v * 10 + (*p - '0');
      ++p;
    }
    if (p == digits || p >= end || p - start > 250) return false;
    if (*p == '\n') {
      pos_ = static_cast<size_t>(p - base) + 1;
    } else if (*p == '\r' && p + 1 < end) {
      pos_ = static_cast<size_t>(p - base) + (p[1] == '\n' ? 2 : 1);
    } else {
      return false;
    }
    code = v;
    return true;
  }

  // 0 good, -1 end of file, anything else a read error.
  int32_t status() const { return status_; }
  // File offset of the next unread byte.
  int64_t offset() const { return buffer_start_ + static_cast<int64_t>(pos_); }
  // Reading resumes at that offset.
  void seek(int64_t offset);
  int64_t size() const { return source_->size(); }
  // The first bytes of the data (at most n), to tell what kind of file it
  // is; reading then starts again from the beginning.
  std::string first_bytes(size_t n);

  static const char* find_eol(const char* p, const char* end);

 private:
  bool read_line_slow(std::string_view& line);
  bool refill();

  std::unique_ptr<ByteSource> source_;
  ProgressSink* progress_;
  std::unique_ptr<char[]> buffer_;
  size_t buffer_size_ = 0;
  size_t len_ = 0;
  size_t pos_ = 0;
  int64_t buffer_start_ = 0;
  int32_t status_ = 0;
  // A CR ended the buffer: an LF starting the next one belongs to it.
  bool skip_lf_ = false;
  std::string partial_;
};

}  // namespace orvanta::dxf
