// The in-process server's entry points, with C linkage as hosts look them
// up, and the type library the library carries as data.
#include <dlfcn.h>

#include <array>
#include <climits>
#include <cstdlib>
#include <string>

#include "activex/active_form_factory.h"
#include "component/orvanta_type_library.h"
#include "component/registry_entries.h"
#include "activex/registry_location.h"
#include "activex/server_module.h"

namespace {

using namespace orvanta::activeOrvanta_TLB;

// The type library text, written when this file compiles, in a section of
// its own so tools read it from the file without loading the library.
constexpr size_t kTypeLibrarySize = WriteTypeLibrary(OrvantaTypeLibrary()).size();
constexpr std::array<char, kTypeLibrarySize> TypeLibraryBytes() {
  std::array<char, kTypeLibrarySize> bytes{};
  const std::string text = WriteTypeLibrary(OrvantaTypeLibrary());
  for (size_t i = 0; i < kTypeLibrarySize; ++i) bytes[i] = text[i];
  return bytes;
}
[[gnu::used, gnu::section("TYPELIB")]] constexpr std::array<char, kTypeLibrarySize> typeLibrary =
    TypeLibraryBytes();

// The absolute path of this library, whoever loaded it and however.
std::string LibraryPath() {
  Dl_info info{};
  if (!::dladdr(reinterpret_cast<void*>(&LibraryPath), &info) || !info.dli_fname) return {};
  char resolved[PATH_MAX];
  return ::realpath(info.dli_fname, resolved) ? std::string(resolved) : std::string(info.dli_fname);
}

std::vector<orvanta::com::RegistryEntry> Entries() {
  return orvanta::com::RegistrationEntries(orvanta::ActiveFormFactory().Registration(), LibraryPath());
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) HRESULT DllGetClassObject(const CLSID* clsid, const IID* iid,
                                                                 void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (!clsid || !iid) return E_INVALIDARG;
  orvanta::TActiveFormFactory& factory = orvanta::ActiveFormFactory();
  if (*clsid != factory.settings().clsid) return CLASS_E_CLASSNOTAVAILABLE;
  return factory.QueryInterface(*iid, object);
}

__attribute__((visibility("default"))) HRESULT DllCanUnloadNow() {
  return orvanta::activex::ModuleInUse() ? S_FALSE : S_OK;
}

__attribute__((visibility("default"))) HRESULT DllRegisterServer() {
  const std::string path = LibraryPath();
  if (path.empty()) return SELFREG_E_CLASS;
  return orvanta::com::WriteRegistryEntries(orvanta::com::RegistryFilePath(), Entries());
}

__attribute__((visibility("default"))) HRESULT DllUnregisterServer() {
  return orvanta::com::RemoveRegistryEntries(orvanta::com::RegistryFilePath(), Entries());
}

}  // extern "C"
