// The path file (.PATH): the world coordinates of a traced path, x and y of
// each vertex in turn, one number per line in the pattern "0.000", CR LF,
// no header and no trailer.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orvanta {

// The file a path is saved to when the operator chose `chosenFile` in the
// save dialog: its folder, its name up to the first ".", then ".PATH"
// ("dir/route", "dir/route.txt" and "dir/route.a.b" all give "dir/route.PATH").
std::string PathFileTarget(std::string_view chosenFile);

// One line per coordinate.
std::vector<std::string> PathFileLines(std::span<const double> coords);

struct PathWriteResult {
  bool written = false;
  std::string reason;  // the system's words when not written
};

// Replaces the file atomically, so a failed save never leaves half a path.
PathWriteResult WritePathFile(const std::string& fileName, std::span<const double> coords);

}  // namespace orvanta
