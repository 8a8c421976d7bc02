/*
 * Derives a path file's name, formats its coordinates and saves them, reporting the system's error
 * text on failure.
 */
#include "tracking/path_file.h"

#include <cerrno>
#include <cstring>

#include "base/files.h"
#include "base/number_format.h"

namespace orvanta {

std::string PathFileTarget(std::string_view chosenFile) {
  const std::string folder = extractFileDir(chosenFile);
  const std::string name = extractFileName(chosenFile);
  // Without a "." find gives npos, and substr then keeps the whole name.
  return folder + name.substr(0, name.find('.')) + ".PATH";
}

std::vector<std::string> PathFileLines(std::span<const double> coords) {
  std::vector<std::string> lines;
  lines.reserve(coords.size());
  for (double c : coords) lines.push_back(formatThreeDecimals(c));
  return lines;
}

PathWriteResult WritePathFile(const std::string& fileName, std::span<const double> coords) {
  // Cleared first so that an error left by an earlier call is not reported as this one's; a
  // failure that sets no errno gets the general text.
  errno = 0;
  if (writeTextLines(fileName, PathFileLines(coords))) return {true, {}};
  const int error = errno;
  return {false, error != 0 ? std::strerror(error) : "the file could not be written"};
}

}  // namespace orvanta
