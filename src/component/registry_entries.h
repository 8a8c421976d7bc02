// The per-user registry file: an INI file whose sections are registry keys
// under the classes root ("CLSID\{...}\InprocServer32") and whose "@" value
// is a key's default value. Registering a control library writes the
// standard entries of its class, type library and toolbox picture;
// unregistering removes exactly those, and nothing else in the file changes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "component/guid.h"
#include "component/result_codes.h"

namespace orvanta::com {

// What a class factory registers for its class.
struct ClassRegistration {
  CLSID clsid;
  std::string description;  // "ActiveFormX Control"
  std::string progId;       // "activeOrvanta.ActiveFormX"
  GUID libid;
  std::string libraryHelp;  // "activeOrvanta Library"
  uint16_t libraryMajor = 1, libraryMinor = 0;
  int toolboxBitmap = 1;    // resource number of the toolbox picture
  uint32_t miscStatus = 0;
  struct Interface {
    IID iid;
    std::string name;
  };
  std::vector<Interface> interfaces;
};

struct RegistryEntry {
  std::string key;
  std::string name;  // "@" for the key's default value
  std::string value;
};

inline constexpr const char* kDefaultValue = "@";

// The entries for the class served by the library at `libraryPath`.
std::vector<RegistryEntry> RegistrationEntries(const ClassRegistration& registration,
                                               const std::string& libraryPath);

// Writes the entries into the registry file (made, with its folder, when
// missing). SELFREG_E_CLASS when the file cannot be written or a value
// cannot be kept in it (a line end in a path).
HRESULT WriteRegistryEntries(const std::string& registryFile, const std::vector<RegistryEntry>& entries);
// Removes the entries; a missing file is left missing.
HRESULT RemoveRegistryEntries(const std::string& registryFile, const std::vector<RegistryEntry>& entries);

// The library registered as the in-process server of the class; empty when
// the class is not registered (or the file is missing or unreadable).
std::string RegisteredServer(const std::string& registryFile, const CLSID& clsid);

}  // namespace orvanta::com
