#include "sample_folder.h"

#include "base/data_folder.h"
#include "base/files.h"
#include "base/ini_file.h"
#include "georeference/map_crs.h"
#include "town.h"

namespace orvanta::town {

ViewOptions SampleViewOptions() {
  ViewOptions v;
  v.labels = true;
  v.heading = true;
  v.trailPoints = 20;
  v.staleSeconds = 30;
  v.timeStamps = true;
  v.alertQuietSeconds = 30;
  v.channelStrip = true;
  v.centerPlace = ViewOptions::CenterPlace::BelowMap;  // the map stays in sight
  v.fillWindow = true;
  v.scaleBar = true;
  return v;
}

bool WriteSampleFolder(const std::string& dir, std::string& error) {
  const FilePaths paths = MakeFilePaths(dir);
  if (!directoryExists(dir) && !createDirectory(dir)) {
    error = "cannot create " + dir;
    return false;
  }
  auto fail = [&error](const std::string& file) {
    error = "cannot write " + file;
    return false;
  };
  const std::string townFile = paths.DataDir + kTownFileName;
  if (!fileExists(townFile) && !writeFileAtomic(townFile, DrawTown())) return fail(townFile);
  const std::string prjFile = paths.DataDir + kTownPrjName;
  if (!fileExists(prjFile) && !writeFileAtomic(prjFile, CrsAsWkt(kTownCrs, kTownCrsName) + "\n")) return fail(prjFile);
  if (!fileExists(paths.CfgFile)) {
    IniFile cfg;
    cfg.writeString("ORVANTA", "DEFMAP", kTownFileName);
    cfg.writeInteger("ORVANTA", "TYPEMAP", 1);
    // The feed sends GPS latitude and longitude, as real receivers do.
    cfg.writeString("ORVANTA", "POSITIONCRS", "EPSG:4326");
    if (!cfg.save(paths.CfgFile)) return fail(paths.CfgFile);
  }
  if (!fileExists(paths.UdpChannelsFile) && !writeTextLines(paths.UdpChannelsFile, {"127.0.0.1#4444@5555"}))
    return fail(paths.UdpChannelsFile);
  // The feed serves UDP only: no TCP channel that nothing answers.
  if (!fileExists(paths.TcpChannelsFile) && !writeTextLines(paths.TcpChannelsFile, {}))
    return fail(paths.TcpChannelsFile);
  if (!fileExists(paths.ViewOptionsFile) && !WriteViewOptions(paths.ViewOptionsFile, SampleViewOptions()))
    return fail(paths.ViewOptionsFile);
  return true;
}

}  // namespace orvanta::town
