/*
 * Derives every path as text: nothing here creates a folder or checks that one exists.
 * ResolveDataDir takes an executable folder such as ExecutableDir gives and settles on the data
 * folder, which MakeFilePaths and SideFileName then extend with file names. SideFileName joins
 * without adding a separator, so its folder must already end with "/".
 */
#include "base/data_folder.h"

#include <cstdlib>
#include <unistd.h>

#include "base/files.h"

namespace orvanta {

FilePaths MakeFilePaths(std::string dataDir) {
  if (!dataDir.empty() && dataDir.back() != '/') dataDir += '/';
  FilePaths p;
  p.DataDir = dataDir;
  p.CfgFile = dataDir + "orvanta.cfg";
  p.TcpChannelsFile = dataDir + "map.tcp";
  p.UdpChannelsFile = dataDir + "map.udp";
  p.DxfLibFile = dataDir + "orvantadxf.lib";
  p.RasterLibFile = dataDir + "orvantaras.lib";
  p.UserObjectsFile = dataDir + "userobjects.lib";
  p.UserCommandsFile = dataDir + "user_btn.cmd";
  p.ViewOptionsFile = dataDir + "orvanta.view";
  return p;
}

std::string ExecutableDir() {
  char buf[4096];
  // readlink writes no terminating zero, so the path is taken by the returned length.
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return "./";
  return extractFileDir(std::string_view(buf, static_cast<size_t>(n)));
}

std::string ResolveDataDir(const std::string& exeDir) {
  const char* overrideDir = std::getenv("ORVANTA_DATA_DIR");
  std::string dir = overrideDir && *overrideDir ? std::string(overrideDir) : exeDir + "Orvanta";
  if (dir.back() != '/') dir += '/';
  return dir;
}

std::string SideFileName(const std::string& dataDir, const std::string& mapPath, const std::string& suffix) {
  // Map names may come from a server on another system: take either separator.
  size_t slash = mapPath.find_last_of("/\\");
  std::string name = slash == std::string::npos ? mapPath : mapPath.substr(slash + 1);
  // With "C:\maps\city.north.dxf" the name is "city.north.dxf", the base "city" and the extension
  // "dxf", so the middle part drops out and the result ends in "city_dxf" plus the suffix.
  size_t firstDot = name.find('.');
  size_t lastDot = name.rfind('.');
  std::string base = firstDot == std::string::npos ? name : name.substr(0, firstDot);
  std::string ext = lastDot == std::string::npos ? std::string() : name.substr(lastDot + 1);
  if (firstDot == std::string::npos) base.clear();  // no dot: "_" alone
  return dataDir + base + "_" + ext + suffix;
}

}  // namespace orvanta
