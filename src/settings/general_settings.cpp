/*
 * Moves settings between their stored form and the form a dialog edits, where width and height are
 * text. Loading quietly repairs a decimal count or map type outside its limits. Checking parses
 * the text back and yields either complete settings or the first message that applies. Both
 * directions take their limits from the field table.
 */
#include "settings/general_settings.h"

#include <algorithm>

#include "base/number_format.h"
#include "base/text.h"

namespace orvanta {

namespace {

// Empty when the size is usable, else the message.
std::string checkSide(std::string_view text, const char* key, const char* missing, int32_t& out) {
  // The lookup is dereferenced at once, so `key` has to be one the field table knows.
  const ConfigField& field = *FindConfigField(key);
  if (!parseInt32(text, out)) return missing;
  if (out < field.min || out > field.max)
    return std::string("Data out of range: ") + field.caption + " (from " + intToStr(field.min) + " to " +
           intToStr(field.max) + " pixels)";
  return {};
}

int16_t decimalsWithin(int32_t value) {
  const ConfigField& field = *FindConfigField("NUMDEC");
  return static_cast<int16_t>(std::clamp(value, field.min, field.max));
}

}  // namespace

GeneralValues GeneralValuesFrom(const struct_CONFIG_DATA& settings) {
  GeneralValues v;
  v.Settings = settings;
  v.Width = intToStr(settings.Width);
  v.Height = intToStr(settings.Height);
  v.Settings.NumDec = decimalsWithin(settings.NumDec);
  const ConfigField& type = *FindConfigField("TYPEMAP");
  // Type and start-up map are reset together, giving the same pair that CheckGeneralValues
  // produces for type 0.
  if (settings.TypeMap < type.min || settings.TypeMap > type.max) {
    v.Settings.DefMap.clear();
    v.Settings.TypeMap = 0;
  }
  return v;
}

GeneralValues ReadGeneralValues(const std::string& cfgFile) { return GeneralValuesFrom(ReadSettings(cfgFile)); }

int32_t MapTypeForFile(std::string_view path) {
  constexpr std::string_view kDxf = ".DXF";
  // The length test must come first: for a path shorter than four characters the subtraction would
  // wrap around.
  return path.size() >= kDxf.size() && SameText(path.substr(path.size() - kDxf.size()), kDxf) ? 1 : 2;
}

std::variant<struct_CONFIG_DATA, std::string> CheckGeneralValues(const GeneralValues& v) {
  struct_CONFIG_DATA s = v.Settings;
  // Width is checked before height, so when both are bad only the width's message is returned.
  if (std::string m = checkSide(v.Width, "WIDTH", kMissingWidth, s.Width); !m.empty()) return m;
  if (std::string m = checkSide(v.Height, "HEIGHT", kMissingHeight, s.Height); !m.empty()) return m;
  s.NumDec = decimalsWithin(s.NumDec);
  if (s.TypeMap == 0) s.DefMap.clear();  // as it is written
  return s;
}

}  // namespace orvanta
