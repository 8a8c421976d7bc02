/*
 * Turns a class description into registry entries, and writes, removes or looks up such entries in
 * the registry file. RegistrationEntries only builds a list; WriteRegistryEntries and
 * RemoveRegistryEntries take such a list, load the file, change it in memory and save it. Building
 * the list from the same description and path therefore gives the same keys for registering and
 * unregistering. RegisteredServer reads back the library path that registration stored.
 */
#include "component/registry_entries.h"

#include <filesystem>
#include <system_error>

#include "base/files.h"
#include "base/ini_file.h"

namespace orvanta::com {

namespace {

// Shared by registration and lookup, so both spell the key alike, with braces and upper-case hex.
std::string ClassKey(const CLSID& clsid) { return "CLSID\\" + GuidText(clsid); }

// The file is kept line by line, so a line end inside a key or value would break the entry apart.
bool Storable(const std::string& text) { return text.find_first_of("\r\n") == std::string::npos; }

}  // namespace

std::vector<RegistryEntry> RegistrationEntries(const ClassRegistration& reg, const std::string& libraryPath) {
  const std::string classKey = ClassKey(reg.clsid);
  const std::string libid = GuidText(reg.libid);
  // Major 1 and minor 0 give "1.0", which is both a value and the last part of the type library
  // key.
  const std::string version = std::to_string(reg.libraryMajor) + "." + std::to_string(reg.libraryMinor);
  const std::string libraryKey = "TypeLib\\" + libid + "\\" + version;
  const std::string folder = extractFileDir(libraryPath);
  // In COM, the presence of the Control key marks the class as a control, so its value is empty.
  // The toolbox value joins path and resource number: "/opt/a.ocx" and 1 give "/opt/a.ocx,1".
  std::vector<RegistryEntry> entries = {
      {classKey, kDefaultValue, reg.description},
      {classKey + "\\InprocServer32", kDefaultValue, libraryPath},
      {classKey + "\\ProgID", kDefaultValue, reg.progId},
      {classKey + "\\Control", kDefaultValue, ""},
      {classKey + "\\MiscStatus", kDefaultValue, "0"},
      {classKey + "\\MiscStatus\\1", kDefaultValue, std::to_string(reg.miscStatus)},
      {classKey + "\\ToolboxBitmap32", kDefaultValue, libraryPath + "," + std::to_string(reg.toolboxBitmap)},
      {classKey + "\\TypeLib", kDefaultValue, libid},
      {classKey + "\\Version", kDefaultValue, version},
      {reg.progId, kDefaultValue, reg.description},
      {reg.progId + "\\CLSID", kDefaultValue, GuidText(reg.clsid)},
      {libraryKey, kDefaultValue, reg.libraryHelp},
      {libraryKey + "\\0\\linux64", kDefaultValue, libraryPath},
      {libraryKey + "\\FLAGS", kDefaultValue, "0"},
      {libraryKey + "\\HELPDIR", kDefaultValue, folder},
  };
  // Each interface points back to the type library by identifier and version.
  for (const auto& i : reg.interfaces) {
    const std::string key = "Interface\\" + GuidText(i.iid);
    entries.push_back({key, kDefaultValue, i.name});
    entries.push_back({key + "\\TypeLib", kDefaultValue, libid});
    entries.push_back({key + "\\TypeLib", "Version", version});
  }
  return entries;
}

HRESULT WriteRegistryEntries(const std::string& registryFile, const std::vector<RegistryEntry>& entries) {
  // All entries are checked before the folder or file is touched, so a refusal here changes
  // nothing on disk.
  for (const RegistryEntry& e : entries)
    if (!Storable(e.key) || !Storable(e.value)) return SELFREG_E_CLASS;
  std::error_code ec;
  std::filesystem::path folder = std::filesystem::path(registryFile).parent_path();
  // A bare file name has no parent folder to make. Passing ec keeps a file system error from being
  // thrown.
  if (!folder.empty()) std::filesystem::create_directories(folder, ec);
  IniFile file;
  // A file that is there but cannot be read is never replaced by our entries alone.
  if (!file.load(registryFile) && fileExists(registryFile)) return SELFREG_E_CLASS;
  for (const RegistryEntry& e : entries) file.writeString(e.key, e.name, e.value);
  return file.save(registryFile) ? S_OK : SELFREG_E_CLASS;
}

HRESULT RemoveRegistryEntries(const std::string& registryFile, const std::vector<RegistryEntry>& entries) {
  IniFile file;
  if (!file.load(registryFile)) return S_OK;
  const std::vector<std::string> before = file.lines();
  for (const RegistryEntry& e : entries) file.deleteKey(e.key, e.name);
  // When no entry was there to remove, the lines are unchanged and the file is not rewritten.
  if (file.lines() == before) return S_OK;
  return file.save(registryFile) ? S_OK : SELFREG_E_CLASS;
}

std::string RegisteredServer(const std::string& registryFile, const CLSID& clsid) {
  IniFile file;
  if (!file.load(registryFile)) return {};
  return file.readString(ClassKey(clsid) + "\\InprocServer32", kDefaultValue, "");
}

}  // namespace orvanta::com
