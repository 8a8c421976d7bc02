/*
 * Wraps POSIX calls for looking at, reading and replacing files, and reports failure by return
 * value. Reads go through readWholeFile, with splitLines cutting the text for readTextLines.
 * Writes all meet in replaceAtomically, which owns the temporary file and takes a callback that
 * fills it: writeFileAtomic passes a block of bytes, copyFile a loop over its source. Readers of
 * the target therefore see the old content or the new, not a mixture.
 */
#include "base/files.h"

#include <algorithm>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <vector>

namespace orvanta {

bool fileExists(const std::string& path) {
  struct stat st {};
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool directoryExists(const std::string& path) {
  struct stat st {};
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool createDirectory(const std::string& path) {
  if (directoryExists(path)) return true;
  std::string p = path;
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  // mkdir also fails when another process makes the folder after the first check, so a second look
  // decides the result.
  return ::mkdir(p.c_str(), 0777) == 0 || directoryExists(path);
}

bool removeFile(const std::string& path) {
  // A file that was missing from the start counts as removed; the result is false only while a
  // regular file still stands there.
  return ::unlink(path.c_str()) == 0 || !fileExists(path);
}

int64_t fileSize(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  return static_cast<int64_t>(st.st_size);
}

std::string extractFileName(std::string_view path) {
  size_t slash = path.find_last_of('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string extractFileDir(std::string_view path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
}

bool readWholeFile(const std::string& path, std::string& out) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  // Asks the open descriptor rather than the path, so the file checked is the very one read, even
  // if the path is replaced meanwhile.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return false;
  }
  std::string data;
  // The size only reserves memory. The loop reads until the end of the file, so one that grew or
  // shrank since is still taken as found.
  data.reserve(static_cast<size_t>(st.st_size));
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      ::close(fd);
      return false;
    }
    if (n == 0) break;
    data.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  // `out` changes only here, so after a failed read the caller still has its former content.
  out.swap(data);
  return true;
}

std::vector<std::string> splitLines(std::string_view text) {
  std::vector<std::string> lines;
  // Room for every line at once: a large log has millions, and growing
  // the list would copy them again and again.
  lines.reserve(static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\r' || c == '\n') {
      lines.emplace_back(text.substr(start, i - start));
      // CR LF is one line end: without this step the LF would add an empty line. "a\r\nb\n\nc"
      // gives "a", "b", "" and "c".
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      start = i + 1;
    }
  }
  if (start < text.size()) lines.emplace_back(text.substr(start));
  return lines;
}

bool readTextLines(const std::string& path, std::vector<std::string>& lines) {
  std::string data;
  if (!readWholeFile(path, data)) return false;
  lines = splitLines(data);
  return true;
}

namespace {

bool writeAll(int fd, std::string_view content) {
  const char* p = content.data();
  size_t left = content.size();
  while (left > 0) {
    // write may take fewer bytes than asked, so the loop moves on by what was taken and offers the
    // rest again.
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  return true;
}

// Writes through `write` into a temporary file beside `path`, flushes it
// to disk and renames it over `path`; the temporary goes when anything fails.
bool replaceAtomically(const std::string& path, const std::function<bool(int fd)>& write) {
  static std::atomic<unsigned> counter{0};
  // The process id keeps programs apart and the counter keeps calls within one program apart, so
  // two writers of the same path do not share a temporary file. It lies in the target's folder
  // because rename cannot cross file systems.
  std::string temp = path + ".tmp" + std::to_string(::getpid()) + "_" + std::to_string(counter++);
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  // The data must reach the disk before the rename; otherwise a crash could leave the new name on
  // incomplete content.
  bool ok = write(fd) && ::fsync(fd) == 0;
  // close stands first so that it runs even after a failed write; its own failure also stops the
  // rename.
  ok = (::close(fd) == 0) && ok;
  if (ok) ok = ::rename(temp.c_str(), path.c_str()) == 0;
  if (!ok) {
    // The caller may report why the write failed: errno stays the write's.
    const int error = errno;
    ::unlink(temp.c_str());
    errno = error;
  }
  return ok;
}

}  // namespace

bool writeFileAtomic(const std::string& path, std::string_view content) {
  return replaceAtomically(path, [content](int fd) { return writeAll(fd, content); });
}

bool writeTextLines(const std::string& path, const std::vector<std::string>& lines) {
  std::string content;
  size_t total = 0;
  for (const auto& l : lines) total += l.size() + 2;
  content.reserve(total);
  for (const auto& l : lines) {
    content += l;
    content += "\r\n";
  }
  return writeFileAtomic(path, content);
}

bool copyFile(const std::string& from, const std::string& to, const std::function<bool()>& goOn) {
  const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  const bool ok = replaceAtomically(to, [&](int out) {
    std::vector<char> chunk(std::size_t{1} << 20);
    for (;;) {
      // Returning false here makes replaceAtomically drop the temporary file, so a stopped copy
      // leaves the target untouched.
      if (goOn && !goOn()) return false;
      const ssize_t n = ::read(in, chunk.data(), chunk.size());
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return false;
      if (n == 0) return true;
      if (!writeAll(out, std::string_view(chunk.data(), static_cast<std::size_t>(n)))) return false;
    }
  });
  // Closing the source may overwrite errno, which callers read to learn why the copy failed.
  const int why = errno;
  ::close(in);
  errno = why;
  return ok;
}

}  // namespace orvanta
