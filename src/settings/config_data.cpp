/*
 * Moves settings between the struct and the file by walking kConfigFields; the type of each
 * field's member pointer selects the integer, bool or string call. Both writers load the file,
 * change keys in memory and save the result. ReadSettings turns any exception into defaults,
 * whereas the writers catch none.
 */
#include "settings/config_data.h"

#include <cstring>

#include "base/ini_file.h"

namespace orvanta {

namespace {
// Joins several lambdas into one callable, so std::visit picks the one for the member pointer's
// type. A type added to ConfigField::Member without a matching lambda fails to compile.
template <class... F>
struct Overload : F... {
  using F::operator()...;
};
template <class... F>
Overload(F...) -> Overload<F...>;
}  // namespace

// The match is case-sensitive and key must not be null. The result points into the constant table
// and is not the caller's to free.
const ConfigField* FindConfigField(const char* key) {
  for (const ConfigField& field : kConfigFields)
    if (std::strcmp(field.key, key) == 0) return &field;
  return nullptr;
}

struct_CONFIG_DATA ReadSettings(const std::string& cfgFile) {
  const struct_CONFIG_DATA defaults;
  struct_CONFIG_DATA c;
  try {
    IniFile ini;
    ini.load(cfgFile);  // a missing file reads as empty
    for (const ConfigField& field : kConfigFields) {
      std::visit(Overload{
                     [&](int32_t struct_CONFIG_DATA::*m) { c.*m = ini.readInteger(kConfigSection, field.key, defaults.*m); },
                     [&](int16_t struct_CONFIG_DATA::*m) {
                       c.*m = static_cast<int16_t>(ini.readInteger(kConfigSection, field.key, defaults.*m));
                     },
                     [&](bool struct_CONFIG_DATA::*m) { c.*m = ini.readBool(kConfigSection, field.key, defaults.*m); },
                     [&](std::string struct_CONFIG_DATA::*m) {
                       c.*m = ini.readString(kConfigSection, field.key, defaults.*m);
                     },
                 },
                 field.member);
    }
  } catch (...) {
    // A throw partway leaves some members already read; the reset gives the caller pure defaults
    // instead of a mix.
    c = defaults;
  }
  return c;
}

bool SaveSettings(const std::string& cfgFile, const struct_CONFIG_DATA& v) {
  IniFile ini;
  ini.load(cfgFile);
  for (const ConfigField& field : kConfigFields) {
    // Skipping these keys leaves their value in the file alone, whatever v holds for them.
    if (!field.savedByDialog) continue;
    std::visit(Overload{
                   [&](int32_t struct_CONFIG_DATA::*m) { ini.writeInteger(kConfigSection, field.key, v.*m); },
                   [&](int16_t struct_CONFIG_DATA::*m) { ini.writeInteger(kConfigSection, field.key, v.*m); },
                   [&](bool struct_CONFIG_DATA::*m) { ini.writeBool(kConfigSection, field.key, v.*m); },
                   [&](std::string struct_CONFIG_DATA::*m) {
                     // A start-up map without a type is no start-up map.
                     const bool noMap = m == &struct_CONFIG_DATA::DefMap && v.TypeMap == 0;
                     // Comparing member pointers singles out DefMap among the strings. With
                     // TypeMap 0 and a map name set, the file gets an empty value while v keeps
                     // the name.
                     ini.writeString(kConfigSection, field.key, noMap ? std::string() : v.*m);
                   },
               },
               field.member);
  }
  return ini.save(cfgFile);
}

bool WriteBkColor(const std::string& cfgFile, int32_t colour) {
  IniFile ini;
  ini.load(cfgFile);
  // The key must stay spelled as in kConfigFields, or ReadSettings would not find the colour
  // again.
  ini.writeInteger(kConfigSection, "BKCOLOR", colour);
  return ini.save(cfgFile);
}

}  // namespace orvanta
