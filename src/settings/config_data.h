// The settings record, read once from orvanta.cfg at start-up. Every feature
// reads its settings from ConfigData, never from the file.
#pragma once

#include <cstdint>
#include <string>

namespace orvanta {

struct struct_CONFIG_DATA {
  int32_t BkColor = 0xFFFFFF;  // 0x00BBGGRR
  int32_t Height = 600;
  int32_t Width = 800;
  std::string CurrentMap;       // map on show (run time)
  int32_t CurrentMapType = 0;   // 0 none, 1 vector, 2 raster (run time)
  std::string DefMap;
  int32_t TypeMap = 0;
  double RasterXMax = 0;        // world extent of the raster on show (run time)
  double RasterXMin = 0;
  double RasterYMax = 0;
  double RasterYMin = 0;
  std::string Legend;
  int16_t NumDec = 0;
  bool FillClosed = true;
  bool Silent = false;
  bool ChangeMap = true;
  bool LoadMap = true;
  bool SesionLog = true;
  bool Tcp = true;
  bool Udp = true;
  bool Func = false;
  bool Rs232 = false;
  bool Gps = false;
};

// The process-wide record.
extern struct_CONFIG_DATA ConfigData;

inline constexpr const char* kConfigSection = "ORVANTA";

// The defaults of every key, with no map on show.
struct_CONFIG_DATA DefaultSettings();

// Reads the settings from `cfgFile` into ConfigData. A missing file, section
// or key, and any value that is not an integer, give that key's default.
void ReadSettings(const std::string& cfgFile);

// What the configuration dialog saves (every stored key but BKCOLOR).
struct SavedSettings {
  int32_t Width = 800;
  int32_t Height = 600;
  std::string DefMapText;  // written only when TypeMap is not 0
  int32_t TypeMap = 0;
  std::string Legend;
  int16_t NumDec = 0;
  bool FillClosed = true, Silent = false, ChangeMap = true, LoadMap = true, SesionLog = true;
  bool Tcp = true, Udp = true, Rs232 = false, Func = false, Gps = false;
};

// Writes WIDTH to GPS in the dialog's order, keeping every other line of the
// file, then copies the values into ConfigData. False (and ConfigData left as
// it was) when the file cannot be written.
bool SaveSettings(const std::string& cfgFile, const SavedSettings& s);

// Sets BkColor and writes the key BKCOLOR alone.
bool WriteBkColor(const std::string& cfgFile, int32_t colour);

}  // namespace orvanta
