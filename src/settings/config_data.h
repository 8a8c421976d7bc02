// The settings of orvanta.cfg, section [ORVANTA], as one value. Every key is
// described once, in kConfigFields: its name, its member, the limits the
// configuration dialog checks, and the check box that shows it. Reading,
// saving, the General tab and its checks all go through that table, so a
// new key is one member and one line.
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <string>
#include <variant>

namespace orvanta {

struct struct_CONFIG_DATA {
  int32_t BkColor = 0xFFFFFF;  // 0x00BBGGRR
  int32_t Height = 600;
  int32_t Width = 800;
  std::string DefMap;  // the start-up map; none when blank
  int32_t TypeMap = 0;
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
  // The coordinate system of the servers' positions ("EPSG:4326", a PROJ
  // string or WKT); empty: the map's own units.
  std::string PositionCrs;
  // With Gps on, the gpsd daemon that reads the GPS and AIS receivers
  // ("host:port"), and the object type of a receiver's own position.
  std::string Gpsd = "localhost:2947";
  int32_t GpsType = 101;

  // A start-up map to open: a name that is not blank.
  bool HasStartupMap() const { return DefMap.find_first_not_of(" \t") != std::string::npos; }

  friend bool operator==(const struct_CONFIG_DATA&, const struct_CONFIG_DATA&) = default;
};

inline constexpr const char* kConfigSection = "ORVANTA";

// One key of the section.
struct ConfigField {
  using Member = std::variant<int32_t struct_CONFIG_DATA::*, int16_t struct_CONFIG_DATA::*,
                              bool struct_CONFIG_DATA::*, std::string struct_CONFIG_DATA::*>;
  const char* key;
  Member member;
  // Numbers the dialog accepts; the caption names the value in its message.
  int32_t min = std::numeric_limits<int32_t>::min();
  int32_t max = std::numeric_limits<int32_t>::max();
  const char* caption = nullptr;
  // The General tab's check box for a switch.
  const char* checkBox = nullptr;
  // Written by the configuration dialog (BKCOLOR has a command of its own).
  bool savedByDialog = true;
};

// In the order the dialog writes them.
inline const std::array<ConfigField, 20> kConfigFields = {{
    {"WIDTH", &struct_CONFIG_DATA::Width, 32, 8192, "width"},
    {"HEIGHT", &struct_CONFIG_DATA::Height, 64, 8192, "height"},
    {"DEFMAP", &struct_CONFIG_DATA::DefMap},
    {"TYPEMAP", &struct_CONFIG_DATA::TypeMap, 0, 2},
    {"LEGEND", &struct_CONFIG_DATA::Legend},
    {"NUMDEC", &struct_CONFIG_DATA::NumDec, 0, 3},
    {"FILLCLOSED", &struct_CONFIG_DATA::FillClosed, 0, 1, nullptr, "chkFillDXF"},
    {"SILENT", &struct_CONFIG_DATA::Silent, 0, 1, nullptr, "chksilentmode"},
    {"CHANGEMAP", &struct_CONFIG_DATA::ChangeMap, 0, 1, nullptr, "chkchangemap"},
    {"LOADMAP", &struct_CONFIG_DATA::LoadMap, 0, 1, nullptr, "chkloadMap"},
    {"SESIONLOG", &struct_CONFIG_DATA::SesionLog, 0, 1, nullptr, "chksesionlog"},
    {"TCP", &struct_CONFIG_DATA::Tcp, 0, 1, nullptr, "chkTCP"},
    {"UDP", &struct_CONFIG_DATA::Udp, 0, 1, nullptr, "chkUDP"},
    {"RS232", &struct_CONFIG_DATA::Rs232, 0, 1, nullptr, "chkRS232"},
    {"FUNC", &struct_CONFIG_DATA::Func, 0, 1, nullptr, "chkFuncion"},
    {"GPS", &struct_CONFIG_DATA::Gps, 0, 1, nullptr, "chkGPS"},
    {"POSITIONCRS", &struct_CONFIG_DATA::PositionCrs},
    {"GPSD", &struct_CONFIG_DATA::Gpsd},
    {"GPSTYPE", &struct_CONFIG_DATA::GpsType, 1, 99999, "GPS object type"},
    {"BKCOLOR", &struct_CONFIG_DATA::BkColor, std::numeric_limits<int32_t>::min(),
     std::numeric_limits<int32_t>::max(), nullptr, nullptr, false},
}};

// The field of a key, or null.
const ConfigField* FindConfigField(const char* key);

// Reads the settings from `cfgFile`. A missing file, section or key, and
// any value that is not an integer, give that key's default.
struct_CONFIG_DATA ReadSettings(const std::string& cfgFile);

// Writes every key the dialog saves, in its order, keeping every other line
// of the file; DEFMAP is written empty while TypeMap is 0. False when the
// file cannot be written.
bool SaveSettings(const std::string& cfgFile, const struct_CONFIG_DATA& settings);

// Writes the key BKCOLOR alone.
bool WriteBkColor(const std::string& cfgFile, int32_t colour);

}  // namespace orvanta
