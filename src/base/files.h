// File system helpers and the one writer of text files. Paths are plain
// std::string (bytes as the file system takes them); folders end with "/".
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace orvanta {

bool fileExists(const std::string& path);       // a regular file
bool directoryExists(const std::string& path);
bool createDirectory(const std::string& path);   // one level; true if it exists afterwards
bool removeFile(const std::string& path);        // true if the file is gone afterwards
// Replaces `to` atomically, copying in large chunks; `goOn`, when given, is
// asked before each chunk and stops the copy (leaving `to` as it was) when
// it says no. After a failure errno tells why (also for writeFileAtomic).
bool copyFile(const std::string& from, const std::string& to, const std::function<bool()>& goOn = {});
int64_t fileSize(const std::string& path);       // -1 when missing

// "dir/name.ext" -> "name.ext"; "dir/" part -> "dir/" (with the separator),
// empty when the path has no folder part.
std::string extractFileName(std::string_view path);
std::string extractFileDir(std::string_view path);

// Whole file into memory; false when it cannot be read.
bool readWholeFile(const std::string& path, std::string& out);

// Splits text into lines that end at CR, LF or CR LF. A last line without an
// end is kept when it is not empty.
std::vector<std::string> splitLines(std::string_view text);

// readWholeFile + splitLines.
bool readTextLines(const std::string& path, std::vector<std::string>& lines);

// Writes the bytes to a temporary file beside `path`, flushes them to disk and
// renames it over `path`, so a crash never leaves a half-written file.
bool writeFileAtomic(const std::string& path, std::string_view content);

// Each line followed by CR LF, written with writeFileAtomic.
bool writeTextLines(const std::string& path, const std::vector<std::string>& lines);

}  // namespace orvanta
