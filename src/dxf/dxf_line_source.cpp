/*
 * Splits the bytes of a file or of memory into lines through one refillable buffer. The inline
 * read_line serves lines that end inside the buffer; read_line_slow takes over when a line crosses
 * the buffer's end or a line feed may have to be dropped, and refill fetches the next piece. End
 * of data and errors stay in status_ until seek clears it. first_bytes reads past the buffer,
 * straight from the source, and then rewinds.
 */
#include "dxf/dxf_line_source.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace orvanta::dxf {

namespace {

class FileSource : public ByteSource {
 public:
  explicit FileSource(int fd) : fd_(fd) {}
  ~FileSource() override { ::close(fd_); }
  int64_t read(char* into, size_t size) override {
    for (;;) {
      const ssize_t n = ::read(fd_, into, size);
      // A read interrupted by a signal is tried again; other failures come back as the negated
      // errno.
      if (n >= 0 || errno != EINTR) return n < 0 ? -errno : n;
    }
  }
  bool seek(int64_t offset) override { return ::lseek(fd_, offset, SEEK_SET) == offset; }
  int64_t size() const override {
    struct stat st {};
    return ::fstat(fd_, &st) == 0 ? st.st_size : 0;
  }

 private:
  int fd_;
};

class MemorySource : public ByteSource {
 public:
  explicit MemorySource(std::string_view bytes) : bytes_(bytes) {}
  int64_t read(char* into, size_t size) override {
    // seek refuses offsets beyond the size, so offset_ never passes it and the subtraction cannot
    // wrap.
    const size_t n = std::min(size, bytes_.size() - offset_);
    if (n > 0) std::memcpy(into, bytes_.data() + offset_, n);
    offset_ += n;
    return static_cast<int64_t>(n);
  }
  bool seek(int64_t offset) override {
    if (offset < 0 || static_cast<uint64_t>(offset) > bytes_.size()) return false;
    offset_ = static_cast<size_t>(offset);
    return true;
  }
  int64_t size() const override { return static_cast<int64_t>(bytes_.size()); }

 private:
  std::string_view bytes_;
  size_t offset_ = 0;
};

}  // namespace

std::unique_ptr<ByteSource> open_file_source(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw std::system_error(errno, std::generic_category(), "Cannot open file \"" + path + "\"");
  struct stat st {};
  // A directory can be opened for reading, so it has to be refused here.
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    // Taken before close, which may change errno.
    const int err = S_ISDIR(st.st_mode) ? EISDIR : errno;
    ::close(fd);
    throw std::system_error(err, std::generic_category(), "Cannot open file \"" + path + "\"");
  }
  return std::make_unique<FileSource>(fd);
}

std::unique_ptr<ByteSource> memory_source(std::string_view bytes) {
  return std::make_unique<MemorySource>(bytes);
}

LineSource::LineSource(std::unique_ptr<ByteSource> source, ProgressSink* progress,
                       size_t buffer_size)
    : source_(std::move(source)), progress_(progress) {
  // A small file needs no large buffer (one byte more, so the end is seen
  // without a second read of the same size).
  const int64_t size = source_->size();
  if (size >= 0 && static_cast<uint64_t>(size) < buffer_size) buffer_size = static_cast<size_t>(size) + 1;
  // With a buffer of 0 bytes a read would return 0, which refill takes for the end.
  buffer_size_ = std::max<size_t>(buffer_size, 1);
  buffer_ = std::make_unique_for_overwrite<char[]>(buffer_size_);
}

const char* LineSource::find_eol(const char* p, const char* end) {
#if defined(__SSE2__)
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i lf = _mm_set1_epi8('\n');
  while (end - p >= 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    // Bit i of the mask stands for byte i, so the lowest set bit is the first line end: "10", CR,
    // LF at p sets bits 2 and 3, and p + 2 is returned.
    const int mask = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf)));
    if (mask != 0) return p + __builtin_ctz(static_cast<unsigned>(mask));
    p += 16;
  }
#endif
  while (p < end && *p != '\r' && *p != '\n') ++p;
  return p;
}

bool LineSource::refill() {
  // Moves on by the old length before len_ is cleared, so offset() stays right even at the end.
  buffer_start_ += static_cast<int64_t>(len_);
  pos_ = 0;
  len_ = 0;
  if (status_ != 0) return false;
  const int64_t n = source_->read(buffer_.get(), buffer_size_);
  if (n <= 0) {
    status_ = n == 0 ? -1 : static_cast<int32_t>(-n);
    return false;
  }
  len_ = static_cast<size_t>(n);
  if (progress_ != nullptr) {
    // Rounded up for each read: 5000 bytes count as 2 steps.
    for (int64_t blocks = (n + step_bytes - 1) / step_bytes; blocks > 0; --blocks) {
      progress_->StepProgress(1);
    }
  }
  return true;
}

bool LineSource::read_line_slow(std::string_view& line) {
  partial_.clear();
  for (;;) {
    // Data that stops before a line end is not delivered, even if partial_ holds some of it.
    if (pos_ == len_ && !refill()) return false;
    if (skip_lf_) {
      skip_lf_ = false;
      if (buffer_[pos_] == '\n') {
        ++pos_;
        continue;
      }
    }
    const char* start = buffer_.get() + pos_;
    const char* end = buffer_.get() + len_;
    const char* eol = find_eol(start, end);
    const size_t room = max_line - partial_.size();
    // Once 255 characters are kept, room is 0 and the rest is consumed without being stored.
    partial_.append(start, std::min(room, static_cast<size_t>(eol - start)));
    if (eol == end) {
      pos_ = len_;
      continue;
    }
    pos_ = static_cast<size_t>(eol - buffer_.get()) + 1;
    if (*eol == '\r') {
      if (pos_ < len_) {
        if (buffer_[pos_] == '\n') ++pos_;
      } else {
        skip_lf_ = true;
      }
    }
    line = partial_;
    return true;
  }
}

std::string LineSource::first_bytes(size_t n) {
  std::string out(n, '\0');
  source_->seek(0);
  size_t got = 0;
  // A read may deliver less than asked for, so this repeats until n bytes, the end or an error.
  while (got < n) {
    const int64_t r = source_->read(out.data() + got, n - got);
    if (r <= 0) break;
    got += static_cast<size_t>(r);
  }
  out.resize(got);
  seek(0);
  return out;
}

void LineSource::seek(int64_t offset) {
  source_->seek(offset);
  buffer_start_ = offset;
  pos_ = 0;
  len_ = 0;
  // Lets refill read again after the end or an error.
  status_ = 0;
  skip_lf_ = false;
}

}  // namespace orvanta::dxf
