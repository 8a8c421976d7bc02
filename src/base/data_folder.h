// The data folder and the file paths that live in it. Every file of the
// control sits in one folder: the host program's folder + "Orvanta/", or the
// folder named by the environment variable ORVANTA_DATA_DIR.
#pragma once

#include <string>

namespace orvanta {

struct FilePaths {
  std::string DataDir;  // ends with "/"
  std::string CfgFile;
  std::string TcpChannelsFile;
  std::string UdpChannelsFile;
  std::string DxfLibFile;
  std::string RasterLibFile;
  std::string UserObjectsFile;
  std::string UserCommandsFile;
  std::string ViewOptionsFile;
};

// The paths of the files in `dataDir` (a trailing "/" is added when missing).
FilePaths MakeFilePaths(std::string dataDir);

// The folder of the running executable, with a trailing "/".
std::string ExecutableDir();

// ORVANTA_DATA_DIR when set and not empty, else exeDir + "Orvanta/".
std::string ResolveDataDir(const std::string& exeDir);

// Side file of a map in the data folder: DataDir + base + "_" + ext + suffix,
// base being the file name up to its first "." and ext the text after its
// last "." (city.dxf gives city_dxf.GEO; a name without a dot gives "_").
std::string SideFileName(const std::string& dataDir, const std::string& mapPath, const std::string& suffix);

}  // namespace orvanta
