#include "settings/general_settings.h"

#include <algorithm>

#include "base/ini_file.h"
#include "base/number_format.h"
#include "base/text.h"

namespace orvanta {

GeneralValues ReadGeneralValues(const std::string& cfgFile) {
  GeneralValues v;
  IniFile ini;
  ini.load(cfgFile);  // a missing file reads as empty
  const std::string s = kConfigSection;
  v.Width = intToStr(ini.readInteger(s, "WIDTH", 800));
  v.Height = intToStr(ini.readInteger(s, "HEIGHT", 600));
  v.DefMap = ini.readString(s, "DEFMAP", "");
  const int32_t type = ini.readInteger(s, "TYPEMAP", 0);
  if (type >= 0 && type <= 2) {
    v.TypeMap = intToStr(type);
  } else {
    v.DefMap.clear();
    v.TypeMap = "0";
  }
  v.Legend = ini.readString(s, "LEGEND", "");
  v.NumDec = std::clamp<int32_t>(ini.readInteger(s, "NUMDEC", 0), kMinNumDec, kMaxNumDec);
  v.FillClosed = ini.readBool(s, "FILLCLOSED", true);
  v.Silent = ini.readBool(s, "SILENT", false);
  v.ChangeMap = ini.readBool(s, "CHANGEMAP", true);
  v.LoadMap = ini.readBool(s, "LOADMAP", true);
  v.SesionLog = ini.readBool(s, "SESIONLOG", true);
  v.Tcp = ini.readBool(s, "TCP", true);
  v.Udp = ini.readBool(s, "UDP", true);
  v.Rs232 = ini.readBool(s, "RS232", false);
  v.Gps = ini.readBool(s, "GPS", false);
  v.Func = ini.readBool(s, "FUNC", false);
  return v;
}

int32_t MapTypeForFile(std::string_view path) {
  constexpr std::string_view kDxf = ".DXF";
  return path.size() >= kDxf.size() && SameText(path.substr(path.size() - kDxf.size()), kDxf) ? 1 : 2;
}

namespace {

// Empty when the size is usable, else the message.
std::string checkSide(std::string_view text, const char* name, const char* missing, int32_t min, int32_t& out) {
  if (!parseInt32(text, out)) return missing;
  if (out < min || out > kMaxControlSide)
    return std::string("Data out of range: ") + name + " (from " + intToStr(min) + " to " +
           intToStr(kMaxControlSide) + " pixels)";
  return {};
}

}  // namespace

std::variant<SavedSettings, std::string> CheckGeneralValues(const GeneralValues& v) {
  SavedSettings s;
  if (std::string m = checkSide(v.Width, "width", kMissingWidth, kMinControlWidth, s.Width); !m.empty()) return m;
  if (std::string m = checkSide(v.Height, "height", kMissingHeight, kMinControlHeight, s.Height); !m.empty())
    return m;
  s.TypeMap = strToIntDef(v.TypeMap, 0);
  s.DefMapText = v.DefMap;
  s.Legend = v.Legend;
  s.NumDec = static_cast<int16_t>(std::clamp(v.NumDec, kMinNumDec, kMaxNumDec));
  s.FillClosed = v.FillClosed;
  s.Silent = v.Silent;
  s.ChangeMap = v.ChangeMap;
  s.LoadMap = v.LoadMap;
  s.SesionLog = v.SesionLog;
  s.Tcp = v.Tcp;
  s.Udp = v.Udp;
  s.Rs232 = v.Rs232;
  s.Gps = v.Gps;
  s.Func = v.Func;
  return s;
}

}  // namespace orvanta
