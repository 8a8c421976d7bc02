#include "settings/config_data.h"

#include "base/ini_file.h"

namespace orvanta {

struct_CONFIG_DATA ConfigData;

struct_CONFIG_DATA DefaultSettings() { return struct_CONFIG_DATA{}; }

void ReadSettings(const std::string& cfgFile) {
  struct_CONFIG_DATA c = DefaultSettings();
  try {
    IniFile ini;
    ini.load(cfgFile);  // a missing file reads as empty
    const std::string s = kConfigSection;
    c.BkColor = ini.readInteger(s, "BKCOLOR", 16777215);
    c.Width = ini.readInteger(s, "WIDTH", 800);
    c.Height = ini.readInteger(s, "HEIGHT", 600);
    c.DefMap = ini.readString(s, "DEFMAP", "");
    c.TypeMap = ini.readInteger(s, "TYPEMAP", 0);
    if (c.DefMap.find_first_not_of(" \t") == std::string::npos) {
      c.TypeMap = 0;
      c.CurrentMap.clear();
      c.CurrentMapType = 0;
    } else {
      c.CurrentMap = c.DefMap;
      c.CurrentMapType = c.TypeMap;
    }
    c.Legend = ini.readString(s, "LEGEND", "");
    c.NumDec = static_cast<int16_t>(ini.readInteger(s, "NUMDEC", 0));
    c.FillClosed = ini.readBool(s, "FILLCLOSED", true);
    c.Silent = ini.readBool(s, "SILENT", false);
    c.ChangeMap = ini.readBool(s, "CHANGEMAP", true);
    c.LoadMap = ini.readBool(s, "LOADMAP", true);
    c.SesionLog = ini.readBool(s, "SESIONLOG", true);
    c.Tcp = ini.readBool(s, "TCP", true);
    c.Udp = ini.readBool(s, "UDP", true);
    c.Func = ini.readBool(s, "FUNC", false);
    c.Rs232 = ini.readBool(s, "RS232", false);
    c.Gps = ini.readBool(s, "GPS", false);
  } catch (...) {
    c = DefaultSettings();
  }
  ConfigData = c;
}

bool SaveSettings(const std::string& cfgFile, const SavedSettings& v) {
  IniFile ini;
  ini.load(cfgFile);
  const std::string s = kConfigSection;
  ini.writeInteger(s, "WIDTH", v.Width);
  ini.writeInteger(s, "HEIGHT", v.Height);
  std::string defMap = v.TypeMap != 0 ? v.DefMapText : std::string();
  ini.writeString(s, "DEFMAP", defMap);
  ini.writeInteger(s, "TYPEMAP", v.TypeMap);
  ini.writeString(s, "LEGEND", v.Legend);
  ini.writeInteger(s, "NUMDEC", v.NumDec);
  ini.writeBool(s, "FILLCLOSED", v.FillClosed);
  ini.writeBool(s, "SILENT", v.Silent);
  ini.writeBool(s, "CHANGEMAP", v.ChangeMap);
  ini.writeBool(s, "LOADMAP", v.LoadMap);
  ini.writeBool(s, "SESIONLOG", v.SesionLog);
  ini.writeBool(s, "TCP", v.Tcp);
  ini.writeBool(s, "UDP", v.Udp);
  ini.writeBool(s, "RS232", v.Rs232);
  ini.writeBool(s, "FUNC", v.Func);
  ini.writeBool(s, "GPS", v.Gps);
  if (!ini.save(cfgFile)) return false;
  ConfigData.Width = v.Width;
  ConfigData.Height = v.Height;
  ConfigData.DefMap = defMap;
  ConfigData.TypeMap = v.TypeMap;
  ConfigData.Legend = v.Legend;
  ConfigData.NumDec = v.NumDec;
  ConfigData.FillClosed = v.FillClosed;
  ConfigData.Silent = v.Silent;
  ConfigData.ChangeMap = v.ChangeMap;
  ConfigData.LoadMap = v.LoadMap;
  ConfigData.SesionLog = v.SesionLog;
  ConfigData.Tcp = v.Tcp;
  ConfigData.Udp = v.Udp;
  ConfigData.Rs232 = v.Rs232;
  ConfigData.Gps = v.Gps;
  ConfigData.Func = v.Func;
  return true;
}

bool WriteBkColor(const std::string& cfgFile, int32_t colour) {
  ConfigData.BkColor = colour;
  IniFile ini;
  ini.load(cfgFile);
  ini.writeInteger(kConfigSection, "BKCOLOR", colour);
  return ini.save(cfgFile);
}

}  // namespace orvanta
